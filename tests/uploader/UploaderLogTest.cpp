/*
 * Checks how the upload log names its files, dates its lines, moves on from a full file and
 * carries on when it cannot write. The log is one shared instance, so before each test it is
 * pointed at a fresh temporary folder and reset, and a fake clock fixes the date and time that go
 * into names and lines. The tests then write through the free functions and compare the files'
 * bytes.
 */
#include "kiosk/foundation/ErrorEntry.h"
#include "platform/Clock.h"
#include "uploader/UploaderLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class UploaderLogFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        UploaderLog::instance().setProgramFolder(folder.path() + QLatin1Char('/'));
        UploaderLog::instance().reset();
        Clock::setInstance(&clock);
    }
    // The clock in use is a member of this fixture, so it is taken out before the fixture is
    // destroyed; otherwise a pointer to a dead object would stay behind.
    void TearDown() override { Clock::setInstance(nullptr); }

    // The date is fixed at 02032026, so a file written after the clock has passed midnight is not
    // reached through this.
    QString logFile(int sequence) const
    {
        return folder.path() + QStringLiteral("/Logs/Jox02032026_") + QString::number(sequence) + QStringLiteral(".Log");
    }
    QByteArray contents(int sequence) const
    {
        QFile file(logFile(sequence));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void makeFull(int sequence) const
    {
        QDir().mkpath(folder.path() + QStringLiteral("/Logs"));
        QFile file(logFile(sequence));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte over the rotation size makes the file count as full for the next line written.
        file.write(QByteArray(UploaderLog::RotationSize + 1, 'x'));
    }

    QTemporaryDir folder;
    FakeClock clock { QDateTime(QDate(2026, 3, 2), QTime(14, 5, 9)) };
};

} // namespace

TEST_F(UploaderLogFile, MakesTheLogsFolderAndWritesDatedLines)
{
    WriteUploadLog(QStringLiteral("Starting up Jox Uploader.. OK"));
    EXPECT_EQ(contents(0), QByteArray("02/03/2026 14:05:09 - Starting up Jox Uploader.. OK\r\n"));
    EXPECT_EQ(UploaderLog::instance().currentFileName(), logFile(0));
}

TEST_F(UploaderLogFile, AFullFileTakesThisLineAndTheNextGoesToTheNextNumber)
{
    makeFull(0);
    WriteUploadLog(QStringLiteral("last line of file 0"));
    WriteUploadLog(QStringLiteral("first line of file 1"));
    EXPECT_TRUE(contents(0).endsWith("last line of file 0\r\n"));
    EXPECT_EQ(contents(1), QByteArray("02/03/2026 14:05:09 - first line of file 1\r\n"));
    EXPECT_EQ(UploaderLog::instance().sequence(), 1);
}

TEST_F(UploaderLogFile, NumberingStartsAgainAfterOneHundredAndKeepsItsNumberOverMidnight)
{
    for (int sequence = 0; sequence <= UploaderLog::LastSequence; ++sequence) {
        makeFull(sequence);
        WriteUploadLog(QStringLiteral("line"));
    }
    // The number moves on within the write that meets the full file, so the line into the last
    // file has already brought it back to 0.
    EXPECT_EQ(UploaderLog::instance().sequence(), 0);

    WriteUploadLog(QStringLiteral("to file 1")); // file 0 is full: this line still goes there
    EXPECT_EQ(UploaderLog::instance().sequence(), 1);
    // File 1 was filled in the loop too, but under the old date. The new date gives a new file,
    // and the number stays 1 instead of going back to 0.
    clock.advanceSecs(24 * 3600);
    WriteUploadLog(QStringLiteral("next day"));
    EXPECT_EQ(UploaderLog::instance().currentFileName(),
              folder.path() + QStringLiteral("/Logs/Jox03032026_1.Log"));
}

TEST_F(UploaderLogFile, ALogThatCannotBeWrittenDoesNotStopTheCaller)
{
    QFile blocker(folder.path() + QStringLiteral("/Logs"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    WriteUploadLog(QStringLiteral("dropped"));
    writeUploadErrorEntry({ 5, QStringLiteral("zarnUpload"), QStringLiteral("denied") }, QStringLiteral("GETQUEUE"));
    // Both lines were dropped: nothing went into the file in the folder's
    // place, and nothing was written beside it.
    EXPECT_EQ(QFileInfo(folder.path() + QStringLiteral("/Logs")).size(), 0);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({ QStringLiteral("Logs") }));
    EXPECT_EQ(UploaderLog::instance().currentFileName(), logFile(0));

    QFile::remove(folder.path() + QStringLiteral("/Logs"));
    // No reset is needed after the failed writes: this line makes the folder and starts file 0.
    WriteUploadLog(QStringLiteral("written again"));
    EXPECT_EQ(contents(0), QByteArray("02/03/2026 14:05:09 - written again\r\n"));
}

TEST_F(UploaderLogFile, ErrorEntryHasItsLinesInOrder)
{
    writeUploadErrorEntry({ 3, QStringLiteral("SQLite"), QStringLiteral("locked") }, QStringLiteral("UPDATEMSGQUEUE"),
                          QStringLiteral("UPDATE MSGQUEUE SET ..."));
    // Extra text takes the dated line and pushes Error Number to a line of its own; the empty SQL
    // text leaves out the SQL Statement line.
    writeUploadErrorEntry({ 53, QStringLiteral("zarnUpload"), QStringLiteral("File not found") },
                          QStringLiteral("OpenUploader"), QString(), QStringLiteral("Error Filename:/x/A.ZIP"));
    EXPECT_EQ(contents(0),
              QByteArray("02/03/2026 14:05:09 - Error Number: 3\r\nError Source: SQLite\r\nError Description: locked\r\n"
                         "SQL Statement: UPDATE MSGQUEUE SET ...\r\nProcedure: UPDATEMSGQUEUE\r\n"
                         "02/03/2026 14:05:09 - Error Filename:/x/A.ZIP\r\nError Number: 53\r\nError Source: zarnUpload\r\n"
                         "Error Description: File not found\r\nProcedure: OpenUploader\r\n"));
}
