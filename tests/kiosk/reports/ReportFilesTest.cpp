#include "Golden.h"
#include "ReportsSite.h"

#include "kiosk/reports/MachineTotalsReport.h"
#include "kiosk/reports/ReconcileFailureReport.h"
#include "kiosk/reports/ReconcileTotalsReport.h"
#include "kiosk/reports/ReportPeriod.h"
#include "kiosk/reports/TransactionDetailsReport.h"

namespace {

// Reports built from a small day of deposits, faults and retained items,
// written through the report file and compared with their golden copies.
class ReportFilesTest : public ReportsSite
{
protected:
    void SetUp() override
    {
        ReportsSite::SetUp();
        reconciled(QStringLiteral("2026-03-04 18:00:00"));
    }

    // One day after the reconcile of 18:00 the day before.
    void dayOfDeposits()
    {
        deposit(1, "2026-03-05 09:15:00", 1, "123456789012", 2, 125000, "AB");
        deposit(2, "2026-03-05 10:20:30", 2, "4123456789012345", 1, 50);
        deposit(3, "2026-03-05 11:00:00", 0, "123456789012", 0, 0);
        deposit(4, "2026-03-05 11:30:00", 3, "12345678901", 0, 0);
        deposit(5, "2026-03-05 12:45:00", 4, "123456789013", 3, 1234567, "LONGREFERENCE1");
        deposit(6, "2026-03-05 13:10:00", 5, "987654321098", 12, 9900001, "123456");
        deposit(1, "2026-03-05 10:00:00", 1, "123456789012", 5, 500000, "X", "0002");
        deposit(9, "2026-03-04 17:00:00", 9, "123456789012", 1, 100);
        // Hardware fault and retained cheques of deposit 5.
        event("2026-03-05 12:50:00", "2156", 5, "2026-03-05");
        event("2026-03-05 12:55:00", "13", 5, "2026-03-05", "CHEQUE RETAINED = 3");
        // Two identical retained-cheque events of deposit 1 count once.
        event("2026-03-05 09:16:00", "2249", 1, "2026-03-05");
        event("2026-03-05 09:16:00", "2249", 1, "2026-03-05");
        // A card retained during deposit 2 leaves it in the totals.
        event("2026-03-05 10:21:00", "2041", 2, "2026-03-05");
        event("2026-03-05 09:00:00", "2041");
        event("2026-03-05 10:00:00", "2054");
        event("2026-03-05 10:05:00", "2041", 0, QString(), QString(), "0002");
        // A deposit before the period keeps its events out, whatever their time.
        event("2026-03-05 09:30:00", "2249", 9, "2026-03-04");
    }

    ReportPeriod period() { return CurrentReportPeriod(db(), clock.now()); }
    QString outputFile() const { return gSettings.ReportPath + QStringLiteral("output.txt"); }
    QByteArray written(const ReportText &report)
    {
        WriteReportFile(outputFile(), report);
        return fileBytes(outputFile());
    }
};

TEST_F(ReportFilesTest, TheFrameHasTitlePeriodAndContentWithCrLf)
{
    const ReportText report = MachineTotalsReport::build(db(), SP.strMachID, period());
    const QByteArray file = written(report);
    EXPECT_TRUE(file.startsWith("Display MIV Total 0001\r\n\r\nFrom 04Mar2026 18:00 To 05Mar2026 14:03\r\n\r\n\r\n"));
    EXPECT_TRUE(file.endsWith("\r\n\r\n\r\n"));
    EXPECT_EQ(file.count('\n'), file.count("\r\n"));
}

TEST_F(ReportFilesTest, ThePeriodStartsAtTheNewestReconcileOfAnyMachine)
{
    exec(QStringLiteral("DELETE FROM RECONCILE_DT"));
    EXPECT_EQ(period().start, QDateTime(QDate(2000, 1, 1), QTime(0, 0))) << "no reconcile at all";
    reconciled(QStringLiteral("2026-03-05 08:00:00"), QStringLiteral("0009"));
    reconciled(QStringLiteral("2026-03-04 18:00:00"));
    EXPECT_EQ(period().start, QDateTime(QDate(2026, 3, 5), QTime(8, 0)));
    const ReportText report = MachineTotalsReport::build(db(), SP.strMachID, period());
    EXPECT_TRUE(report.header.contains(QStringLiteral("From 05Mar2026 08:00 To 05Mar2026 14:03")));
}

TEST_F(ReportFilesTest, EnglishMonthNamesWhateverTheLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Thai, QLocale::Thailand));
    const QString text = FormatReportDateTime(QDateTime(QDate(2026, 11, 7), QTime(9, 5)));
    QLocale::setDefault(saved);
    EXPECT_EQ(text, QStringLiteral("07Nov2026 09:05"));
}

TEST_F(ReportFilesTest, MachineTotalsGolden)
{
    dayOfDeposits();
    const QByteArray actual = written(MachineTotalsReport::build(db(), SP.strMachID, period()));
    EXPECT_EQ(actual, goldenFile(QStringLiteral("machine-totals.txt"), actual));
}

TEST_F(ReportFilesTest, MachineTotalsLines)
{
    EXPECT_EQ(MachineTotalsReport::build(db(), SP.strMachID, period()).content,
              QStringLiteral("Total No. of Transaction    : 00\r\nTotal No. of CHQ            : 00\r\n\r\n"));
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
    for (int i = 1; i <= 40000; ++i)
        deposit(i, "2026-03-05 10:00:00", i, "123456789012", 40000, 1);
    ASSERT_TRUE(transaction.commit());
    EXPECT_EQ(MachineTotalsReport::build(db(), SP.strMachID, period()).content,
              QStringLiteral("Total No. of Transaction    : 40000\r\nTotal No. of CHQ            : 1600000000\r\n\r\n"));
}

TEST_F(ReportFilesTest, TransactionDetailsGolden)
{
    dayOfDeposits();
    const QByteArray actual = written(TransactionDetailsReport::build(db(), SP.strMachID, 12, period()));
    EXPECT_EQ(actual, goldenFile(QStringLiteral("transaction-details.txt"), actual));
}

TEST_F(ReportFilesTest, TransactionDetailsBlock)
{
    deposit(1, "2026-03-05 09:15:00", 12, "123456789012", 5, 125000, "AB");
    const QString content = TransactionDetailsReport::build(db(), SP.strMachID, 12, period()).content;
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
    deposit(1, "2026-03-05 09:15:00", 0, "123456789012", 5, 125000);
    EXPECT_EQ(TransactionDetailsReport::build(db(), SP.strMachID, 12, period()).content,
              QStringLiteral("No Record Found."));
}

TEST_F(ReportFilesTest, APageMarkAfterEveryThirtiethBlock)
{
    const QDateTime first(QDate(2026, 3, 5), QTime(10, 0));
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
    dayOfDeposits();
    ReconcileTotals totals;
    const QByteArray actual =
        written(ReconcileTotalsReport::build(db(), SP.strMachID, 12, period(), clock.now(), totals));
    EXPECT_EQ(actual, goldenFile(QStringLiteral("reconcile-totals.txt"), actual));
    EXPECT_EQ(totals.transactions, 3) << "deposit 5 had a cheque jam";
    EXPECT_EQ(totals.accountDeposits, 2);
    EXPECT_EQ(totals.creditCards, 1);
    EXPECT_EQ(totals.cheques, 15);
    EXPECT_EQ(totals.amount, 125000 + 50 + 9900001);
    EXPECT_EQ(totals.retainedCards, 3);
    EXPECT_EQ(totals.retainedCheques, 4);
}

TEST_F(ReportFilesTest, ReconcileTotalsOfAnEmptyPeriod)
{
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
    exec(QStringLiteral("DROP TABLE TRANS_HEAD"));
    ReconcileTotals totals;
    EXPECT_THROW(MachineTotalsReport::build(db(), SP.strMachID, period()), std::exception);
    EXPECT_THROW(TransactionDetailsReport::build(db(), SP.strMachID, 12, period()), std::exception);
    EXPECT_THROW(ReconcileTotalsReport::build(db(), SP.strMachID, 12, period(), clock.now(), totals),
                 std::exception);
}

TEST_F(ReportFilesTest, CommunicationFailureReport)
{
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
