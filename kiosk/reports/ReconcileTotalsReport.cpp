/*
 * Adds up one machine's deposits, retained cards and retained cheques for a reporting period and
 * lays them out as a text report. build() first checks that the columns to be summed hold
 * integers, then sums the deposits in one aggregate query, counts the card events and reads the
 * retained cheque events row by row. Each figure is stored in the caller's totals and printed from
 * there, so text and totals agree. A failing query throws, so no half-built report is returned.
 */
#include "kiosk/reports/ReconcileTotalsReport.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/reports/ReportFormats.h"
#include "kiosk/reports/ReportPeriod.h"
#include "kiosk/reports/ReportValues.h"
#include "kiosk/reports/RetainedCheques.h"

namespace {

// ReportQuery() throws on a failed query, so build() can read the result without testing for
// failure.
Recordset reconcileQuery(Database &conn, const QString &sql, const QVariantList &params)
{
    return ReportQuery(conn, sql, params, ReconcileTotalsReport::Name);
}

QString totalsLine(const QString &label, int width, const QString &value)
{
    return PadText(label, QStringLiteral(" "), 1, width) + QStringLiteral(": ") + value + ReportCrLf;
}

} // namespace

// Drops the fraction and steps back one second: built at 14:03:27.450 gives 14:03:26. As
// ReportPeriod::condition() takes in the end, a deposit stamped 14:03:26 is counted now and one
// stamped 14:03:27 falls after it.
QDateTime ReconcileTotalsReport::periodEnd(const QDateTime &built)
{
    const QTime time = built.time();
    return QDateTime(built.date(), QTime(time.hour(), time.minute(), time.second())).addSecs(-1);
}

ReportText ReconcileTotalsReport::build(Database &conn, const QString &machId, int accountNumberLength,
                                        const ReportPeriod &period, const QDateTime &retainedCardsUntil,
                                        ReconcileTotals &totals)
{
    // Clears what the caller passed in. If a later query throws, totals may hold some figures and
    // zeros for the rest, so they must not be used then.
    totals = ReconcileTotals {};
    ReportText report;
    report.header = ReportHeaderText(Title, machId, period);

    // Runs before the sums because SQLite's SUM takes text that is no number as 0, which would
    // quietly lower a total. It tests the same time column, END_TM, as the sums below.
    CheckDepositNumbers(conn, machId, period,
        { QStringLiteral("TTL_CHQ"), QStringLiteral("TTL_AMT") }, Name, QStringLiteral("END_TM"));
    // The deposits of the period, less those with a hardware fault event, in
    // one pass; the kinds split by the account number length.
    QVariantList params { accountNumberLength, accountNumberLength, accountNumberLength, accountNumberLength,
                          machId };
    // Parameters are bound by position, so they must be added in the order of the question marks:
    // four account lengths, the machine id, the two period bounds, the lowest and highest fault
    // code, and last the codes that BindList() appends.
    params += period.bounds();
    // Each deposit's fault events as one range of the index, the codes
    // lowest to highest, rather than a look-up per code.
    params << ReconcileFaultCodes().first() << ReconcileFaultCodes().last();
    const QString faults = BindList(ReconcileFaultCodes(), params);
    // IS NOT also holds for a NULL ACC_NO, so a deposit without an account number counts as a
    // credit card payment and the two kinds add up to all the deposits. With a length of 10, a
    // 10-character number is an account deposit, while a 16-character one or NULL is a credit
    // card. COALESCE is needed because SUM over no rows is NULL. The unary + keeps SQLite from
    // using the IN list for an index look-up, leaving the range to do that; IN then drops other
    // codes inside the range.
    const Recordset deposits = reconcileQuery(conn,
        QStringLiteral(
            "SELECT COUNT(*), COALESCE(SUM(h.TTL_CHQ), 0), COALESCE(SUM(h.TTL_AMT), 0), "
            "COALESCE(SUM(LENGTH(h.ACC_NO) = ?), 0), "
            "COALESCE(SUM(CASE WHEN LENGTH(h.ACC_NO) = ? THEN h.TTL_AMT ELSE 0 END), 0), "
            "COALESCE(SUM(LENGTH(h.ACC_NO) IS NOT ?), 0), "
            "COALESCE(SUM(CASE WHEN LENGTH(h.ACC_NO) IS NOT ? THEN h.TTL_AMT ELSE 0 END), 0) "
            "FROM TRANS_HEAD h WHERE h.MACH_ID = ? AND ")
            + ReportPeriod::condition(QStringLiteral("h.END_TM"))
            + QStringLiteral(
                " AND h.TRANS_NO > 0 AND h.TTL_CHQ > 0 "
                "AND NOT EXISTS (SELECT 1 FROM EVENT_LOG e WHERE e.MACH_ID = h.MACH_ID "
                "AND e.HEAD_ID = h.HEAD_ID AND e.DT = h.DT AND e.EXCEP_CODE >= ? AND e.EXCEP_CODE "
                "<= ? "
                "AND +e.EXCEP_CODE IN (")
            + faults + QStringLiteral("))"),
        params);
    if (deposits) {
        totals.transactions = deposits.field(0).toLongLong();
        totals.cheques = deposits.field(1).toLongLong();
        totals.amount = deposits.field(2).toLongLong();
        totals.accountDeposits = deposits.field(3).toLongLong();
        totals.accountDepositAmount = deposits.field(4).toLongLong();
        totals.creditCards = deposits.field(5).toLongLong();
        totals.creditCardAmount = deposits.field(6).toLongLong();
    }

    QString &content = report.content;
    content += totalsLine(QStringLiteral("Total No. of Transaction"), 23, GroupedCount(totals.transactions));
    content += totalsLine(QStringLiteral("Total No. of Credit Card Payment"), 23, GroupedCount(totals.creditCards));
    content += totalsLine(QStringLiteral("Total No. of Account Deposit"), 23, GroupedCount(totals.accountDeposits))
        + ReportCrLf;
    content += totalsLine(QStringLiteral("Total No. of CHQ"), 24, GroupedCount(totals.cheques));
    content += totalsLine(QStringLiteral("Total TXN Amt"), 24, FormatAmount(QStringLiteral("THB"), totals.amount))
        + ReportCrLf;
    content += totalsLine(QStringLiteral("Total Credit Card Payment Amt"), 24,
                          FormatAmount(QStringLiteral("THB"), totals.creditCardAmount));
    content += totalsLine(QStringLiteral("Total Account Deposit Amt"), 24,
                          FormatAmount(QStringLiteral("THB"), totals.accountDepositAmount))
        + ReportCrLf;

    // Cards share the period's start but have their own end, and are selected by the event's
    // LOG_TM instead of a deposit's END_TM. The copy leaves the period used for the cheques below
    // unchanged.
    ReportPeriod cardPeriod = period;
    cardPeriod.end = retainedCardsUntil;
    QVariantList cardParams { machId };
    cardParams += cardPeriod.bounds();
    // The codes are appended after the machine id and the bounds, matching the IN list's place at
    // the end of the statement.
    const QString cardCodes = BindList(CardRetainedCodes(), cardParams);
    const Recordset cards = reconcileQuery(conn,
                                           QStringLiteral("SELECT COUNT(*) FROM EVENT_LOG WHERE MACH_ID = ? AND ")
                                               + ReportPeriod::condition(QStringLiteral("LOG_TM"))
                                               + QStringLiteral(" AND EXCEP_CODE IN (") + cardCodes
                                               + QLatin1Char(')'),
                                           cardParams);
    totals.retainedCards = cards.field(0).toLongLong();
    content += totalsLine(QStringLiteral("Retained/Timeout Card Total"), 32, ZeroFilled(totals.retainedCards, 3));

    // The numbers the period's deposits reported, each distinct event once,
    // and the scanner's retained cheques by their own time.
    QVariantList chequeParams { machId, DepositRetainedCode };
    chequeParams += period.bounds();
    // DISTINCT makes repeated log rows with the same deposit key, code and text count once. There
    // is no fault filter here, so cheques retained in a deposit that the sums leave out are still
    // counted.
    ReportRows cheques(conn,
        QStringLiteral("SELECT DISTINCT h.MACH_ID, h.HEAD_ID, h.DT, e.EXCEP_CODE, e.EVENT FROM ")
            + period.depositEventsJoin()
            + QStringLiteral(" WHERE h.MACH_ID = ? AND e.EXCEP_CODE = ? AND ")
            + ReportPeriod::condition(QStringLiteral("h.END_TM")),
        chequeParams, Name);
    qint64 retained = 0;
    // Column 4 is the event text, which carries the number of cheques; the running count is passed
    // in and replaced by the result.
    while (cheques.next())
        retained = AddRetainedCheques(retained, cheques.text(4));
    totals.retainedCheques = retained + ScannerRetainedCheques(conn, machId, period, Name);
    content += totalsLine(QStringLiteral("Retained Cheque Total"), 32, ZeroFilled(totals.retainedCheques, 2))
        + ReportCrLf;
    content += QStringLiteral("PLEASE PRESS 'RESET' TO RESET ALL TOTAL ") + ReportCrLf;
    content += QStringLiteral("AND TRANSACTION DETAILS") + ReportCrLf;
    return report;
}
