/*
 * Tests the bookkeeping of the cheque pockets, which is kept twice: as count and full mark in the
 * CHQBIN table, and as current pocket and status flags in KioskStatus. Rows 1 to 4 are the pockets
 * that cheques are sorted into, row 0 is the retract bin. A test sets rows with setBin, calls one
 * of the functions, then compares the memory state, the marks in the table and the codes written
 * to EVENT_LOG. A pocket whose state can't be read is treated as full, so that nothing is sent to
 * it.
 */
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/PocketBookkeeping.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempSite.h"

#include <gtest/gtest.h>

namespace {

class PocketBookkeepingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.isValid()) << site.error().toStdString();
        ASSERT_TRUE(site.start());
        // KioskStatus and SP outlive a single test, so leftovers of an earlier one are overwritten
        // here. It happens after site.start(), so that these values are the ones in force.
        KioskStatus::instance().flags.HostOnline = false;
        // The counts in the tests are chosen around these limits: 500 cheques are still allowed in
        // a pocket and 501 are too many, as are 51 in the retract bin.
        SP.intBinThreshold = 500;
        SP.intRetractBin = 50;
        KioskStatus::instance().pocketDigits = {};
        KioskStatus::instance().pockets.CurrentBin = 0;
        KioskStatus::instance().pockets.CurrentBinCount = 0;
        KioskStatus::instance().pockets.blnAllBinFull = false;
        KioskStatus::instance().pockets.blnRetBinFull = false;
    }

    void setBin(int bin, int count, bool full = false)
    {
        // An UPDATE that matches no row still succeeds, so this relies on the site's database
        // having a row for the bin.
        ASSERT_TRUE(db().execute(QStringLiteral("UPDATE CHQBIN SET CHQ_NO = ?, BIN_FULL = ? WHERE BIN_NO = ?"),
                                 { count, full ? 1 : 0, bin }));
    }
    // Reads the table, not the counter in memory; the two can differ, as CountingAndEmptying
    // shows.
    int binCount(int bin) { return db().query(QStringLiteral("SELECT CHQ_NO FROM CHQBIN WHERE BIN_NO = ?"), { bin })[0].toInt(); }
    bool binMarked(int bin) { return db().query(QStringLiteral("SELECT BIN_FULL FROM CHQBIN WHERE BIN_NO = ?"), { bin })[0].toInt() != 0; }
    QStringList reported()
    {
        QStringList codes;
        // Ordering by rowid gives the codes in the order in which they were logged.
        for (Recordset rs = db().query(QStringLiteral("SELECT EXCEP_CODE FROM EVENT_LOG ORDER BY rowid")); !rs.EOF_(); rs.MoveNext())
            codes << rs[0].toString();
        return codes;
    }
    void breakTable() { ASSERT_TRUE(db().execute(QStringLiteral("DROP TABLE CHQBIN"))); }
    static Database &db() { return *gSettings.DBConn; }

    TempSite site;
};

TEST_F(PocketBookkeepingTest, FullestUsablePocketBecomesCurrent)
{
    setBin(1, 10);
    setBin(2, 300);
    setBin(3, 300);
    setBin(4, 0);
    // Among the pockets that are not full the highest count wins, so a begun pocket is filled up
    // first. Pockets 2 and 3 tie at 300, and the lower number is taken.
    GetBinStatus();
    EXPECT_FALSE(pocketState().blnAllBinFull);
    EXPECT_EQ(pocketState().CurrentBin, 2);
    EXPECT_EQ(pocketState().CurrentBinCount, 300);
    EXPECT_EQ(KioskStatus::instance().deviceStatus(), (std::array<int, 7> { 0, 0, 0, 0, 0, 0, 0 }));
    EXPECT_TRUE(reported().isEmpty());
}

TEST_F(PocketBookkeepingTest, PocketOverTheThresholdIsMarkedAndReported)
{
    setBin(1, 500);
    setBin(2, 501);
    setBin(3, 0, true);
    GetBinStatus();
    EXPECT_EQ(pocketState().CurrentBin, 1);
    EXPECT_FALSE(binMarked(1));
    EXPECT_TRUE(binMarked(2));
    // Slots 1 to 4 of the status array belong to the pockets of the same number and slot 6 to the
    // retract bin. Pocket 2 is full by its count, pocket 3 by its mark although its count is 0.
    EXPECT_EQ(KioskStatus::instance().deviceStatus(), (std::array<int, 7> { 0, 0, 1, 1, 0, 0, 0 }));
    // The code is 2229 plus the pocket number, so pockets 2 and 3 give 2231 and 2232.
    EXPECT_EQ(reported(), (QStringList { QStringLiteral("2231"), QStringLiteral("2232") }));
}

TEST_F(PocketBookkeepingTest, AllPocketsFullKeepTheCurrentPocketAndReportEach)
{
    // Pocket 3 and count 42 match none of the rows set below, so finding them afterwards proves
    // that they were left alone.
    KioskStatus::instance().pockets.CurrentBin = 3;
    KioskStatus::instance().pockets.CurrentBinCount = 42;
    for (int bin = 1; bin <= 4; ++bin)
        setBin(bin, 600 + bin);
    GetBinStatus();
    EXPECT_TRUE(pocketState().blnAllBinFull);
    EXPECT_EQ(pocketState().CurrentBin, 3);
    EXPECT_EQ(pocketState().CurrentBinCount, 42);
    EXPECT_EQ(KioskStatus::instance().deviceStatus(), (std::array<int, 7> { 0, 1, 1, 1, 1, 0, 0 }));
    QStringList codes = reported();
    // The order of the four reports is not part of what is tested.
    codes.sort();
    EXPECT_EQ(codes, (QStringList { "2230", "2231", "2232", "2233" }));
}

TEST_F(PocketBookkeepingTest, PocketChoiceByBank)
{
    struct Case
    {
        const char *bank;
        // Index 0 stands for pocket 1, so the entry for a pocket is found at its number minus one.
        std::array<bool, 4> marked;
        int pocket;
    };
    // The code is compared as a number with blanks ignored, so 24, 024 and 0024 are one bank. That
    // bank gets pocket 1, then 4. Another bank gets the first free one of 2, 3 and 4, whatever the
    // state of pocket 1, and text that is no number is sorted like another bank.
    const Case cases[] = {
        { "024", { false, false, false, false }, 1 },
        { "24", { false, false, false, false }, 1 },
        { " 024 ", { false, false, false, false }, 1 },
        { "0024", { false, false, false, false }, 1 },
        { "024", { true, false, false, false }, 4 },
        // Own-bank cheques never go to the other banks' pockets, nor into a
        // full pocket 4: with pockets 1 and 4 full they go back.
        { "024", { true, false, false, true }, NoPocket },
        { "024", { true, true, true, true }, NoPocket },
        { "024", { false, true, true, true }, 1 },
        { "040", { false, false, false, false }, 2 },
        { "040", { true, false, false, false }, 2 },
        { "040", { true, true, false, false }, 3 },
        { "040", { false, true, true, false }, 4 },
        { "040", { false, true, true, true }, NoPocket },
        { "abc", { false, false, false, false }, 2 },
    };
    for (const Case &c : cases) {
        // Marks stay in the table from case to case, so all four pockets are set anew.
        for (int bin = 1; bin <= 4; ++bin)
            setBin(bin, 0, c.marked[bin - 1]);
        EXPECT_EQ(SortBinArrangement(QString::fromLatin1(c.bank)), c.pocket) << c.bank;
    }
}

TEST_F(PocketBookkeepingTest, FailedPocketQueriesCountAsFull)
{
    // With the table gone the pocket queries themselves fail, which is a different path from a row
    // that is missing.
    breakTable();
    LogRecorder log;
    EXPECT_TRUE(isBinFull(1));
    EXPECT_EQ(SortBinArrangement(QStringLiteral("024")), NoPocket);
    EXPECT_EQ(SortBinArrangement(QStringLiteral("040")), NoPocket);

    GetBinStatus();
    EXPECT_TRUE(pocketState().blnAllBinFull);
    EXPECT_EQ(KioskStatus::instance().deviceStatus(), (std::array<int, 7> { 0, 1, 1, 1, 1, 0, 0 }));
    RefreshBinInfo();
    EXPECT_TRUE(pocketState().blnAllBinFull);
    int count = -1;
    EXPECT_TRUE(RetractBinInfo(count));
    EXPECT_TRUE(pocketState().blnRetBinFull);
    EXPECT_EQ(KioskStatus::instance().deviceStatus()[6], 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Procedure: GetBinStatus")));
    EXPECT_TRUE(log.contains(QStringLiteral("Procedure: RetractBinInfo")));
}

TEST_F(PocketBookkeepingTest, MissingPocketRowCountsAsFull)
{
    // The queries succeed here but find nothing for the retract bin and pocket 3; no row must not
    // be taken for a count of 0.
    ASSERT_TRUE(db().execute(QStringLiteral("DELETE FROM CHQBIN WHERE BIN_NO IN (0, 3)")));
    EXPECT_TRUE(isBinFull(3));
    GetBinStatus();
    EXPECT_EQ(KioskStatus::instance().deviceStatus()[3], 1);
    int count = 0;
    EXPECT_TRUE(RetractBinInfo(count));
}

TEST_F(PocketBookkeepingTest, FullStateIsLoggedPerPocket)
{
    setBin(2, 0, true);
    LogRecorder log;
    EXPECT_TRUE(isBinFull(2));
    EXPECT_FALSE(isBinFull(1));
    EXPECT_TRUE(log.contains(QStringLiteral("Bin#2 is full (software).")));
    EXPECT_TRUE(log.contains(QStringLiteral("Bin#1 is NOT full (software).")));
}

TEST_F(PocketBookkeepingTest, RetractBinLimit)
{
    int count = 0;
    setBin(0, 50);
    EXPECT_FALSE(RetractBinInfo(count));
    EXPECT_EQ(count, 50);
    EXPECT_EQ(KioskStatus::instance().deviceStatus()[6], 0);
    // The count goes from 50, which is the limit and still allowed, to 51. The bin is then marked
    // in its row and in slot 6, but no code goes to EVENT_LOG.
    AddToRetractBin(1);
    EXPECT_TRUE(RetractBinInfo(count));
    EXPECT_EQ(count, 51);
    EXPECT_EQ(KioskStatus::instance().deviceStatus()[6], 1);
    EXPECT_TRUE(binMarked(0));
    EXPECT_TRUE(reported().isEmpty());
}

TEST_F(PocketBookkeepingTest, RefreshSkipsMarkedPocketsAndMarksOverfullOnes)
{
    setBin(1, 600);
    setBin(2, 400, true);
    setBin(3, 200);
    setBin(4, 100);
    // Pocket 1 is over 500 and gets marked and reported. Pocket 2 would have the highest usable
    // count but is already marked, so it is passed over without a report, and pocket 3 wins with
    // 200.
    RefreshBinInfo();
    EXPECT_FALSE(pocketState().blnAllBinFull);
    EXPECT_EQ(pocketState().CurrentBin, 3);
    EXPECT_EQ(pocketState().CurrentBinCount, 200);
    EXPECT_TRUE(binMarked(1));
    EXPECT_EQ(reported(), QStringList { QStringLiteral("2230") });
    // Unlike GetBinStatus, this leaves the status slots as they were, although pockets 1 and 2 are
    // full.
    EXPECT_EQ(KioskStatus::instance().deviceStatus(), (std::array<int, 7> {}));
}

TEST_F(PocketBookkeepingTest, CountingAndEmptying)
{
    KioskStatus::instance().pockets.CurrentBin = 2;
    // The counter in memory starts at 7 while the row of pocket 2 has nothing. Two cheques make 9
    // and 2, so both are incremented and neither is copied from the other.
    KioskStatus::instance().pockets.CurrentBinCount = 7;
    AddToCurrentBin();
    AddToCurrentBin();
    EXPECT_EQ(binCount(2), 2);
    EXPECT_EQ(pocketState().CurrentBinCount, 9);
    setBin(0, 5);
    setBin(3, 9, true);
    BinIsClear(QStringLiteral("3"));
    EXPECT_EQ(binCount(3), 0);
    EXPECT_FALSE(binMarked(3));
    EXPECT_EQ(binCount(2), 2);
    // Without a number the call empties the sorting pocket checked here but leaves the 5 items of
    // the retract bin counted.
    BinIsClear();
    EXPECT_EQ(binCount(2), 0);
    EXPECT_EQ(binCount(0), 5);
    LogRecorder log;
    BinIsClear(QStringLiteral("x"));
    EXPECT_TRUE(log.contains(QStringLiteral("Procedure: BinIsClear")));
}

} // namespace
