/*
 * Reads deposits joined to their cheques, one row for each cheque, and folds the rows back into
 * one ListedDeposit per deposit, which goes to the caller's function. DepositChequeBlock() turns
 * such a deposit into report lines. The fold only notices when the deposit's row id changes, so it
 * depends on the query keeping the rows of a deposit together. The caller's function runs while
 * the rows are still being read.
 */
#include "kiosk/reports/DepositChequeBlock.h"

#include "kiosk/foundation/Counters.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/reports/ReportFormats.h"
#include "kiosk/reports/ReportPeriod.h"
#include "kiosk/reports/ReportText.h"
#include "kiosk/reports/ReportValues.h"

namespace {

// The columns of the listing query.
enum ListedColumn {
    // The order is that of the query's columns: twelve from listed, which l.* repeats as they
    // stand there, then three from TRANS_DET. A column added to listed shifts the last three.
    ListedMachId,
    ListedHeadId,
    ListedDt,
    ListedTransNo,
    ListedTm,
    ListedAccNo,
    ListedCheques,
    ListedAmount,
    ListedRefNo,
    ListedExceptionCode,
    // The deposit's rowid, which tells two deposits apart even when their times are equal.
    ListedHeadRow,
    ListedBussDate,
    ListedSorterGroup,
    ListedSeqNo,
    // The cheque's rowid, null when the left join found no cheque for the deposit.
    ListedChequeRow
};

constexpr int ChequeNumbersPerLine = 3;

} // namespace

// The condition becomes the whole WHERE clause of the inner select, so it names its columns
// through h. When no deposit meets it, take is not called.
void ReadListedDeposits(Database &conn, const QString &condition, const QVariantList &params,
                        const QString &reportName, const std::function<void(const ListedDeposit &)> &take)
{
    // The deposits first, so that each one's exception code is looked up once
    // and not once per cheque.
    ReportRows rows(conn,
        QStringLiteral("WITH listed AS MATERIALIZED (SELECT h.MACH_ID, h.HEAD_ID, h.DT, "
                       "h.TRANS_NO, h.TM, h.ACC_NO, h.TTL_CHQ, "
                       "h.TTL_AMT, h.REF_NO, (")
            + TransExceptionCodeQuery(
                QStringLiteral("h.MACH_ID"), QStringLiteral("h.HEAD_ID"), QStringLiteral("h.DT"))
            + QStringLiteral(
                ") AS EXCEPTION_CODE, h.rowid AS HEAD_ROW, h.BUSS_DATE FROM TRANS_HEAD h WHERE ")
            + condition
            + QStringLiteral(") SELECT l.*, d.SORTER_GROUP, d.SEQ_NO, d.rowid FROM listed l LEFT "
                             "JOIN TRANS_DET d "
                             "ON d.MACH_ID = l.MACH_ID AND d.DT = l.DT AND d.HEAD_ID = l.HEAD_ID "
                             "ORDER BY l.TM, l.HEAD_ROW, d.rowid"),
        params, reportName);

    ListedDeposit deposit;
    // Tells whether a deposit is being collected, so that the first row does not hand over an
    // empty one.
    bool open = false;
    qint64 currentHead = -1;
    while (rows.next()) {
        const qint64 headRow = rows.value(ListedHeadRow).toLongLong();
        if (!open || headRow != currentHead) {
            // A deposit is complete only when another begins. For rows of the deposits 7, 7, 9 the
            // third row hands over 7, and the call after the loop hands over 9.
            if (open)
                take(deposit);
            open = true;
            currentHead = headRow;
            // Starting from a new value also empties chequeNumbers; otherwise the cheques of the
            // deposit before would run on into this one.
            deposit = ListedDeposit {};
            deposit.machId = rows.text(ListedMachId);
            const ReportStamp dt = rows.stamp(ListedDt);
            deposit.dt = dt.date();
            deposit.businessDate = ReportBusinessDate(rows.value(ListedBussDate), dt, reportName);
            deposit.transNo = rows.number(ListedTransNo);
            deposit.tm = rows.stamp(ListedTm);
            deposit.accNo = rows.text(ListedAccNo);
            deposit.cheques = ReportChequeCount(rows.value(ListedCheques), rows.value(ListedHeadId),
                rows.value(ListedDt), reportName);
            deposit.amount = rows.number(ListedAmount);
            deposit.refNo = rows.text(ListedRefNo);
            deposit.exceptionCode = rows.text(ListedExceptionCode);
        }
        // A deposit without cheques still comes as one row, so it is listed with no numbers.
        if (rows.isNull(ListedChequeRow))
            continue;
        const QString seqNo = QString::number(rows.number(ListedSeqNo));
        // Group 5 with sequence 123 becomes 005-0000123.
        deposit.chequeNumbers << PadText(rows.text(ListedSorterGroup), QStringLiteral("0"), -1, 3) + QLatin1Char('-')
                + PadText(seqNo, QStringLiteral("0"), -1, 7);
    }
    if (open)
        take(deposit);
}

QString DepositChequeBlock(const ListedDeposit &deposit)
{
    const QChar tab(QLatin1Char('\t'));
    QString block;
    block += QStringLiteral("Transaction") + tab
        + MakeTransRef(deposit.machId, deposit.businessDate, int(deposit.transNo)) + ReportCrLf;
    block += QStringLiteral("Time       ") + tab + FormatReportDateTime(deposit.tm) + ReportCrLf;
    block += QStringLiteral("Deposit Acc") + tab + deposit.accNo + ReportCrLf;
    // This count comes from the deposit's TTL_CHQ and not from the numbers listed below, so it
    // does not depend on how many cheque rows were found.
    block += QStringLiteral("Number of CHQ") + tab + ZeroFilled(deposit.cheques, 2) + ReportCrLf;
    block += QStringLiteral("Deposit AMT") + tab + FormatAmount(QStringLiteral("THB"), deposit.amount) + ReportCrLf;
    block += QStringLiteral("Customer Ref") + tab + PadText(deposit.refNo, QStringLiteral(" "), 1, 6) + ReportCrLf;
    block += QStringLiteral("TXN Ref     ") + tab + deposit.machId
        + (deposit.exceptionCode.isEmpty() ? QString() : QLatin1Char('-') + deposit.exceptionCode) + ReportCrLf;
    block += QStringLiteral("Sorter Group & Sequence No.") + ReportCrLf;
    // Three numbers a line, two blanks after each but the third; an open line
    // keeps its two blanks.
    for (qsizetype i = 0; i < deposit.chequeNumbers.size(); ++i) {
        block += deposit.chequeNumbers.at(i);
        block += (i % ChequeNumbersPerLine == ChequeNumbersPerLine - 1) ? ReportCrLf : QStringLiteral("  ");
    }
    // Closes a line left open by one or two numbers. With four numbers the third ends its line and
    // the fourth is closed here; with none, three or six nothing is added.
    if (deposit.chequeNumbers.size() % ChequeNumbersPerLine != 0)
        block += ReportCrLf;
    block += ReportCrLf;
    return block;
}
