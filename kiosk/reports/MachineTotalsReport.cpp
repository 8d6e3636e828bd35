/*
 * Reports two totals for a machine and period: the deposits that carried cheques and the cheques
 * in them. CheckDepositNumbers is called first, then a single query supplies both totals, and a
 * failed query throws rather than showing zeros.
 */
#include "kiosk/reports/MachineTotalsReport.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/reports/ReportFormats.h"
#include "kiosk/reports/ReportPeriod.h"
#include "kiosk/reports/ReportValues.h"

ReportText MachineTotalsReport::build(Database &conn, const QString &machId, const ReportPeriod &period)
{
    ReportText report;
    report.header = ReportHeaderText(Title, machId, period);

    CheckDepositNumbers(conn, machId, period, { QStringLiteral("TTL_CHQ") }, Name);
    // An aggregate query returns one row even when nothing matches, and COALESCE makes the null
    // sum 0, so the fields can be read directly. The machine id must come before the period
    // bounds, in the order of the placeholders.
    const Recordset rs = GetRst(conn,
                                QStringLiteral("SELECT COUNT(*), COALESCE(SUM(TTL_CHQ), 0) FROM TRANS_HEAD "
                                               "WHERE MACH_ID = ? AND ")
                                    + ReportPeriod::condition(QStringLiteral("TM"))
                                    + QStringLiteral(" AND TRANS_NO > 0 AND TTL_CHQ > 0"),
                                QVariantList { machId } + period.bounds());
    if (!rs)
        throw ZarnError(3001, Name, rs.error());
    const qint64 transactions = rs.field(0).toLongLong();
    const qint64 cheques = rs.field(1).toLongLong();

    const QString transactionLabel = FixWidth(QStringLiteral("Total No. of Transaction"), 28, 1) + QStringLiteral(": ");
    const QString chequeLabel = FixWidth(QStringLiteral("Total No. of CHQ"), 28, 1) + QStringLiteral(": ");
    if (transactions > 0) {
        report.content = transactionLabel + ZeroFilled(transactions, 4) + ReportCrLf + chequeLabel
            + ZeroFilled(cheques, 5) + ReportCrLf + ReportCrLf;
    } else {
        // Without deposits both totals are a fixed "00", not zeros filled to the widths of 4 and 5
        // used above.
        report.content = transactionLabel + QStringLiteral("00") + ReportCrLf + chequeLabel + QStringLiteral("00")
            + ReportCrLf + ReportCrLf;
    }
    return report;
}
