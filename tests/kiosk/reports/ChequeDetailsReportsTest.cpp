/*
 * Builds the unsent cheque and the hardware failure reports from rows the tests write themselves,
 * and compares the printed text with golden files or with expected fragments. A test places
 * deposits and events in the database, sets the clock and the stored cut-off, and builds the
 * report last, because the period and the lists are worked out from that state at build time. The
 * transaction details and retained cheque reports join in where several reports have to agree on
 * one deposit. The image search is run at the end with a printed reference, to show that it leads
 * back to the same deposit.
 */
#include "ReportDay.h"

#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/reports/ChequeImageSearch.h"
#include "kiosk/reports/ChequeRetainedTxReport.h"
#include "kiosk/reports/DepositChequeBlock.h"
#include "kiosk/reports/HardwareFailureReport.h"
#include "kiosk/reports/TransactionDetailsReport.h"
#include "kiosk/reports/UnsentChequeReport.h"
#include "kiosk/reports/ViewerSearchMode.h"

#include <functional>

namespace {

// The unsent and the hardware failure cheque details (functions 13 and 14).
class ChequeDetailsReportsTest : public ReportDayTest
{
protected:
    // The unsent report as the viewer builds it: its period reaches back to
    // the oldest deposit still unsent and ends ten minutes after the current
    // cut-off, or now when that is later.
    ReportText unsent()
    {
        // The cut-off is read once and serves both the end of the period and the build, so the
        // header and the cut-off remarks in the list rest on the same moment.
        const QDateTime cutOff = fntCutOffTime();
        ReportPeriod unsentPeriod = period();
        // The start of period() follows the last reconcile; periodStart() moves it further back
        // when an older deposit is still queued, so the order matters: it needs the plain start as
        // its input.
        unsentPeriod.start = UnsentChequeReport::periodStart(db(), SP.strMachID, unsentPeriod.start);
        unsentPeriod.end = UnsentChequeReport::periodEnd(cutOff, clock.now());
        return UnsentChequeReport::build(db(), SP.strMachID, unsentPeriod, cutOff);
    }
    // Takes the text as dd/MM/yyyy HH:mm, the form in which the cut-off is stored. A test may call
    // this several times, so the cut-off held from an earlier read is dropped after the new text
    // is written; dropped before the write, it could be read back old.
    void setCutOff(const QString &text)
    {
        SetNVR(QStringLiteral("CurrCutOffDt"), text);
        ForgetCutOffTime();
    }
};

TEST_F(ChequeDetailsReportsTest, UnsentChequeDetailsGolden)
{
    kioskDay();
    const QByteArray actual = written(unsent());
    // With ZARN_UPDATE_GOLDEN set, goldenFile() writes these bytes and hands them back, so the
    // comparison holds by itself. Without it a missing golden file yields a text naming its path,
    // which shows up in the failure.
    EXPECT_EQ(actual, goldenFile(QStringLiteral("unsent-cheque-details.txt"), actual));
}

TEST_F(ChequeDetailsReportsTest, HardwareFailureChequeDetailsGolden)
{
    kioskDay();
    // This report takes period() as it stands; reaching back to old deposits and running past the
    // cut-off belong to the unsent report.
    const QByteArray actual = written(HardwareFailureReport::build(db(), SP.strMachID, period()));
    EXPECT_EQ(actual, goldenFile(QStringLiteral("hardware-failure-cheque-details.txt"), actual));
}

TEST_F(ChequeDetailsReportsTest, TheUnsentPeriodEndsTenMinutesAfterTheCutOffOrNowWhicheverIsLater)
{
    // The fixture's clock stands at 14:03, so ten minutes after this cut-off, 14:10, is the later
    // of the two and ends the period.
    setCutOff(QStringLiteral("05/03/2026 14:00"));
    // The last two arguments are JOX_SENT, where -1 is a deposit still queued, and the sequence
    // number of the first cheque. The amount is that of the whole deposit in hundredths of a baht:
    // 100 prints as THB1.00.
    closedDeposit(1, "2026-03-05 13:59:00", 1, "123456789012", 1, 100, "", "2026-03-05 13:59:50", -1, 1);
    const ReportText before = unsent();
    EXPECT_TRUE(before.header.contains(QStringLiteral("To 05Mar2026 14:10"))) << before.header.toStdString();
    EXPECT_TRUE(before.content.contains(QStringLiteral("Tot unsent trx count   : 0001\r\n")));

    // An hour after the cut-off a queued deposit of 14:50 is unsent as well.
    setCutOff(QStringLiteral("05/03/2026 13:50"));
    // Ten minutes after the cut-off of 13:50 is 14:00, which is now past, so the period has to end
    // at 14:55. Ending it at 14:00 would drop the deposit of 14:50.
    clock.set(QDateTime(QDate(2026, 3, 5), QTime(14, 55)));
    closedDeposit(2, "2026-03-05 14:50:00", 2, "123456789012", 1, 100, "", "2026-03-05 14:50:50", -1, 2);
    const ReportText after = unsent();
    EXPECT_TRUE(after.header.contains(QStringLiteral("To 05Mar2026 14:55"))) << after.header.toStdString();
    EXPECT_TRUE(after.content.contains(QStringLiteral("Tot unsent trx count   : 0002\r\n")));
    EXPECT_TRUE(after.content.contains(QStringLiteral("05Mar2026 14:50")));
    // The remark depends on the day and not on the time: 14:50 is later than the cut-off of 13:50,
    // yet both fall on 5 March.
    EXPECT_FALSE(after.content.contains(QStringLiteral("After Cutoff Time"))) << "the same day as the cut-off";
}

// A card host outage keeps the stored cut-off and the last reconcile both
// days old: the deposit queued today is still unsent.
TEST_F(ChequeDetailsReportsTest, AnOldCutOffAfterTheReconcileHidesNoUnsentDeposit)
{
    // The reconciles already in the table go first, so that the one written next is the last
    // reconcile and sets the start of the period.
    exec(QStringLiteral("DELETE FROM RECONCILE_DT"));
    reconciled(QStringLiteral("2026-03-01 18:00:00"));
    // Ten minutes after this cut-off is 17:10 on 3 March, two days before now. A period ending
    // there would miss the deposit of 5 March, so it ends at 14:03 today.
    setCutOff(QStringLiteral("03/03/2026 17:00"));
    closedDeposit(1, "2026-03-05 09:00:00", 1, "123456789012", 2, 100, "", "2026-03-05 09:01:00", -1, 1);
    const ReportText report = unsent();
    EXPECT_TRUE(report.header.contains(QStringLiteral("From 01Mar2026 18:00 To 05Mar2026 14:03")))
        << report.header.toStdString();
    // The reference is the date, the machine number and the deposit number in six digits:
    // 20260305, 0001, 000001.
    EXPECT_TRUE(report.content.contains(QStringLiteral("Transaction\t202603050001000001\r\n")))
        << report.content.toStdString();
    EXPECT_TRUE(report.content.contains(QStringLiteral("Tot unsent trx count   : 0001\r\n")));
    EXPECT_TRUE(report.content.contains(QStringLiteral("After Cutoff Time"))) << "a later day than the cut-off";
}

// A reconciliation does not send the images of a deposit still queued: it
// stays on the list, and the period reaches back to it.
TEST_F(ChequeDetailsReportsTest, ADepositStillUnsentFromBeforeTheReconcileIsListed)
{
    exec(QStringLiteral("DELETE FROM RECONCILE_DT"));
    reconciled(QStringLiteral("2026-03-04 18:00:00"));
    setCutOff(QStringLiteral("05/03/2026 17:00"));
    closedDeposit(1, "2026-03-02 10:00:00", 1, "123456789012", 1, 100, "", "2026-03-02 10:01:00", -1, 1);
    // This deposit lies inside the period once that reaches back to 2 March, so its JOX_SENT of 1
    // is what keeps it off the list, and not its time.
    closedDeposit(2, "2026-03-03 11:00:00", 1, "123456789012", 1, 200, "", "2026-03-03 11:01:00", 1, 11);
    closedDeposit(3, "2026-03-05 09:00:00", 1, "987654321098", 2, 300, "", "2026-03-05 09:01:00", -1, 21);
    const ReportText report = unsent();
    // The period opens at 09:59, a minute ahead of the oldest queued deposit at 10:00 and two days
    // ahead of the reconcile.
    EXPECT_TRUE(report.header.contains(QStringLiteral("From 02Mar2026 09:59 To 05Mar2026 17:10")))
        << report.header.toStdString();
    EXPECT_TRUE(report.content.contains(QStringLiteral("Transaction\t202603020001000001\r\n")))
        << report.content.toStdString();
    EXPECT_TRUE(report.content.contains(QStringLiteral("Transaction\t202603050001000001\r\n")));
    EXPECT_FALSE(report.content.contains(QStringLiteral("202603030001000001"))) << "acknowledged by Jox";
    EXPECT_TRUE(report.content.contains(QStringLiteral("Tot unsent trx count   : 0002\r\n")));
    // Deposits 1 and 3 add up to 100 + 300 = 400 hundredths, which is THB4.00. The 200 of the
    // acknowledged deposit would have made it 6.00.
    EXPECT_TRUE(report.content.contains(QStringLiteral("Tot unsent deposit amt : THB4.00\r\n")));
}

TEST_F(ChequeDetailsReportsTest, AStaleCutOffEndsThePeriodNow)
{
    closedDeposit(1, "2026-03-05 09:00:00", 1, "123456789012", 1, 100, "", "2026-03-05 09:01:00", -1, 1);
    // A cut-off days past and a text that is no date are treated alike: neither makes the build
    // fail, and the period ends at the clock's 14:03 with the queued deposit still listed.
    for (const QString &cutOff : { QString(), QStringLiteral("01/03/2026 17:00"), QStringLiteral("not a date") }) {
        setCutOff(cutOff);
        const ReportText report = unsent();
        EXPECT_TRUE(report.header.contains(QStringLiteral("To 05Mar2026 14:03"))) << cutOff.toStdString();
        EXPECT_TRUE(report.content.contains(QStringLiteral("Tot unsent trx count   : 0001"))) << cutOff.toStdString();
    }
}

// Deposit numbers start again at each business date while DT is the calendar
// date: a deposit before the cut-off and one after it share DT and number.
TEST_F(ChequeDetailsReportsTest, EachDepositListsOnlyItsOwnChequesWhenTwoShareDateAndNumber)
{
    // The clock moves past 17:45 so that both deposits lie in the past when the reports are built.
    clock.set(QDateTime(QDate(2026, 3, 5), QTime(18, 30)));
    setCutOff(QStringLiteral("06/03/2026 17:00"));
    // Account, customer reference and sequence numbers differ between the two deposits, 11 for the
    // first and 21 and 22 for the second, so a cheque printed under the wrong one is noticed.
    closedDeposit(1, "2026-03-05 09:15:00", 2, "123456789012", 1, 100, "A", "2026-03-05 09:16:00", -1, 11);
    closedDeposit(2, "2026-03-05 17:45:00", 2, "987654321098", 2, 200, "D", "2026-03-05 17:46:00", -1, 21);
    // An event belongs to its deposit by the head id in the third argument, here 1 and 2; date and
    // deposit number would fit both. Its code appears in the block after the machine number, as
    // 0001-2266.
    depositEvent("2026-03-05 09:15:30", "2266", 1, "2026-03-05", "123456789012");
    depositEvent("2026-03-05 17:45:30", "2266", 2, "2026-03-05", "987654321098");
    // The customer reference is padded to six characters, and a line with fewer than three
    // sequence numbers keeps the two blanks after its last number.
    const QString blockA = QStringLiteral("Customer Ref\tA     \r\nTXN Ref     \t0001-2266\r\n"
                                          "Sorter Group & Sequence No.\r\n012-0000011  \r\n\r\n");
    const QString blockD = QStringLiteral("Customer Ref\tD     \r\nTXN Ref     \t0001-2266\r\n"
                                          "Sorter Group & Sequence No.\r\n012-0000021  012-0000022  \r\n\r\n");
    for (const ReportText &report : { unsent(), HardwareFailureReport::build(db(), SP.strMachID, period()) }) {
        SCOPED_TRACE(report.header.left(40).toStdString());
        EXPECT_TRUE(report.content.contains(blockA)) << report.content.toStdString();
        EXPECT_TRUE(report.content.contains(blockD)) << report.content.toStdString();
        // One cheque of the first deposit and two of the second make three. A join by date and
        // number alone would list cheques under both deposits and raise the count.
        EXPECT_EQ(report.content.count(QStringLiteral("012-00000")), 3);
    }
}

TEST_F(ChequeDetailsReportsTest, OnlyQueuedBatchesOfNumberedDepositsWithCheques)
{
    // Each of the four rows misses one condition of the unsent list: JOX_SENT is 0, JOX_SENT is 1,
    // the deposit number is 0, the deposit has no cheques. No event is logged for them, so the
    // hardware failure report has nothing to list either.
    closedDeposit(1, "2026-03-05 09:00:00", 1, "123456789012", 1, 100, "", "2026-03-05 09:01:00", 0, 1);
    closedDeposit(2, "2026-03-05 09:10:00", 2, "123456789012", 1, 100, "", "2026-03-05 09:11:00", 1, 2);
    closedDeposit(3, "2026-03-05 09:20:00", 0, "123456789012", 0, 0, "", "2026-03-05 09:21:00", -1);
    closedDeposit(4, "2026-03-05 09:30:00", 3, "123456789012", 0, 0, "", "2026-03-05 09:31:00", -1);
    EXPECT_EQ(unsent().content, QStringLiteral("No Record Found."));
    EXPECT_EQ(HardwareFailureReport::build(db(), SP.strMachID, period()).content, QStringLiteral("No Record Found."));
}

TEST_F(ChequeDetailsReportsTest, ChequeNumbersThreeALine)
{
    ListedDeposit deposit;
    deposit.machId = QStringLiteral("0001");
    deposit.dt = QDate(2026, 3, 5);
    deposit.transNo = 4;
    deposit.tm = QDateTime(QDate(2026, 3, 5), QTime(12, 45));
    // The part before the sequence numbers is taken from the block itself, so this test pins down
    // the number lines alone and leaves the head to the tests that spell it out.
    const QString head = DepositChequeBlock(deposit).section(QStringLiteral("Sorter Group & Sequence No.\r\n"), 0, 0)
        + QStringLiteral("Sorter Group & Sequence No.\r\n");
    // Every third number is followed by a line end instead of two blanks, and a line begun but not
    // filled is closed after its blanks. Three cheques therefore give one line with no empty line
    // after it, and the fourth starts a second line. A further line end closes the block in each
    // case, even without cheques.
    const struct
    {
        int cheques;
        QString lines;
    } cases[] = {
        { 0, QString() },
        { 2, QStringLiteral("012-0000001  012-0000002  \r\n") },
        { 3, QStringLiteral("012-0000001  012-0000002  012-0000003\r\n") },
        { 4, QStringLiteral("012-0000001  012-0000002  012-0000003\r\n012-0000004  \r\n") },
    };
    for (const auto &c : cases) {
        // The same deposit serves all cases, so the numbers of the case before have to go first.
        deposit.chequeNumbers.clear();
        for (int i = 1; i <= c.cheques; ++i)
            deposit.chequeNumbers << QStringLiteral("012-000000%1").arg(i);
        EXPECT_EQ(DepositChequeBlock(deposit), head + c.lines + QStringLiteral("\r\n")) << c.cheques;
    }
}

TEST_F(ChequeDetailsReportsTest, JamsOnlyAndTheirLists)
{
    // The test runs without an exception row for 2160, the code both of its events carry.
    exec(QStringLiteral("DELETE FROM ERR_EXCEPTION WHERE EXCEP_CODE = '2160'"));
    // The deposit has number 0 and no cheques, so it gives no transaction block; its two events
    // still count as jams, which is why the report shows 002 next to "No item listed".
    deposit(3, "2026-03-05 11:00:00", 0, "123456789012", 0, 0);
    depositEvent("2026-03-05 11:01:10", "2160", 3, "2026-03-05", "123456789012");
    depositEvent("2026-03-05 11:01:20", "2160", 3, "2026-03-05", QString());
    // The time and the account are taken away after the insert, with the time itself picking out
    // the row. The jam still gets its line, made of blanks, ahead of the one that has a time.
    exec(QStringLiteral("UPDATE EVENT_LOG SET LOG_TM = NULL, ACC_NO = NULL WHERE LOG_TM = '2026-03-05 11:01:20'"));
    EXPECT_EQ(HardwareFailureReport::build(db(), SP.strMachID, period()).content,
              QStringLiteral("\r\n\r\n\r\n\r\n"
                             "No of cheques jammed               : 002\r\n\r\n"
                             "No item listed\r\nCheque jammed during transaction\r\n\r\n"
                             "                    \r\n\r\n\r\n"
                             "05Mar2026 11:01     123456789012\r\n\r\n\r\n"));
}

TEST_F(ChequeDetailsReportsTest, AFaultDepositWithoutChequesOrEndIsListedOnce)
{
    // Still under way: no end time, no cheques yet.
    deposit(8, "2026-03-05 13:55:00", 6, "123456789012", 0, 0);
    // Three fault events hang on one deposit. It has to come out as one block and count as 0001,
    // not three times; the code printed is 2294, that of the earliest event.
    depositEvent("2026-03-05 13:56:00", "2294", 8, "2026-03-05", "123456789012");
    depositEvent("2026-03-05 13:57:00", "2265", 8, "2026-03-05", "123456789012");
    depositEvent("2026-03-05 13:58:00", "2156", 8, "2026-03-05", "123456789012");
    EXPECT_EQ(HardwareFailureReport::build(db(), SP.strMachID, period()).content,
              QStringLiteral("Transaction\t202603050001000006\r\n"
                             "Time       \t05Mar2026 13:55\r\n"
                             "Deposit Acc\t123456789012\r\n"
                             "Number of CHQ\t00\r\n"
                             "Deposit AMT\tTHB0.00\r\n"
                             "Customer Ref\t      \r\n"
                             "TXN Ref     \t0001-2294\r\n"
                             "Sorter Group & Sequence No.\r\n"
                             "\r\n\r\n\r\n"
                             "Tot H/W Failure Trx count   : 0001\r\n"
                             "Tot no. of H/W Failure chq  : 0000\r\n"
                             "Tot H/W Failure deposit amt : THB0.00\r\n"));
}

TEST_F(ChequeDetailsReportsTest, ABadRowEndsTheReport)
{
    closedDeposit(1, "2026-03-05 09:00:00", 1, "123456789012", 2, 100, "", "2026-03-05 09:01:00", -1, 1);
    depositEvent("2026-03-05 09:00:30", "2156", 1, "2026-03-05", "123456789012");
    // A cheque row without a sequence number stops both reports with an error, so no list is
    // printed with a cheque silently left out.
    exec(QStringLiteral("UPDATE TRANS_DET SET SEQ_NO = NULL WHERE SEQ_NO = 2"));
    EXPECT_THROW(unsent(), ZarnError);
    EXPECT_THROW(HardwareFailureReport::build(db(), SP.strMachID, period()), ZarnError);
    // The row is put right before the next value is spoilt, so that each error can come from one
    // cause only.
    exec(QStringLiteral("UPDATE TRANS_DET SET SEQ_NO = 2 WHERE SEQ_NO IS NULL"));
    // The time loses its seconds here and can no longer be read as a date and time.
    exec(QStringLiteral("UPDATE TRANS_HEAD SET TM = '2026-03-05 09:00' WHERE HEAD_ID = 1"));
    EXPECT_THROW(unsent(), ZarnError) << "no time to print";
    exec(QStringLiteral("UPDATE TRANS_HEAD SET TM = '2026-03-05 09:00:00' WHERE HEAD_ID = 1"));
    // With the row restored the report builds again, which shows that the errors above came from
    // the changed values and not from the rest of the data.
    EXPECT_NO_THROW(unsent());
    exec(QStringLiteral("INSERT INTO TRANS_HEAD (MACH_ID, HEAD_ID, DT, TM, TRANS_NO, TTL_CHQ, TTL_AMT, JOX_SENT) "
                        "VALUES ('0001', 2, '2026-03-05', '2026-03-05 09:30:00', 2, 1, NULL, -1)"));
    EXPECT_THROW(unsent(), ZarnError) << "no amount";
    // The table goes last, as no later step can build from the cheque rows once it is gone.
    exec(QStringLiteral("DROP TABLE TRANS_DET"));
    EXPECT_THROW(HardwareFailureReport::build(db(), SP.strMachID, period()), ZarnError);
}

// A deposit whose count of cheques is no number of cheques is neither left
// out of a list nor printed with a count below 0: the report ends in its
// error path, naming the column and the deposit. An unsent one from before
// the last reconcile is found as well.
TEST_F(ChequeDetailsReportsTest, ABadChequeCountEndsTheReportNamingTheDeposit)
{
    // The value is placed in the UPDATE as SQL text, so NULL and -1 stand bare while 'x' brings
    // its own quotes. A null is reported in different words from a value that is there but is no
    // count.
    const struct
    {
        const char *value;
        const char *description;
    } values[] = {
        { "NULL", "Invalid use of Null: TTL_CHQ of deposit 2 of 2026-03-05" },
        { "-1", "TTL_CHQ \"-1\" of deposit 2 of 2026-03-05" },
        { "'x'", "TTL_CHQ \"x\" of deposit 2 of 2026-03-05" },
    };
    // The reports are kept as functions and not as finished texts, because they have to be built
    // anew in each round, after the bad count has been written.
    const struct
    {
        const char *name;
        std::function<ReportText()> build;
    } reports[] = {
        { "transaction details",
            [this] { return TransactionDetailsReport::build(db(), SP.strMachID, 12, period()); } },
        { "unsent cheque details", [this] { return unsent(); } },
        { "hardware failure cheque details",
            [this] { return HardwareFailureReport::build(db(), SP.strMachID, period()); } },
    };
    // Turns the error into its text so that the message can be searched. A report that builds
    // gives "<built>", which matches no expected description and so fails the check.
    const auto failure = [](const std::function<ReportText()> &build) {
        try {
            build();
        } catch (const ZarnError &e) {
            return QString::fromUtf8(e.what());
        }
        return QStringLiteral("<built>");
    };
    for (const auto &v : values) {
        SCOPED_TRACE(v.value);
        exec(QStringLiteral("DELETE FROM TRANS_HEAD"));
        exec(QStringLiteral("DELETE FROM TRANS_DET"));
        exec(QStringLiteral("DELETE FROM EVENT_LOG"));
        // The reconcile of 12:00 written at the end of the previous round has to go. Left in place
        // it would start the period after the deposits of 09:00 and 10:00, and the reports that do
        // not reach back would no longer meet the bad count.
        exec(QStringLiteral("DELETE FROM RECONCILE_DT WHERE CONCILE_TM > '2026-03-04 18:00:00'"));
        // The first deposit is sound, so a message naming deposit 2 shows that the error points at
        // the right row.
        closedDeposit(
            1, "2026-03-05 09:00:00", 1, "123456789012", 1, 100, "", "2026-03-05 09:01:00", -1, 1);
        closedDeposit(
            2, "2026-03-05 10:00:00", 2, "987654321098", 2, 200, "", "2026-03-05 10:01:00", -1, 2);
        // This event brings deposit 2 into the hardware failure report, which would otherwise not
        // come across its count.
        depositEvent("2026-03-05 10:00:30", "2266", 2, "2026-03-05", "987654321098");
        exec(QStringLiteral("UPDATE TRANS_HEAD SET TTL_CHQ = %1 WHERE HEAD_ID = 2")
                 .arg(QLatin1String(v.value)));
        for (const auto &report : reports) {
            SCOPED_TRACE(report.name);
            EXPECT_TRUE(failure(report.build).contains(QLatin1String(v.description)))
                << failure(report.build).toStdString();
        }
        // From here period() starts at 12:00, after the bad deposit of 10:00. The unsent report
        // alone is tried again, since it looks further back for queued deposits.
        reconciled(QStringLiteral("2026-03-05 12:00:00"));
        EXPECT_TRUE(failure([this] { return unsent(); }).contains(QLatin1String(v.description)))
            << "still unsent after the reconcile";
    }
}

// Two deposits of one calendar day on both sides of the cut-off share DT and
// number; each report prints the reference the receipt and the journal
// printed for it, that of its business date, and a search by those digits
// finds that deposit's cheques.
TEST_F(ChequeDetailsReportsTest, EachDepositPrintsTheReferenceOfItsBusinessDate)
{
    clock.set(QDateTime(QDate(2026, 3, 5), QTime(18, 30)));
    setCutOff(QStringLiteral("05/03/2026 17:00"));
    closedDeposit(
        1, "2026-03-05 09:15:00", 2, "123456789012", 1, 100, "A", "2026-03-05 09:16:00", -1, 11);
    closedDeposit(
        2, "2026-03-05 17:45:00", 2, "987654321098", 2, 200, "D", "2026-03-05 17:46:00", -1, 21);
    // The second deposit, made after the cut-off of 17:00, gets the business date of 6 March while
    // its DT stays 5 March. The first prints with 5 March.
    businessDate(2, "2026-03-05", "2026-03-06");
    // The events have the same times for both deposits, even though the second began at 17:45, so
    // the head id alone ties an event to its deposit. Code 2266 serves the hardware failure report
    // and code 13 with its text the retained cheque report.
    for (const int headId : { 1, 2 }) {
        depositEvent("2026-03-05 09:15:30", "2266", headId, "2026-03-05", QString());
        depositEvent("2026-03-05 09:15:40", "13", headId, "2026-03-05", QString(),
            QStringLiteral("CHEQUE RETAINED = 1"));
    }
    // These reports are built as the array is filled, so the clock, the cut-off and all rows have
    // to be in place before it.
    const struct
    {
        const char *name;
        ReportText report;
    } reports[] = {
        { "transaction details",
            TransactionDetailsReport::build(db(), SP.strMachID, 12, period()) },
        { "cheque retained transaction summary",
            ChequeRetainedTxReport::build(db(), SP.strMachID, period()) },
        { "unsent cheque details", unsent() },
        { "hardware failure cheque details",
            HardwareFailureReport::build(db(), SP.strMachID, period()) },
    };
    for (const auto &r : reports) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.report.content.count(QStringLiteral("Transaction\t202603050001000002\r\n")), 1)
            << r.report.content.toStdString();
        EXPECT_EQ(r.report.content.count(QStringLiteral("Transaction\t202603060001000002\r\n")), 1);
    }

    // The transaction reference search, keyed with the printed date and number.
    const ChequeImageSearch::Criteria keyed = ChequeImageSearch::criteria(
        QStringLiteral("20260306000002"), SearchByTransactionRef, clock.now(), 30);
    ASSERT_FALSE(keyed.refused);
    // The machine number is bound first and the search values after it, in the order of the
    // placeholders.
    const Recordset found = db().query(
        ChequeImageSearch::query(keyed.condition), QVariantList { SP.strMachID } + keyed.params);
    QStringList fronts;
    for (const QVariantList &row : found.rows())
        fronts << row.at(0).toString();
    // The files lie under the calendar date, 2026-03-05, although the search was keyed with the
    // business date of 6 March. F21 and F22 are the second deposit's cheques; F11 would be the
    // first one's.
    EXPECT_EQ(fronts,
        (QStringList {
            QStringLiteral("2026-03-05/F21.jpg"), QStringLiteral("2026-03-05/F22.jpg") }));
}

} // namespace
