/*
 * Checks the error statistics and the cassette fill report against golden files, small hand-made
 * cases and broken set-up data. Rows are written or changed first and the report is built
 * afterwards, since it reads the tables at that moment. Missing set-up has to end in a ZarnError
 * and not in a report with made-up figures.
 */
#include "ReportDay.h"

#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/reports/CassetteStatusReport.h"
#include "kiosk/reports/ErrorStatisticsReport.h"

namespace {

// The error statistics (function 10) and the cheque cassette status (09).
using ErrorAndCassetteReportsTest = ReportDayTest;

TEST_F(ErrorAndCassetteReportsTest, ErrorStatisticsGolden)
{
    kioskDay();
    const QByteArray actual = written(ErrorStatisticsReport::build(db(), SP.strMachID, period()));
    EXPECT_EQ(actual, goldenFile(QStringLiteral("error-statistics.txt"), actual));
}

TEST_F(ErrorAndCassetteReportsTest, CassetteStatusGolden)
{
    kioskDay();
    const QByteArray actual = written(CassetteStatusReport::build(db(), SP.strMachID, period()));
    EXPECT_EQ(actual, goldenFile(QStringLiteral("cassette-status.txt"), actual));
}

TEST_F(ErrorAndCassetteReportsTest, AnEmptyPeriodGivesNineZeroCounts)
{
    const QString content = ErrorStatisticsReport::build(db(), SP.strMachID, period()).content;
    // Nine zero counts and nine line ends together show that the report holds these nine lines and
    // no other.
    EXPECT_EQ(content.count(QStringLiteral(": 0000\r\n")), 9);
    EXPECT_EQ(content.count(QStringLiteral("\r\n")), 9);
    EXPECT_TRUE(content.startsWith(QStringLiteral("No. of Invalid Stripe Format       : 0000\r\n")));
}

TEST_F(ErrorAndCassetteReportsTest, AJammedDepositCountsOnce)
{
    // Deposit 1 has three jam events with two codes and still counts once, even though its number
    // is 0. With the single event of deposit 2 that gives 0002, where counting events would give
    // 0004.
    deposit(1, "2026-03-05 09:00:00", 0, "123456789012", 0, 0);
    deposit(2, "2026-03-05 10:00:00", 1, "123456789012", 1, 100);
    for (const char *code : { "2156", "2160", "2156" })
        depositEvent("2026-03-05 09:01:00", QLatin1String(code), 1, "2026-03-05", "123456789012");
    depositEvent("2026-03-05 10:01:00", "2160", 2, "2026-03-05", "123456789012");
    EXPECT_TRUE(ErrorStatisticsReport::build(db(), SP.strMachID, period())
                    .content.contains(QStringLiteral("No. of Jammed Cheque Incidents     : 0002\r\n")));
}

TEST_F(ErrorAndCassetteReportsTest, PercentagesOfThePocketCapacity)
{
    // The share has one decimal and at least two digits before the point: 20 of 400 is 05.0. It is
    // rounded, so 1 of 400, which is 0.25, shows as 00.3, and it is not capped: 450 of 400 gives
    // 112.5.
    const struct
    {
        qint64 cheques;
        qint64 capacity;
        const char *shown;
    } cases[] = {
        { 150, 400, "37.5" }, { 20, 400, "05.0" }, { 400, 400, "100.0" }, { 450, 400, "112.5" },
        { 0, 400, "00.0" },   { 1, 400, "00.3" },  { 1, 3, "33.3" },      { 2, 3, "66.7" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(CassetteStatusReport::FillPercentage(c.cheques, c.capacity), QLatin1String(c.shown)) << c.cheques;

    exec(QStringLiteral("UPDATE SYSTEM_PARAM SET BIN_CAP = 400"));
    // Bins other than 1 to 4 get 9 cheques, which would show as a line of its own if the report
    // took them in.
    exec(QStringLiteral("UPDATE CHQBIN SET CHQ_NO = CASE BIN_NO WHEN 1 THEN 150 WHEN 2 THEN 20 WHEN 3 THEN 400 "
                        "WHEN 4 THEN 450 ELSE 9 END"));
    EXPECT_EQ(CassetteStatusReport::build(db(), SP.strMachID, period()).content,
              QStringLiteral("Cheque Cassette 1 % full : 37.5\r\n"
                             "Cheque Cassette 2 % full : 05.0\r\n"
                             "Cheque Cassette 3 % full : 100.0\r\n"
                             "Cheque Cassette 4 % full : 112.5\r\n"));
}

TEST_F(ErrorAndCassetteReportsTest, ACapacityThatIsNotSetEndsTheReport)
{
    // A capacity of 0 cannot be divided by, and the others are no number. The error either names
    // the column or reports a type mismatch, depending on how the value fails.
    for (const QVariant &capacity : { QVariant(0), QVariant(), QVariant(QString()), QVariant(QStringLiteral("x")) }) {
        exec(QStringLiteral("UPDATE SYSTEM_PARAM SET BIN_CAP = ?"), { capacity });
        try {
            CassetteStatusReport::build(db(), SP.strMachID, period());
            ADD_FAILURE() << "built with BIN_CAP " << capacity.toString().toStdString();
        } catch (const ZarnError &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("BIN_CAP"))
                        || QString::fromUtf8(e.what()).contains(QStringLiteral("Type mismatch")))
                << e.what();
        }
    }
    exec(QStringLiteral("DELETE FROM SYSTEM_PARAM"));
    EXPECT_THROW(CassetteStatusReport::build(db(), SP.strMachID, period()), ZarnError);
    // Putting the row back makes the report build again, so the error after the next change comes
    // from the cassettes and not from the capacity.
    exec(QStringLiteral("INSERT INTO SYSTEM_PARAM (MACH_ID, BIN_CAP) VALUES ('0001', 400)"));
    EXPECT_NO_THROW(CassetteStatusReport::build(db(), SP.strMachID, period()));
    // Bin 0 stays in the table, and it does not stand in for the four cassettes the report prints.
    exec(QStringLiteral("DELETE FROM CHQBIN WHERE BIN_NO <> 0"));
    EXPECT_THROW(CassetteStatusReport::build(db(), SP.strMachID, period()), ZarnError);
}

TEST_F(ErrorAndCassetteReportsTest, AMissingTableEndsTheStatistics)
{
    exec(QStringLiteral("DROP TABLE TRANS_HEAD"));
    EXPECT_THROW(ErrorStatisticsReport::build(db(), SP.strMachID, period()), ZarnError);
}

} // namespace
