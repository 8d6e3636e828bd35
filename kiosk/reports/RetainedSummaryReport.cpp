/*
 * Builds the text of the retained card and cheque summary in two halves of the same shape: a total
 * first, then the matching events as blocks of lines. The totals and the lists come from separate
 * queries, so a total is not the number of blocks below it. The blocks of both halves come from
 * retainRecords, which differs between them only in the codes, the label and the text for an empty
 * account.
 */
#include "kiosk/reports/RetainedSummaryReport.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/reports/ReportFormats.h"
#include "kiosk/reports/ReportPeriod.h"
#include "kiosk/reports/ReportValues.h"
#include "kiosk/reports/RetainedCheques.h"

namespace {

// The retain events of the codes that belong to deposits of the period, one
// record each distinct account, transaction number and time.
QString retainRecords(Database &conn, const QString &machId, const ReportPeriod &period, const QStringList &codes,
                      const QString &transactionLabel, const QString &emptyAccount)
{
    QVariantList params { machId };
    params += period.bounds();
    const QString codeList = BindList(codes, params);
    // DISTINCT works on the three selected columns: two events of one deposit logged at the same
    // time give one block, even when their codes differ. Sorting by the event's time first lets
    // blocks of different deposits interleave.
    ReportRows rows(
        conn,
        QStringLiteral("SELECT DISTINCT e.ACC_NO, h.TRANS_NO, e.LOG_TM FROM ") + period.depositEventsJoin()
            + QStringLiteral(" WHERE h.MACH_ID = ? AND ") + ReportPeriod::condition(QStringLiteral("h.TM")) + QStringLiteral(" AND e.EXCEP_CODE IN (") + codeList
            + QStringLiteral(") ORDER BY e.LOG_TM, h.TRANS_NO, e.ACC_NO"),
        params, RetainedSummaryReport::Name);
    const QChar tab(QLatin1Char('\t'));
    QString records;
    while (rows.next()) {
        const QString accNo = rows.text(0);
        // An event without an account still gets its block. For cards the account line then shows
        // the text for card access, for cheques it stays blank after the tab.
        records += QStringLiteral("Acc No     ") + tab + (accNo.isEmpty() ? emptyAccount : accNo) + ReportCrLf;
        records += transactionLabel + tab + QString::number(rows.number(1)) + ReportCrLf;
        records += QStringLiteral("Time       ") + tab + FormatReportDateTime(rows.stamp(2)) + ReportCrLf;
        records += ReportCrLf;
    }
    return records;
}

} // namespace

ReportText RetainedSummaryReport::build(Database &conn, const QString &machId, const ReportPeriod &period)
{
    ReportText report;
    report.header = ReportHeaderText(WrapText(Title + machId, 42, WrapMode::AtBlanks), QString(), period);
    QString &content = report.content;

    QVariantList cardParams { machId };
    cardParams += period.bounds();
    const QString cardCodes = BindList(CardRetainedCodes(), cardParams);
    // Card events are counted by their own LOG_TM and without a join, so a card kept outside any
    // deposit is in the total. The list that follows selects by the deposit's time h.TM and cannot
    // show it.
    const Recordset cards = ReportQuery(conn,
                                        QStringLiteral("SELECT COUNT(*) FROM EVENT_LOG WHERE MACH_ID = ? AND ")
                                            + ReportPeriod::condition(QStringLiteral("LOG_TM"))
                                            + QStringLiteral(" AND EXCEP_CODE IN (") + cardCodes + QLatin1Char(')'),
                                        cardParams, Name);
    content += PadText(QStringLiteral("Total # of Card Retained "), QStringLiteral(" "), 1, 35) + QStringLiteral(": ")
        + ZeroFilled(ReportNumber(cards.field(0), Name), 4) + ReportCrLf + ReportCrLf;
    content += retainRecords(conn, machId, period, CardRetainedCodes(), QStringLiteral("Transaction No   "),
                             QStringLiteral("[Access By Card]"));

    // The numbers the period's deposits reported, each distinct event once,
    // and the scanner's retained cheques by their own time.
    QVariantList chequeParams { machId, DepositRetainedCode };
    // The code is bound before the bounds because its placeholder stands before the period
    // condition here, unlike in the two queries above.
    chequeParams += period.bounds();
    // The deposit's keys are selected so that equal texts of different deposits stay apart. Within
    // one deposit, two events reading "CHEQUE RETAINED = 2" collapse into one row and add 2, while
    // texts with 2 and 3 add 5.
    ReportRows deposits(
        conn,
        QStringLiteral("SELECT DISTINCT h.MACH_ID, h.HEAD_ID, h.DT, e.EXCEP_CODE, e.EVENT FROM ")
            + period.depositEventsJoin() + QStringLiteral(" WHERE h.MACH_ID = ? AND e.EXCEP_CODE = ? AND ")
            + ReportPeriod::condition(QStringLiteral("h.TM")),
        chequeParams, Name);
    qint64 retainedCheques = 0;
    while (deposits.next())
        retainedCheques = AddRetainedCheques(retainedCheques, deposits.text(4));
    // Scanner events carry no deposit keys, so the join above cannot reach them and they are added
    // separately.
    retainedCheques += ScannerRetainedCheques(conn, machId, period, Name);
    content += FixWidth(QStringLiteral("# of retained cheques"), 26, 1) + QString::number(retainedCheques) + ReportCrLf
        + ReportCrLf;
    content += retainRecords(conn, machId, period, ChequeRetainedCodes(), QStringLiteral("Transaction No    "),
                             QString());
    return report;
}
