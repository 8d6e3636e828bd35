/*
 * Builds the report from two queries run one after the other: deposits with a retained cheque
 * event, then the scanner's own events. Both loops append their blocks to the same content and add
 * to one total, which serves at the end to tell whether the line for a period without retained
 * cheques is needed. Rows are read by column position, so the select lists and the numbers in the
 * loops have to change together.
 */
#include "kiosk/reports/ChequeRetainedTxReport.h"

#include "kiosk/foundation/Counters.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/reports/ReportFormats.h"
#include "kiosk/reports/ReportPeriod.h"
#include "kiosk/reports/ReportValues.h"
#include "kiosk/reports/RetainedCheques.h"

#include <QHash>

namespace {

// The label takes a field of 26 characters, the same width as the scanner's time line, and the
// count follows it.
QString retainedChequesLine(qint64 count)
{
    return FixWidth(QStringLiteral("# of retained cheques"), 26, 1) + QString::number(count) + ReportCrLf;
}

} // namespace

ReportText ChequeRetainedTxReport::build(Database &conn, const QString &machId, const ReportPeriod &period)
{
    // Each description is looked up and wrapped once for its code, so the scanner loop below only
    // has to fetch it.
    QHash<QString, QString> descriptions;
    for (const QString &code : ScannerRetainedCodes())
        descriptions.insert(code, WrapText(GetExceptionDesc(code), 42, WrapMode::AtBlanks));

    ReportText report;
    // The machine id is wrapped as part of the title, which is why the separate machine argument
    // stays empty.
    report.header = ReportHeaderText(WrapText(Title + machId, 42, WrapMode::AtBlanks), QString(), period);
    QString &content = report.content;
    const QChar tab(QLatin1Char('\t'));
    qint64 total = 0;

    // The values stand in the order of the placeholders: machine, event code, then the bounds that
    // ReportPeriod::condition() expects.
    QVariantList depositParams { machId, DepositRetainedCode };
    depositParams += period.bounds();
    // DISTINCT compares the whole row, e.EVENT included. The same text logged twice for a deposit
    // gives one block, while two different texts give two.
    ReportRows deposits(conn,
        QStringLiteral(
            "SELECT DISTINCT h.MACH_ID, h.HEAD_ID, h.DT, h.TRANS_NO, h.TM, h.ACC_NO, h.TTL_CHQ, "
            "h.TTL_AMT, h.REF_NO, e.EVENT, (")
            + TransExceptionCodeQuery(
                QStringLiteral("h.MACH_ID"), QStringLiteral("h.HEAD_ID"), QStringLiteral("h.DT"))
            + QStringLiteral("), h.BUSS_DATE FROM ") + period.depositEventsJoin()
            + QStringLiteral(" WHERE h.MACH_ID = ? AND e.EXCEP_CODE = ? AND ")
            + ReportPeriod::condition(QStringLiteral("h.TM"))
            + QStringLiteral(" ORDER BY h.TM, h.HEAD_ID, h.DT, e.EVENT"),
        depositParams, Name);
    while (deposits.next()) {
        const QString rowMachId = deposits.text(0);
        const QString exceptionCode = deposits.text(10);
        // Counting starts from 0 for each row, so the block shows its own number and the total is
        // summed apart from it.
        const qint64 retained = AddRetainedCheques(0, deposits.text(9));
        content += QStringLiteral("Transaction") + tab
            + MakeTransRef(rowMachId,
                ReportBusinessDate(deposits.value(11), deposits.stamp(2), Name),
                int(deposits.number(3)))
            + ReportCrLf;
        content += QStringLiteral("Time       ") + tab + FormatReportDateTime(deposits.stamp(4)) + ReportCrLf;
        content += QStringLiteral("Deposit Acc") + tab + deposits.text(5) + ReportCrLf;
        content += QStringLiteral("Number of CHQ") + tab
            + ZeroFilled(
                ReportChequeCount(deposits.value(6), deposits.value(1), deposits.value(2), Name), 2)
            + ReportCrLf;
        content += QStringLiteral("Deposit AMT") + tab + FormatAmount(QStringLiteral("THB"), deposits.number(7))
            + ReportCrLf;
        content += QStringLiteral("Customer Ref") + tab + PadText(deposits.text(8), QStringLiteral(" "), 1, 6)
            + ReportCrLf;
        content += QStringLiteral("TXN Ref     ") + tab + rowMachId
            + (exceptionCode.isEmpty() ? QString() : QLatin1Char('-') + exceptionCode) + ReportCrLf;
        // retainedChequesLine() ends its own line, so the second line end makes the empty line
        // between blocks.
        content += retainedChequesLine(retained) + ReportCrLf;
        total += retained;
    }

    QVariantList scannerParams { machId };
    scannerParams += period.bounds();
    // BindList adds the codes to scannerParams and gives the placeholders for them. It has to run
    // after the bounds are added, because the IN list comes last in the query, and before
    // ReportRows is given the params.
    const QString scannerCodes = BindList(ScannerRetainedCodes(), scannerParams);
    ReportRows scanner(conn,
                       QStringLiteral("SELECT LOG_TM, EXCEP_CODE FROM EVENT_LOG WHERE MACH_ID = ? AND ")
                           + ReportPeriod::condition(QStringLiteral("LOG_TM")) + QStringLiteral(" AND EXCEP_CODE IN (")
                           + scannerCodes + QStringLiteral(") ORDER BY LOG_TM, rowid"),
                       scannerParams, Name);
    while (scanner.next()) {
        // A cheque sent to the end of the route, else one kept in the box.
        const QString code = scanner.text(1).trimmed() == QLatin1String("2247") ? QStringLiteral("2247")
                                                                                : QStringLiteral("2249");
        content += FixWidth(FormatReportDateTime(scanner.stamp(0)) + QLatin1Char(' '), 26, 1) + ReportCrLf;
        content += descriptions.value(code) + ReportCrLf;
        // A scanner event stands for one cheque, whatever its code.
        content += retainedChequesLine(1) + ReportCrLf;
        total += 1;
    }

    // With no cheque counted in either loop, this line shows the zero in three digits, as 000.
    if (total == 0) {
        content += FixWidth(QStringLiteral("No of cheques retained/timeout"), 35, 1) + QStringLiteral(": ")
            + ZeroFilled(total, 3) + ReportCrLf;
    }
    return report;
}
