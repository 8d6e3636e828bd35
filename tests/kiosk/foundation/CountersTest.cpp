/*
 * Checks how the kiosk's running numbers move: transaction numbers by business date, head ids,
 * references, sequence numbers within a range, and the ATSN. The tests work on a temporary site
 * and compare what a counter function returns with what KEYSEQ then holds, since some numbers live
 * in KioskStatus and reach the table in blocks or not at all. InitSeqNo has to come before
 * GetSeqNo, as it sets the range and the next number. A refused number is an empty optional.
 */
#include "kiosk/foundation/Counters.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "tests/support/TempSite.h"

#include <gtest/gtest.h>

namespace {

class CountersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.isValid()) << site.error().toStdString();
        ASSERT_TRUE(site.start());
    }
    // A failed statement is reported but ends only this helper; the calling test goes on.
    void run(const QString &sql, const QVariantList &params = {})
    {
        ASSERT_TRUE(gSettings.DBConn->execute(sql, params));
    }
    qint64 stored(const QString &key)
    {
        return gSettings.DBConn->query(QStringLiteral("SELECT NEXT_SEQ FROM KEYSEQ WHERE SEQ_KEY = ?"), { key })
            .field(0)
            .toLongLong();
    }
    // A head of the business date that has used the transaction number.
    void recordHead(int headId, const QString &bussDate, int transNo)
    {
        run(QStringLiteral("INSERT INTO TRANS_HEAD (MACH_ID, HEAD_ID, DT, BUSS_DATE, TRANS_NO) VALUES (?, ?, ?, ?, ?)"),
            { SP.strMachID, headId, bussDate, bussDate, transNo });
    }

    TempSite site;
};

TEST_F(CountersTest, TransNoRestartsAtOneForEachBusinessDate)
{
    const QString day = QStringLiteral("2026-03-05");
    // The leftover 57 must not carry into a date without heads: New gives 1, and the row then
    // holds the following number, 2.
    run(QStringLiteral("UPDATE KEYSEQ SET NEXT_SEQ = 57 WHERE SEQ_KEY = 'TRANS_NO'"));
    EXPECT_EQ(GetTransNo(day, CounterStep::New), 1);
    EXPECT_EQ(stored(QStringLiteral("TRANS_NO")), 2);
    recordHead(1, day, 1);
    EXPECT_EQ(GetTransNo(day, CounterStep::New), 2);
    EXPECT_EQ(stored(QStringLiteral("TRANS_NO")), 3);
    recordHead(2, day, 2);

    // Current gives 0 here and not the last number taken, 2, and leaves the row at 3.
    EXPECT_EQ(GetTransNo(day, CounterStep::Current), 0);
    EXPECT_EQ(stored(QStringLiteral("TRANS_NO")), 3);

    EXPECT_EQ(GetTransNo(QStringLiteral("2026-03-06"), CounterStep::New), 1);
    EXPECT_EQ(stored(QStringLiteral("TRANS_NO")), 2);
}

TEST_F(CountersTest, NumberTakenWithoutAHeadRowIsNotGivenAgain)
{
    const QString day = QStringLiteral("2026-03-05");
    EXPECT_EQ(GetTransNo(day, CounterStep::New), 1);
    // The program stopped before the head row got its number.
    EXPECT_EQ(GetTransNo(day, CounterStep::New), 2);
}

TEST_F(CountersTest, NeverBelowANumberTheDateHasUsed)
{
    const QString day = QStringLiteral("2026-03-05");
    recordHead(1, day, 1);
    recordHead(2, day, 2);
    recordHead(3, day, 3);
    // The stored number belongs to a later business date.
    EXPECT_EQ(GetTransNo(QStringLiteral("2026-03-06"), CounterStep::New), 1);
    // The row now stands at 2 for 6 March, so the heads decide: the highest number used on 5 March
    // is 3, which makes 4.
    EXPECT_EQ(GetTransNo(day, CounterStep::New), 4);
    // A database without the TRANS_NO row.
    run(QStringLiteral("DELETE FROM KEYSEQ WHERE SEQ_KEY LIKE 'TRANS_NO%'"));
    // 4 was given just above, but no head carries it and its trace went with the row, so it comes
    // again. The missing row is created anew, holding 5.
    EXPECT_EQ(GetTransNo(day, CounterStep::New), 4);
    EXPECT_EQ(stored(QStringLiteral("TRANS_NO")), 5);
}

TEST_F(CountersTest, TransNoThatCannotBeReadIsRefused)
{
    run(QStringLiteral("DROP TABLE KEYSEQ"));
    EXPECT_EQ(GetTransNo(QStringLiteral("2026-03-05"), CounterStep::New), std::nullopt);
    EXPECT_EQ(GetTransNo(QStringLiteral("not a date"), CounterStep::New), std::nullopt);
}

TEST_F(CountersTest, HeadIdFollowsTheHighestOfTheDate)
{
    EXPECT_EQ(GetNextHeadId(SP.strMachID, QStringLiteral("2026-03-05")), 1);
    for (int id = 1; id <= 7; ++id)
        recordHead(id, QStringLiteral("2026-03-05"), 0);
    EXPECT_EQ(GetNextHeadId(SP.strMachID, QStringLiteral("2026-03-05")), 8);
    EXPECT_EQ(GetNextHeadId(QStringLiteral("99"), QStringLiteral("2026-03-05")), 1);
    run(QStringLiteral("DROP TABLE TRANS_HEAD"));
    // A missing table is told apart from an empty one, which gave 1 above.
    EXPECT_EQ(GetNextHeadId(SP.strMachID, QStringLiteral("2026-03-05")), std::nullopt);
}

TEST_F(CountersTest, TransRefJoinsDateMachineAndSixDigits)
{
    // The blanks around the machine id are trimmed and 12 is padded to six digits: 20260305, 07,
    // 000012.
    EXPECT_EQ(MakeTransRef(QStringLiteral(" 07 "), QDate(2026, 3, 5), 12), QStringLiteral("2026030507000012"));
}

TEST_F(CountersTest, InitSeqNoJumpsPastTheStoredNumber)
{
    struct Case { qint64 stored; qint32 seed; bool ok; qint32 next; };
    // The start is the stored number plus 900, so 20000 gives 20900. Past the end it wraps: 99500
    // gives 100400 and then 10400. A stored 0 falls back to the seed, 10010 + 900 = 10910. A seed
    // off the step of ten or a stored number above the range is refused.
    const Case cases[] = {
        { 99500, 10010, true, 10400 },
        { 20000, 10010, true, 20900 },
        { 0, 10010, true, 10910 },
        { 20000, 10015, false, 0 },
        { 200000, 10010, false, 0 },
    };
    for (const Case &c : cases) {
        // Cleared for each case, so that a refused one can be seen to leave both counters at 0.
        KioskStatus::instance().counters = CounterState {};
        run(QStringLiteral("UPDATE KEYSEQ SET NEXT_SEQ = ? WHERE SEQ_KEY = 'SEQ_NO'"), { c.stored });
        EXPECT_EQ(InitSeqNo(QStringLiteral("00"), 10000, 100000, c.seed), c.ok) << c.stored;
        EXPECT_EQ(KioskStatus::instance().counters.nextSeq, c.next) << c.stored;
        EXPECT_EQ(KioskStatus::instance().counters.currSeq, c.next) << c.stored;
    }
    EXPECT_FALSE(InitSeqNo(QStringLiteral("00"), 10005, 100000, 10010));
}

TEST_F(CountersTest, SeqNoStepsByTenAndWraps)
{
    ASSERT_TRUE(InitSeqNo(QStringLiteral("05"), 10000, 100000, 10010));
    // New hands out nextSeq and then moves it on by ten. 100000 still belongs to the range, and
    // the number after it is the lower end, 10000.
    KioskStatus::instance().counters.nextSeq = 99990;
    QString prefix;
    EXPECT_EQ(GetSeqNo(&prefix, CounterStep::New), 99990);
    EXPECT_EQ(prefix, QStringLiteral("05"));
    EXPECT_EQ(GetSeqNo(&prefix, CounterStep::New), 100000);
    EXPECT_EQ(GetSeqNo(&prefix, CounterStep::Current), 100000);
    EXPECT_EQ(GetSeqNo(&prefix, CounterStep::New), 10000);
}

TEST_F(CountersTest, SeqNoIsReservedInBlocksAndARestartStartsPastEveryNumberGiven)
{
    ASSERT_TRUE(InitSeqNo(QStringLiteral("00"), 10000, 100000, 10010));
    KioskStatus::instance().counters.nextSeq = 99900;
    QString prefix;
    QList<qint32> given;
    QList<qint64> stores;
    // One draw more than a block forces a second reservation. From 99900 the block takes 11
    // numbers up to 100000 and 19 more from 10000, ending at 10180. The row then holds 10190, and
    // the next draw moves it by 300 to 10490.
    for (int i = 0; i < SeqNoBlock + 1; ++i) {
        given << *GetSeqNo(&prefix, CounterStep::New);
        if (stores.isEmpty() || stores.last() != stored(QStringLiteral("SEQ_NO")))
            stores << stored(QStringLiteral("SEQ_NO"));
    }
    // One store for the block, the next when the block is used up; the
    // first reservation wraps past the range's end.
    ASSERT_EQ(stores.size(), 2);
    EXPECT_EQ(given.at(SeqNoBlock - 1), 10180);
    EXPECT_EQ(stores.at(0), 10190);
    EXPECT_EQ(stores.at(1), 10490);

    // After a restart the numbers go on past every number given before.
    ASSERT_TRUE(InitSeqNo(QStringLiteral("00"), 10000, 100000, 10010));
    const qint32 first = *GetSeqNo(&prefix, CounterStep::New);
    // The stored 10490 plus the jump of 900; the rest of the second block is skipped.
    EXPECT_EQ(first, 11390);
    EXPECT_FALSE(given.contains(first));
}

TEST_F(CountersTest, SeqNoIsRefusedWithoutARangeOrWhenItCannotBeStored)
{
    QString prefix;
    EXPECT_EQ(GetSeqNo(&prefix, CounterStep::New), std::nullopt);
    ASSERT_TRUE(InitSeqNo(QStringLiteral("00"), 10000, 100000, 10010));
    const qint32 next = KioskStatus::instance().counters.nextSeq;
    // With the row gone the reservation cannot be written, and a number given all the same could
    // come again after a restart. Unlike TRANS_NO, this row is not created anew.
    run(QStringLiteral("DELETE FROM KEYSEQ WHERE SEQ_KEY = 'SEQ_NO'"));
    EXPECT_EQ(GetSeqNo(&prefix, CounterStep::New), std::nullopt);
    EXPECT_EQ(KioskStatus::instance().counters.nextSeq, next) << "a refused number is not used up";
}

TEST_F(CountersTest, AtsnOnlineWrapsAndOfflineCountsDownStored)
{
    KioskStatus::instance().flags.HostOnline = true;
    SetATSN(999);
    EXPECT_EQ(GetATSN(CounterStep::New), 1);
    EXPECT_EQ(GetATSN(CounterStep::Current), 1);
    EXPECT_EQ(GetATSN(CounterStep::New), 2);
    EXPECT_EQ(stored(QStringLiteral("ATSN")), 0) << "online numbers are not stored";

    KioskStatus::instance().flags.HostOnline = false;
    SetOfflineModeKey();
    EXPECT_EQ(KioskStatus::instance().counters.atsn, 0);
    EXPECT_EQ(KioskStatus::instance().counters.seqPrefix, QStringLiteral("00"));
    EXPECT_EQ(KioskStatus::instance().counters.nextSeq, 10910);
    // Offline the returned value stays 0 while the real count runs downwards in the table.
    for (int expected : { -1, -2, -3 }) {
        EXPECT_EQ(GetATSN(CounterStep::New), 0);
        EXPECT_EQ(stored(QStringLiteral("ATSN")), expected);
    }
    SetATSN(-1000);
    EXPECT_EQ(GetATSN(CounterStep::New), 0);
    EXPECT_EQ(stored(QStringLiteral("ATSN")), 0) << "after -1000 the offline counter starts again";
}

} // namespace
