/*
 * Exercises the daily journal against a temporary folder and a fake clock that stands at 5 March
 * 2026, 09:15. Tests lay out part files beforehand, call OpenJournal and WriteJournal, then read
 * the files back to see which part took the line. The part to use comes from the files found on
 * disk and the date from the clock, so both have to be in place before the journal is opened. The
 * open journal, gSettings.LogPath and the clock are shared by the whole process, which is why the
 * fixture undoes them after a test.
 */
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class JournalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Clock::setInstance(&clock);
        // The slash has to be part of the setting, because pathOf() joins folder and file name by
        // plain concatenation.
        gSettings.LogPath = dir.path() + QLatin1Char('/');
    }
    void TearDown() override
    {
        // The journal is closed while its folder still exists; dir is removed only when the
        // fixture is destroyed, after TearDown. The clock pointer is cleared here for the same
        // reason, as clock dies with the fixture too.
        CloseJournal();
        gSettings.LogPath.clear();
        Clock::setInstance(nullptr);
    }

    QString pathOf(const QString &name) const { return gSettings.LogPath + name; }
    void makeFile(const QString &name, qint64 size = 0)
    {
        // WriteOnly empties a file that is already there, so the size asked for is the final size.
        // A failed ASSERT leaves only this helper, and the test itself runs on.
        QFile file(pathOf(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
    }
    QByteArray contents(const QString &name) const
    {
        QFile file(pathOf(name));
        // A file that can't be opened reads as empty, so a comparison with an empty result would
        // not prove that the file exists.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    FakeClock clock { QDateTime(QDate(2026, 3, 5), QTime(9, 15)) };
};

TEST_F(JournalTest, NamesCarryTheDayAndATwoDigitPart)
{
    // The date is written as day, month and two-digit year: 5 March 2026, part 1, gives 05 03 26
    // 01. Two digits are the least width, not a limit, so part 100 takes three.
    EXPECT_EQ(JournalFileName(QDate(2026, 3, 5), 1), QStringLiteral("Jn05032601.log"));
    EXPECT_EQ(JournalFileName(QDate(2026, 12, 31), 12), QStringLiteral("Jn31122612.log"));
    EXPECT_EQ(JournalFileName(QDate(2026, 3, 5), 100), QStringLiteral("Jn050326100.log"));
}

TEST_F(JournalTest, LastPartIsTheEndOfTheUnbrokenRun)
{
    const QDate day(2026, 3, 5);
    EXPECT_EQ(FindLastJournalSeq(day, gSettings.LogPath), QString());
    makeFile(QStringLiteral("Jn05032602.log"));
    EXPECT_EQ(FindLastJournalSeq(day, gSettings.LogPath), QString()) << "part 01 is missing";
    makeFile(QStringLiteral("Jn05032601.log"));
    makeFile(QStringLiteral("Jn05032604.log"));
    // Parts 01, 02 and 04 exist now. Counting up from 01 stops at the first hole, so 02 is the
    // last part and 03 the next name, although 04 is there.
    EXPECT_EQ(FindLastJournalSeq(day, gSettings.LogPath), QStringLiteral("02"));
    EXPECT_EQ(GetNextJournalName(), QStringLiteral("Jn05032603.log"));
}

TEST_F(JournalTest, OpenCreatesPartOneAndLinesEndWithCrLf)
{
    ASSERT_TRUE(OpenJournal());
    WriteJournal(QStringLiteral("TRANSACTION START"));
    // CR LF is added even to text that ends with one, which leaves a blank line after HEADING. The
    // file is read while the journal is still open, so a line must have reached it when
    // WriteJournal returns.
    WriteJournal(QStringLiteral("\r\nHEADING\r\n"));
    EXPECT_EQ(contents(QStringLiteral("Jn05032601.log")), QByteArray("TRANSACTION START\r\n\r\nHEADING\r\n\r\n"));
}

TEST_F(JournalTest, OpenExtendsTheDaysLastPart)
{
    makeFile(QStringLiteral("Jn05032601.log"), 3);
    // Part 03 lies behind a gap and is not part of the run, so the text goes after the three bytes
    // of part 01.
    makeFile(QStringLiteral("Jn05032603.log"));
    ASSERT_TRUE(OpenJournal());
    WriteJournal(QStringLiteral("more"));
    EXPECT_EQ(contents(QStringLiteral("Jn05032601.log")), QByteArray("xxxmore\r\n"));
    EXPECT_EQ(GetNextJournalName(), QStringLiteral("Jn05032602.log"));
}

TEST_F(JournalTest, RollsOnlyAfterTheLineThatPassesTheLimit)
{
    // Exactly at the limit after a line: no roll.
    makeFile(QStringLiteral("Jn05032601.log"), JournalPartLimit - 6);
    ASSERT_TRUE(OpenJournal());
    // Four characters and CR LF make 6 bytes, which bring the file from JournalPartLimit - 6 to
    // the limit exactly.
    WriteJournal(QStringLiteral("abcd"));
    EXPECT_EQ(QFileInfo(pathOf(QStringLiteral("Jn05032601.log"))).size(), JournalPartLimit);
    EXPECT_TRUE(CurrentJournalPath().endsWith(QStringLiteral("Jn05032601.log")));

    // The line that takes it over stays in part 01; the next goes to part 02.
    const QString longLine(1100, QLatin1Char('L'));
    WriteJournal(longLine);
    EXPECT_TRUE(contents(QStringLiteral("Jn05032601.log")).endsWith(longLine.toUtf8() + "\r\n"));
    // The roll is done by the end of the write that passed the limit; the current path has changed
    // before another line comes.
    EXPECT_TRUE(CurrentJournalPath().endsWith(QStringLiteral("Jn05032602.log")));
    WriteJournal(QStringLiteral("next"));
    EXPECT_EQ(contents(QStringLiteral("Jn05032602.log")), QByteArray("next\r\n"));
}

TEST_F(JournalTest, RollFillsTheFirstGapAfterTheRun)
{
    makeFile(QStringLiteral("Jn05032601.log"), JournalPartLimit);
    makeFile(QStringLiteral("Jn05032603.log"), 5);
    ASSERT_TRUE(OpenJournal());
    // Part 01 is full to the limit, so these 6 bytes take it over and cause the roll. The free
    // name 02 is used, and the 5 bytes of part 03 must stay untouched.
    WriteJournal(QStringLiteral("over"));
    WriteJournal(QStringLiteral("into two"));
    EXPECT_EQ(contents(QStringLiteral("Jn05032602.log")), QByteArray("into two\r\n"));
    EXPECT_EQ(QFileInfo(pathOf(QStringLiteral("Jn05032603.log"))).size(), 5);
}

TEST_F(JournalTest, RollAfterMidnightStartsTheNewDay)
{
    makeFile(QStringLiteral("Jn05032601.log"), JournalPartLimit);
    ASSERT_TRUE(OpenJournal());
    // The journal was opened on the fifth. The full part 01 forces a roll after the next line, and
    // the new name takes its date from the clock at that moment, so numbering starts at 01 for the
    // sixth.
    clock.set(QDateTime(QDate(2026, 3, 6), QTime(0, 0, 30)));
    WriteJournal(QStringLiteral("last of the fifth"));
    WriteJournal(QStringLiteral("first of the sixth"));
    EXPECT_EQ(contents(QStringLiteral("Jn06032601.log")), QByteArray("first of the sixth\r\n"));
}

TEST_F(JournalTest, MissingFolderFailsAndALineWithoutJournalIsReportedNotThrown)
{
    gSettings.LogPath = dir.path() + QStringLiteral("/NoSuchFolder/");
    EXPECT_FALSE(OpenJournal());
    // The spy starts after the failed OpenJournal, so the entry it catches comes from the write
    // alone.
    QSignalSpy lines(&frmLogger::instance(), &frmLogger::NotifyEvent);
    WriteJournal(QStringLiteral("lost"));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().at(0).toString().contains(QStringLiteral("Procedure: WriteJournal")));
}

TEST_F(JournalTest, WriteWithoutAnOpenJournalOpensTodays)
{
    // OpenJournal is deliberately not called here: the write has to open the part for the clock's
    // date by itself.
    WriteJournal(QStringLiteral("first"));
    EXPECT_EQ(contents(QStringLiteral("Jn05032601.log")), QByteArray("first\r\n"));
}

} // namespace
