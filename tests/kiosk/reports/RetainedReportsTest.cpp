/*
 * Checks the texts of the card and cheque retained reports, and the figures other reports draw
 * from the same events, against a database filled test by test. A test inserts deposits and events
 * through the fixture, calls a report's build with the machine number and the period, and compares
 * the text that comes back. Three tests compare a whole kiosk day with golden files, and the
 * others set up a few rows each and spell out the expected lines. Records have to be in the
 * database before build is called, since a report reads them at that moment.
 */
#include "ReportDay.h"

#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/reports/CardRetainedTxReport.h"
#include "kiosk/reports/ChequeRetainedTxReport.h"
#include "kiosk/reports/ErrorStatisticsReport.h"
#include "kiosk/reports/HardwareFailureReport.h"
#include "kiosk/reports/ReconcileTotalsReport.h"
#include "kiosk/reports/RetainedSummaryReport.h"
#include "kiosk/reports/TerminalStatisticRecord.h"

namespace {

// The card and cheque retained reports (functions 03, 04 and 05).
using RetainedReportsTest = ReportDayTest;

TEST_F(RetainedReportsTest, CardAndChequeRetainedSummaryGolden)
{
    // The day's records come first: on a database left as EmptyPeriods leaves it, the report would
    // hold no more than its zero counts.
    kioskDay();
    const QByteArray actual = written(RetainedSummaryReport::build(db(), SP.strMachID, period()));
    EXPECT_EQ(actual, goldenFile(QStringLiteral("card-cheque-retained-summary.txt"), actual));
}

TEST_F(RetainedReportsTest, CardRetainedTransactionSummaryGolden)
{
    kioskDay();
    const QByteArray actual = written(CardRetainedTxReport::build(db(), SP.strMachID, period()));
    EXPECT_EQ(actual, goldenFile(QStringLiteral("card-retained-tx-summary.txt"), actual));
}

TEST_F(RetainedReportsTest, ChequeRetainedTransactionSummaryGolden)
{
    kioskDay();
    const QByteArray actual = written(ChequeRetainedTxReport::build(db(), SP.strMachID, period()));
    EXPECT_EQ(actual, goldenFile(QStringLiteral("cheque-retained-tx-summary.txt"), actual));
}

// Over a long period the reports read the events of their codes before the
// deposits; the same deposits give the same figures and lines.
TEST_F(RetainedReportsTest, LongPeriodsListWhatShortOnesDo)
{
    kioskDay();
    // A cheque whose code line was not read whole, for the statistics.
    exec(QStringLiteral("UPDATE TRANS_DET SET MICR = '0241?3456789' WHERE SEQ_NO = 42"));
    // The short period is the fixture's own; the long one keeps its start and moves the end alone,
    // so the deposits of the day lie in both.
    const ReportPeriod shortPeriod = period();
    ReportPeriod longPeriod = shortPeriod;
    // Thirty days past the limit, so the long period is clearly on the other side of it. The
    // figures can stay equal because no records fall in the added days.
    longPeriod.end = shortPeriod.end.addDays(ReportPeriod::EventsFirstAfterDays + 30);
    // If both periods gave the same joins, the comparison below would set a query against itself
    // and prove nothing, so the test stops here.
    ASSERT_NE(shortPeriod.depositEventsJoin(), longPeriod.depositEventsJoin());
    ASSERT_NE(shortPeriod.depositUnreadChequesJoin(), longPeriod.depositUnreadChequesJoin());
    // Builds the same six texts for a given period. The date handed to collect is the short
    // period's end in both runs, because the record begins with that date and would otherwise
    // differ for a reason that has nothing to do with the joins.
    const auto contents = [this, &shortPeriod](const ReportPeriod &p) {
        ReconcileTotals totals;
        // A failed collection gives no value and ends up as an empty string in the list, which the
        // check for empty texts below reports.
        const auto statistics = TerminalStatisticRecord::collect(db(), SP.strMachID, shortPeriod.end.date(), p);
        return QStringList {
            RetainedSummaryReport::build(db(), SP.strMachID, p).content,
            ChequeRetainedTxReport::build(db(), SP.strMachID, p).content,
            ErrorStatisticsReport::build(db(), SP.strMachID, p).content,
            ReconcileTotalsReport::build(db(), SP.strMachID, 12, p, p.end, totals).content,
            HardwareFailureReport::build(db(), SP.strMachID, p).content,
            statistics ? TerminalStatisticRecord::compose(*statistics) : QString(),
        };
    };
    const QStringList expected = contents(shortPeriod);
    const QStringList actual = contents(longPeriod);
    // Collected once more for the long period, to look at the one figure that the changed code
    // line must raise.
    const auto statistics = TerminalStatisticRecord::collect(db(), SP.strMachID, shortPeriod.end.date(), longPeriod);
    ASSERT_TRUE(statistics);
    // Shows that the UPDATE above found its cheque. With no unread code line at all, both joins
    // would agree on zero.
    EXPECT_EQ(statistics->badMicrCheques, 1);
    // The loop indexes both lists by the size of the first, so unequal sizes have to stop the test
    // before it.
    ASSERT_EQ(actual.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // Two empty texts would also be equal, so each must have content for the comparison to
        // count.
        EXPECT_FALSE(expected.at(i).isEmpty()) << i;
        EXPECT_EQ(actual.at(i), expected.at(i)) << i;
    }
}

TEST_F(RetainedReportsTest, EmptyPeriods)
{
    const ReportPeriod empty = period();
    // The summary pads its card count to four digits and the two transaction reports pad theirs to
    // three.
    EXPECT_EQ(RetainedSummaryReport::build(db(), SP.strMachID, empty).content,
              QStringLiteral("Total # of Card Retained           : 0000\r\n\r\n"
                             "# of retained cheques     0\r\n\r\n"));
    // The card report adds a sentence when nothing was retained; the cheque report below ends
    // after its count.
    EXPECT_EQ(CardRetainedTxReport::build(db(), SP.strMachID, empty).content,
              QStringLiteral("No of card retained                : 000\r\n\r\nNo Record Found.\r\n"));
    EXPECT_EQ(ChequeRetainedTxReport::build(db(), SP.strMachID, empty).content,
              QStringLiteral("No of cheques retained/timeout     : 000\r\n"));
}

TEST_F(RetainedReportsTest, TitlesWrapAtFortyTwoColumns)
{
    // The title and the machine number are wrapped together. The title has 40 characters and "
    // 0001" would make 45, so the number moves to the second line.
    EXPECT_TRUE(RetainedSummaryReport::build(db(), SP.strMachID, period())
                    .header.startsWith(QStringLiteral("Display Card and Cheque Retained Summary\r\n0001\r\n\r\nFrom ")));
    // Here the title itself breaks: up to "Transaction" it has 35 characters, and " Summary" would
    // make 43, one too many. The number then follows "Summary" on the second line.
    EXPECT_TRUE(ChequeRetainedTxReport::build(db(), SP.strMachID, period())
                    .header.startsWith(QStringLiteral("Display Cheque Retained Transaction\r\nSummary 0001\r\n\r\nFrom ")));
}

TEST_F(RetainedReportsTest, TimeOutCapturesAreCountedButNotListed)
{
    // Two events of code 2054 give a count of 002 but no entries. The sentence for an empty report
    // is missing too, so it depends on the count and not on whether entries were printed.
    depositEvent("2026-03-05 10:00:00", "2054", 1, "2026-03-05", "123456789012");
    depositEvent("2026-03-05 10:30:00", "2054", 2, "2026-03-05", "123456789012");
    EXPECT_EQ(CardRetainedTxReport::build(db(), SP.strMachID, period()).content,
              QStringLiteral("No of card retained                : 002\r\n\r\n"));
}

TEST_F(RetainedReportsTest, CardEntriesInTimeOrderWithWrappedDescriptions)
{
    // Long enough to wrap: up to "because" the text has 40 characters, and " the" would make 44,
    // past the 42 columns.
    exec(QStringLiteral("UPDATE ERR_EXCEPTION SET EXCEP_DESC = ? WHERE EXCEP_CODE = '2041'"),
         { QStringLiteral("Card captured by the card reader because the customer did not take it") });
    // Without its description row the 2113 event must still be counted and listed, with an empty
    // line where the description would stand.
    exec(QStringLiteral("DELETE FROM ERR_EXCEPTION WHERE EXCEP_CODE = '2113'"));
    // Inserted with the later event first, so the order in the report has to come from the event
    // times and not from the order of insertion.
    machineEvent("2026-03-05 10:15:00", "2041", "I");
    machineEvent("2026-03-05 09:05:00", "2041", "I");
    machineEvent("2026-03-05 09:30:00", "2113", "I");
    // The blanks around the masked card number are trimmed in the report. The machine events above
    // have no card number, so their lines end in the padding of the time column.
    depositEvent("2026-03-05 11:00:00", "2128", 4, "2026-03-05", "987654321098", " 412345******2345 ");
    const QString wrapped = QStringLiteral("Card captured by the card reader because\r\nthe customer did not take it\r\n\r\n");
    EXPECT_EQ(CardRetainedTxReport::build(db(), SP.strMachID, period()).content,
              QStringLiteral("No of card retained                : 004\r\n\r\n"
                             "05Mar2026 09:05          \r\n")
                  + wrapped
                  + QStringLiteral("05Mar2026 09:30          \r\n\r\n\r\n"
                                   "05Mar2026 10:15          \r\n")
                  + wrapped
                  + QStringLiteral("05Mar2026 11:00          412345******2345\r\n"
                                   "Customer card retained, not taken in time\r\n\r\n"));
}

TEST_F(RetainedReportsTest, CardRecordsNeedTheirDeposit)
{
    deposit(1, "2026-03-05 09:15:00", 1, "123456789012", 1, 100);
    // Identical records once; an account not yet known shows the card access.
    depositEvent("2026-03-05 09:16:00", "2054", 1, "2026-03-05", QString());
    depositEvent("2026-03-05 09:16:00", "2054", 1, "2026-03-05", QString());
    // A card retained without a deposit: it raises the total, but no record is printed for it.
    machineEvent("2026-03-05 09:20:00", "2041", "I");
    const QString content = RetainedSummaryReport::build(db(), SP.strMachID, period()).content;
    // The total counts rows, two equal 2054 events and one 2041, hence 0003. The records below it
    // merge the equal pair and leave out the event without a deposit, so one record is followed
    // directly by the cheque count.
    EXPECT_TRUE(content.startsWith(QStringLiteral("Total # of Card Retained           : 0003\r\n\r\n"
                                                  "Acc No     \t[Access By Card]\r\n"
                                                  "Transaction No   \t1\r\n"
                                                  "Time       \t05Mar2026 09:16\r\n"
                                                  "\r\n"
                                                  "# of retained cheques     0\r\n")))
        << content.toStdString();
}

// Every report that counts retained cheques counts the scanner's by their
// own time, since the kiosk logs them without deposit keys, and a
// deposit's code-13 number through its deposit.
TEST_F(RetainedReportsTest, RetainedChequesCountAlikeInEveryReport)
{
    closedDeposit(1, "2026-03-05 09:15:00", 1, "123456789012", 2, 100, "", "2026-03-05 09:17:00", 1, 1);
    // The number of cheques is read from the event's text, so this one event stands for three
    // cheques.
    depositEvent("2026-03-05 09:17:00", "13", 1, "2026-03-05", "123456789012", "CHEQUE RETAINED = 3");
    // Each scanner event stands for one cheque, so with the deposit's three the expected figure is
    // 3 + 1 + 1 = 5.
    machineEvent("2026-03-05 09:16:00", "2249", "I");
    machineEvent("2026-03-05 09:16:30", "2247", "I");
    // Before the period, or another machine's: not counted.
    machineEvent("2026-03-04 17:59:59", "2249", "I");
    machineEvent("2026-03-05 09:16:00", "2249", "I", QStringLiteral("0002"));

    EXPECT_TRUE(RetainedSummaryReport::build(db(), SP.strMachID, period())
                    .content.contains(QStringLiteral("# of retained cheques     5\r\n")));
    EXPECT_TRUE(ErrorStatisticsReport::build(db(), SP.strMachID, period())
                    .content.contains(QStringLiteral("No. of Cheque Retained             : 0005\r\n")));
    ReconcileTotals totals;
    // The report's text is not needed here; build leaves the figures in totals, which the next
    // line reads.
    ReconcileTotalsReport::build(db(), SP.strMachID, 12, period(), clock.now(), totals);
    EXPECT_EQ(totals.retainedCheques, 5);
    const QString transactions = ChequeRetainedTxReport::build(db(), SP.strMachID, period()).content;
    // Records follow events, not cheques: one for the deposit's event and one for each scanner
    // event make three, although five cheques were retained.
    EXPECT_EQ(transactions.count(QStringLiteral("# of retained cheques     ")), 3);
    EXPECT_TRUE(transactions.contains(QStringLiteral("# of retained cheques     3\r\n")));
}

TEST_F(RetainedReportsTest, ChequeRecordsOfADeposit)
{
    deposit(2, "2026-03-05 10:00:00", 7, "123456789012", 3, 123450, "1234567");
    // This event gets no record of its own. Its code shows up in the TXN Ref line of the deposit's
    // two code-13 records.
    depositEvent("2026-03-05 10:01:00", "2265", 2, "2026-03-05", "123456789012");
    // No number after the equals sign counts as 0 and still gives a record. The event has no
    // account either, yet the record shows one, because it takes the account from the deposit.
    depositEvent("2026-03-05 10:02:00", "13", 2, "2026-03-05", QString(), "CHEQUE RETAINED = ");
    depositEvent("2026-03-05 10:03:00", "13", 2, "2026-03-05", "123456789012", "CHEQUE RETAINED = 1");
    const QString content = ChequeRetainedTxReport::build(db(), SP.strMachID, period()).content;
    // The transaction is the date, the machine number and the transaction number in six digits:
    // 20260305, 0001, 000007. The time is the deposit's 10:00, not that of the events, and the
    // amount of 123450 is printed as 1,234.50.
    const QString record = QStringLiteral("Transaction\t20260305000100000" "7\r\n"
                                          "Time       \t05Mar2026 10:00\r\n"
                                          "Deposit Acc\t123456789012\r\n"
                                          "Number of CHQ\t03\r\n"
                                          "Deposit AMT\tTHB1,234.50\r\n"
                                          "Customer Ref\t1234567\r\n"
                                          "TXN Ref     \t0001-2265\r\n");
    EXPECT_EQ(content, record + QStringLiteral("# of retained cheques     0\r\n\r\n") + record
                           + QStringLiteral("# of retained cheques     1\r\n\r\n"));
    const QString summary = RetainedSummaryReport::build(db(), SP.strMachID, period()).content;
    // The summary shows the event's own account, so it is blank for the 10:02 event. The card
    // access text belongs to card records.
    EXPECT_TRUE(summary.contains(QStringLiteral("Acc No     \t\r\nTransaction No    \t7\r\n"))) << "no card access text";
}

TEST_F(RetainedReportsTest, ABadRowEndsTheReport)
{
    deposit(2, "2026-03-05 10:00:00", 7, "123456789012", 3, 123450);
    // A deposit without an amount cannot be printed, and build has to throw instead of returning a
    // report with a gap or a made-up figure.
    exec(QStringLiteral("UPDATE TRANS_HEAD SET TTL_AMT = NULL"));
    depositEvent("2026-03-05 10:02:00", "13", 2, "2026-03-05", QString(), "CHEQUE RETAINED = 1");
    EXPECT_THROW(ChequeRetainedTxReport::build(db(), SP.strMachID, period()), ZarnError);
    // Dropped last, because the check above needs the event to reach the deposit with the missing
    // amount.
    exec(QStringLiteral("DROP TABLE EVENT_LOG"));
    EXPECT_THROW(RetainedSummaryReport::build(db(), SP.strMachID, period()), ZarnError);
    EXPECT_THROW(CardRetainedTxReport::build(db(), SP.strMachID, period()), ZarnError);
}

} // namespace
