#include "kiosk/reports/TransactionDetailsReport.h"

#include "kiosk/foundation/Counters.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/reports/DepositKind.h"
#include "kiosk/reports/ReportFormats.h"
#include "kiosk/reports/ReportPeriod.h"
#include "kiosk/reports/ReportValues.h"

ReportText TransactionDetailsReport::build(Database &conn, const QString &machId, int accountNumberLength,
                                           const ReportPeriod &period)
{
    ReportText report;
    report.header = ReportHeaderText(Title, machId, period);

    const Recordset rs = GetRst(conn,
                                QStringLiteral("SELECT MACH_ID, DT, TRANS_NO, TM, ACC_NO, TTL_CHQ, TTL_AMT, REF_NO "
                                               "FROM TRANS_HEAD WHERE MACH_ID = ? AND ")
                                    + ReportPeriod::condition(QStringLiteral("TM"))
                                    + QStringLiteral(" AND TRANS_NO > 0 AND TTL_CHQ > 0 ORDER BY TM, HEAD_ID"),
                                QVariantList { machId } + period.bounds());
    if (rs.isFailed())
        throw ZarnError(3001, Name, rs.error());
    if (rs.isEmpty()) {
        report.content = QStringLiteral("No Record Found.");
        return report;
    }

    const QChar tab(QLatin1Char('\t'));
    QString content;
    content.reserve(rs.rowCount() * 190);
    int pageCounter = 0;
    for (const QVariantList &row : rs.rows()) {
        const QString accNo = row.at(4).toString();
        const QDate dt = ReportDateTime(row.at(1), Name).date();
        content += QStringLiteral("Transaction") + tab
            + MakeTransRef(row.at(0).toString(), dt, int(ReportNumber(row.at(2), Name))) + ReportCrLf;
        content += QStringLiteral("Time       ") + tab + FormatReportDateTime(ReportDateTime(row.at(3), Name))
            + ReportCrLf;
        content += QStringLiteral("Deposit Acc") + tab + accNo + ReportCrLf;
        content += QStringLiteral("Acc Type   ") + tab + DepositKind(accNo, accountNumberLength) + ReportCrLf;
        content += QStringLiteral("Number of CHQ") + tab + ZeroFilled(ReportNumber(row.at(5), Name), 2) + ReportCrLf;
        content += QStringLiteral("Deposit AMT") + tab
            + FormatAmount(QStringLiteral("THB"), ReportNumber(row.at(6), Name)) + ReportCrLf;
        content += QStringLiteral("Customer Ref") + tab + PadText(row.at(7).toString(), QStringLiteral(" "), 1, 6)
            + ReportCrLf;
        content += ReportCrLf;
        if (++pageCounter == BlocksPerPage) {
            content += PageMark + ReportCrLf + ReportCrLf;
            pageCounter = 0;
        }
    }
    report.content = content;
    return report;
}
