/*
 * Builds the kiosk's text reports from database rows and checks them in two ways: whole files
 * against golden copies after kioskDay(), and single rules against literal text after a few
 * deposits. The fixture puts a reconcile at 4 March 2026 18:00 and the clock at 5 March 14:03:09,
 * and period() derives the reporting period from these two on each call. A test that needs another
 * period therefore changes the reconcile rows first and calls period() afterwards. Refused
 * periods, failed queries and unreadable numbers must end in an error, not in a report with zeros.
 */
#include "ReportDay.h"

#include "kiosk/reports/MachineTotalsReport.h"
#include "kiosk/reports/ReconcileFailureReport.h"
#include "kiosk/reports/ReconcileTotalsReport.h"
#include "kiosk/reports/ReportPeriod.h"
#include "kiosk/reports/TerminalStatisticRecord.h"
#include "kiosk/reports/TransactionDetailsReport.h"
#include "kiosk/foundation/ErrorEntry.h"

namespace {

// Reports built from a day of what the kiosk writes, written through the
// report file and compared with their golden copies.
using ReportFilesTest = ReportDayTest;

TEST_F(ReportFilesTest, TheFrameHasTitlePeriodAndContentWithCrLf)
{
    // The start comes from the reconcile added in SetUp and the end from the fake clock, whose
    // seconds are dropped: 14:03:09 prints as 14:03.
    const ReportText report = MachineTotalsReport::build(db(), SP.strMachID, period());
    const QByteArray file = written(report);
    EXPECT_TRUE(file.startsWith("Display MIV Total 0001\r\n\r\nFrom 04Mar2026 18:00 To 05Mar2026 14:03\r\n\r\n\r\n"));
    EXPECT_TRUE(file.endsWith("\r\n\r\n\r\n"));
    // Equal counts mean that no line feed stands without its carriage return.
    EXPECT_EQ(file.count('\n'), file.count("\r\n"));
}

TEST_F(ReportFilesTest, ThePeriodStartsAtTheNewestReconcileOfAnyMachine)
{
    // Removes the reconcile added in SetUp, so that the period falls back to its fixed start of 1
    // January 2000.
    exec(QStringLiteral("DELETE FROM RECONCILE_DT"));
    EXPECT_EQ(period().start, QDateTime(QDate(2000, 1, 1), QTime(0, 0))) << "no reconcile at all";
    // The newer reconcile goes in first and belongs to another machine, so taking the row inserted
    // last, or only this machine's rows, would give 18:00 of the day before and fail.
    reconciled(QStringLiteral("2026-03-05 08:00:00"), QStringLiteral("0009"));
    reconciled(QStringLiteral("2026-03-04 18:00:00"));
    EXPECT_EQ(period().start, QDateTime(QDate(2026, 3, 5), QTime(8, 0)));
    const ReportText report = MachineTotalsReport::build(db(), SP.strMachID, period());
    EXPECT_TRUE(report.header.contains(QStringLiteral("From 05Mar2026 08:00 To 05Mar2026 14:03")));
}

TEST_F(ReportFilesTest, ADepositOnTheBoundarySecondIsInOnePeriodOnly)
{
    // The statistics of the reconcile ended at 12:00:00, and the next period
    // starts there.
    deposit(1, "2026-03-05 12:00:00", 1, "123456789012", 2, 125000, QString(), "0001",
        "2026-03-05 12:00:00");
    // Must be taken before the new reconcile is inserted: it still starts at 4 March 18:00, and
    // only its end is moved to 12:00.
    ReportPeriod reconciledPeriod = period();
    reconciledPeriod.end = QDateTime(QDate(2026, 3, 5), QTime(12, 0));
    reconciled(QStringLiteral("2026-03-05 12:00:00"));
    const ReportPeriod nextPeriod = period();
    EXPECT_EQ(nextPeriod.start, reconciledPeriod.end);

    // A period excludes its start and includes its end, so the deposit at 12:00:00 counts in the
    // one that ends there and not in the one that starts there. Were both ends included, it would
    // be counted twice; were both excluded, it would be lost.
    const QString once = QStringLiteral("Total No. of Transaction    : 0001\r\n");
    EXPECT_TRUE(MachineTotalsReport::build(db(), SP.strMachID, reconciledPeriod).content.startsWith(once));
    EXPECT_FALSE(MachineTotalsReport::build(db(), SP.strMachID, nextPeriod).content.startsWith(once));
    // -1 stands for a record that could not be collected, so that a failure is not mistaken for a
    // period without deposits.
    const auto counted = [this](const ReportPeriod &p) {
        const auto statistics = TerminalStatisticRecord::collect(db(), SP.strMachID, p.end.date(), p);
        return statistics ? statistics->bulkDeposits : -1;
    };
    EXPECT_EQ(counted(reconciledPeriod), 1);
    EXPECT_EQ(counted(nextPeriod), 0);
}

TEST_F(ReportFilesTest, AnUnknownPeriodIsRefused)
{
    deposit(1, "2026-03-05 09:00:00", 1, "123456789012", 2, 125000);
    // Only the end is set. The deposit above would be found by a query without a lower bound, so a
    // missing start must be refused rather than ignored.
    ReportPeriod unknown;
    unknown.end = clock.now();
    EXPECT_THROW(MachineTotalsReport::build(db(), SP.strMachID, unknown), ZarnError);
    // The statistics record reports the same refusal by an empty result instead of an exception.
    EXPECT_FALSE(TerminalStatisticRecord::collect(db(), SP.strMachID, unknown.end.date(), unknown));
    // The readable reconcile from SetUp is still in the table, but period() must not fall back to
    // it: the period would then reach back too far without notice.
    exec(QStringLiteral("INSERT INTO RECONCILE_DT VALUES ('0001', '2026-03-05 08:00:00', 'unreadable', 'N')"));
    EXPECT_THROW(period(), ZarnError);
}

TEST_F(ReportFilesTest, EnglishMonthNamesWhateverTheLocale)
{
    // A default-constructed QLocale is a copy of the current default. It is put back before the
    // check, as the default is shared by the whole process and would carry over into later tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Thai, QLocale::Thailand));
    const QString text = FormatReportDateTime(QDateTime(QDate(2026, 11, 7), QTime(9, 5)));
    QLocale::setDefault(saved);
    EXPECT_EQ(text, QStringLiteral("07Nov2026 09:05"));
}

TEST_F(ReportFilesTest, MachineTotalsGolden)
{
    kioskDay();
    const QByteArray actual = written(MachineTotalsReport::build(db(), SP.strMachID, period()));
    EXPECT_EQ(actual, goldenFile(QStringLiteral("machine-totals.txt"), actual));
}

TEST_F(ReportFilesTest, MachineTotalsLines)
{
    // Zero prints as 00 in both lines, while other counts are padded to their own widths, four
    // digits for transactions and five for cheques.
    EXPECT_EQ(MachineTotalsReport::build(db(), SP.strMachID, period()).content,
              QStringLiteral("Total No. of Transaction    : 00\r\nTotal No. of CHQ            : 00\r\n\r\n"));
    // Twelve deposits at 10:01 to 10:12, the first with 23 cheques and the others with one each:
    // 23 + 11 = 34, printed as 00034.
    for (int i = 1; i <= 12; ++i)
        deposit(i, QStringLiteral("2026-03-05 10:%1:00").arg(i, 2, 10, QLatin1Char('0')), i, "123456789012",
                i == 1 ? 23 : 1, 100);
    EXPECT_EQ(MachineTotalsReport::build(db(), SP.strMachID, period()).content,
              QStringLiteral("Total No. of Transaction    : 0012\r\nTotal No. of CHQ            : 00034\r\n\r\n"));
}

TEST_F(ReportFilesTest, CountsAreNotLimitedToSixteenBits)
{
    // 40,000 deposits of one period carrying 40,000 cheques each.
    Database::Transaction transaction(db());
    // 40,000 is above the signed 16-bit limit of 32,767, and 40,000 x 40,000 = 1,600,000,000 still
    // fits a signed 32-bit number. The padding widths are minimums, so the longer numbers print in
    // full.
    for (int i = 1; i <= 40000; ++i)
        deposit(i, "2026-03-05 10:00:00", i, "123456789012", 40000, 1);
    // The inserts share one transaction instead of being committed one by one, and it has to be
    // closed before the report is built.
    ASSERT_TRUE(transaction.commit());
    EXPECT_EQ(MachineTotalsReport::build(db(), SP.strMachID, period()).content,
              QStringLiteral("Total No. of Transaction    : 40000\r\nTotal No. of CHQ            : 1600000000\r\n\r\n"));
}

TEST_F(ReportFilesTest, TransactionDetailsGolden)
{
    kioskDay();
    const QByteArray actual = written(TransactionDetailsReport::build(db(), SP.strMachID, 12, period()));
    EXPECT_EQ(actual, goldenFile(QStringLiteral("transaction-details.txt"), actual));
}

TEST_F(ReportFilesTest, TransactionDetailsBlock)
{
    deposit(1, "2026-03-05 09:15:00", 12, "123456789012", 5, 125000, "AB");
    const QString content = TransactionDetailsReport::build(db(), SP.strMachID, 12, period()).content;
    // The transaction line joins the date 20260305, the machine 0001 and the transaction number in
    // six digits, 000012. 125000 cents print as THB1,250.00, and the reference is filled with
    // spaces to six characters.
    EXPECT_EQ(content, QStringLiteral("Transaction\t2026030500010000" "12\r\n"
                                      "Time       \t05Mar2026 09:15\r\n"
                                      "Deposit Acc\t123456789012\r\n"
                                      "Acc Type   \tAccount Deposit\r\n"
                                      "Number of CHQ\t05\r\n"
                                      "Deposit AMT\tTHB1,250.00\r\n"
                                      "Customer Ref\tAB    \r\n"
                                      "\r\n"));
}

TEST_F(ReportFilesTest, TransactionDetailsWithoutDeposits)
{
    // Transaction number 0 marks a deposit that never got one. It is not listed, even though it
    // has cheques and an amount, so the report counts as empty.
    deposit(1, "2026-03-05 09:15:00", 0, "123456789012", 5, 125000);
    EXPECT_EQ(TransactionDetailsReport::build(db(), SP.strMachID, 12, period()).content,
              QStringLiteral("No Record Found."));
}

TEST_F(ReportFilesTest, APageMarkAfterEveryThirtiethBlock)
{
    const QDateTime first(QDate(2026, 3, 5), QTime(10, 0));
    // The start times are ten seconds apart, and the 61st block shows that a mark follows full
    // groups of thirty only, not the last block as such.
    for (int i = 1; i <= 61; ++i)
        deposit(i, DatabaseDateTime(first.addSecs(i * 10)), i, "123456789012", 1, 100);
    const QStringList lines = TransactionDetailsReport::build(db(), SP.strMachID, 12, period())
                                  .content.split(QStringLiteral("\r\n"));
    QList<int> marks;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i) == QLatin1String("!-"))
            marks << i;
    }
    // Eight lines a block; the mark and an empty line after blocks 30 and 60.
    EXPECT_EQ(marks, (QList<int> { 240, 482 }));
}

TEST_F(ReportFilesTest, ReconcileTotalsGolden)
{
    kioskDay();
    // Filled by build() with the figures it prints, so the numbers can be checked apart from the
    // layout.
    ReconcileTotals totals;
    const QByteArray actual =
        written(ReconcileTotalsReport::build(db(), SP.strMachID, 12, period(), clock.now(), totals));
    EXPECT_EQ(actual, goldenFile(QStringLiteral("reconcile-totals.txt"), actual));
    // The three are deposit 7 of the evening before and deposits 1 and 2. Deposit 3 has no
    // transaction number, deposit 4 returned every cheque, and deposit 6 of 4 March lies before
    // the period.
    EXPECT_EQ(totals.transactions, 3) << "deposit 5 had a cheque jam, deposit 6 an endorsement failure";
    EXPECT_EQ(totals.accountDeposits, 2);
    EXPECT_EQ(totals.creditCards, 1);
    // Two cheques of deposit 7, three of deposit 1 and one of deposit 2; the amount below adds up
    // the same three deposits.
    EXPECT_EQ(totals.cheques, 6);
    EXPECT_EQ(totals.amount, 250000 + 125000 + 50);
    EXPECT_EQ(totals.retainedCards, 3);
    EXPECT_EQ(totals.retainedCheques, 4) << "two of deposit 5, and the scanner's two by their own time";
}

TEST_F(ReportFilesTest, ReconcileTotalsOfAnEmptyPeriod)
{
    // Unlike the transaction details, this report has no text for an empty period: every line
    // stays, with zeros in its own width, such as 000 for the cards and 00 for the cheques.
    ReconcileTotals totals;
    const ReportText report = ReconcileTotalsReport::build(db(), SP.strMachID, 12, period(), clock.now(), totals);
    EXPECT_TRUE(report.header.startsWith(QStringLiteral("MIV Reconcile Totals\t0001\r\n\r\nFrom ")));
    EXPECT_EQ(report.content, QStringLiteral("Total No. of Transaction: 00\r\n"
                                             "Total No. of Credit Card Payment: 00\r\n"
                                             "Total No. of Account Deposit: 00\r\n"
                                             "\r\n"
                                             "Total No. of CHQ        : 00\r\n"
                                             "Total TXN Amt           : THB0.00\r\n"
                                             "\r\n"
                                             "Total Credit Card Payment Amt: THB0.00\r\n"
                                             "Total Account Deposit Amt: THB0.00\r\n"
                                             "\r\n"
                                             "Retained/Timeout Card Total     : 000\r\n"
                                             "Retained Cheque Total           : 00\r\n"
                                             "\r\n"
                                             "PLEASE PRESS 'RESET' TO RESET ALL TOTAL \r\n"
                                             "AND TRANSACTION DETAILS\r\n"));
}

TEST_F(ReportFilesTest, AFailedQueryIsAnErrorNotAnEmptyReport)
{
    // With the table gone the query itself fails. The check accepts any standard exception, as
    // what matters is that no report with zeros comes back.
    exec(QStringLiteral("DROP TABLE TRANS_HEAD"));
    ReconcileTotals totals;
    EXPECT_THROW(MachineTotalsReport::build(db(), SP.strMachID, period()), std::exception);
    EXPECT_THROW(TransactionDetailsReport::build(db(), SP.strMachID, 12, period()), std::exception);
    EXPECT_THROW(ReconcileTotalsReport::build(db(), SP.strMachID, 12, period(), clock.now(), totals),
                 std::exception);
}

// A number SQL would read as 0, or a count it would leave out, is not read
// at all: the totals and the statistics record take their error path.
TEST_F(ReportFilesTest, ANumberThatCannotBeReadIsAnErrorNotAZero)
{
    const struct
    {
        const char *column;
        const char *value;
        // The machine totals add up the cheques but not the amounts, so a bad TTL_AMT leaves them
        // intact while a bad TTL_CHQ must stop them.
        bool machineTotalsReadIt;
    } cases[] = {
        { "TTL_AMT", "'abc'", false },
        { "TTL_AMT", "NULL", false },
        { "TTL_CHQ", "'x'", true },
        { "TTL_CHQ", "NULL", true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.value);
        exec(QStringLiteral("DELETE FROM TRANS_HEAD"));
        deposit(1, "2026-03-05 09:15:00", 1, "123456789012", 2, 125000, QString(), "0001",
            "2026-03-05 09:16:00");
        // Only this second deposit is spoilt below. The first stays readable, so a sum that
        // skipped the bad value or took it as 0 would look plausible: 125000 instead of 130000.
        deposit(2, "2026-03-05 10:15:00", 2, "123456789012", 3, 5000, QString(), "0001",
            "2026-03-05 10:16:00");
        // Column names cannot be bound as parameters, so both parts go into the statement as text.
        // The quotes belong to the value, which keeps NULL a real NULL.
        exec(QStringLiteral("UPDATE TRANS_HEAD SET %1 = %2 WHERE HEAD_ID = 2")
                 .arg(QLatin1String(c.column), QLatin1String(c.value)));
        ReconcileTotals totals;
        try {
            ReconcileTotalsReport::build(db(), SP.strMachID, 12, period(), clock.now(), totals);
            ADD_FAILURE() << "the reconcile totals were built";
        } catch (const ZarnError &e) {
            // The message has to name the column that could not be read. An exception of another
            // type is not caught here and fails the test.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String(c.column))) << e.what();
        }
        if (c.machineTotalsReadIt) {
            EXPECT_THROW(MachineTotalsReport::build(db(), SP.strMachID, period()), ZarnError);
        } else {
            EXPECT_TRUE(MachineTotalsReport::build(db(), SP.strMachID, period())
                            .content.startsWith(QStringLiteral("Total No. of Transaction    : 0002\r\n")));
        }
        EXPECT_FALSE(TerminalStatisticRecord::collect(db(), SP.strMachID, QDate(2026, 3, 5), period()).has_value());
    }
}

TEST_F(ReportFilesTest, CommunicationFailureReport)
{
    // The totals arrive as finished text and are placed unchanged above the failure message; no
    // database is passed in.
    const ReportText report =
        ReconcileFailureReport::build(SP.strMachID, period(), QStringLiteral("Total No. of Transaction: 07\r\n"));
    EXPECT_EQ(report.header,
              QStringLiteral("MIV & TESK Reconcile Totals 0001\r\n\r\nFrom 04Mar2026 18:00 To 05Mar2026 14:03\r\n\r\n"));
    EXPECT_EQ(report.content, QStringLiteral("Total No. of Transaction: 07\r\n\r\n\r\nCommunication Link Failure\r\n\r\n"
                                             "Please do this function later\r\n\r\n"
                                             "PLEASE PRESS 'CLOSE' TO RETURN TO MAIN MENU WITHOUT CLEARING THE "
                                             "TOTALS OR TRANSACTION DETAILS\r\n"));
}

} // namespace
