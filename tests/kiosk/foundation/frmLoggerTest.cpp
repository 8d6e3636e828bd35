/*
 * These tests check how log lines are formatted, sent out as a signal and written to a file, and
 * how the old log is backed up. The logger is one shared object, so the fixture points it at a
 * temporary folder and a fixed clock, and restores its settings afterwards. A test stores its
 * settings first and then calls init, which loads them, makes the backup and opens the log. Later
 * calls add lines, which are checked in the signal or by reading the file back.
 */
#include "kiosk/foundation/frmLogger.h"
#include "platform/Clock.h"
#include "platform/RegistrySettings.h"
#include "tests/support/RecordingPrompter.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The clock stands at 22:41:07 on 13 December 2023 until a test moves it, so line stamps and
// backup names can be compared as literal text.
class frmLoggerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegistrySettings::setRoot(dir.filePath(QStringLiteral("config")));
        logger().setFolders(programFolder, logFolder);
        QDir().mkpath(logFolder);
        Clock::setInstance(&clock);
        // Settings live in the shared logger and would carry over into the next test, so they are
        // kept here and put back in TearDown.
        savedSettings = logger().settings();
    }
    void TearDown() override
    {
        logger().setSettings(savedSettings);
        // The clock is a member of this fixture, so it must be taken out before the fixture is
        // destroyed.
        Clock::setInstance(nullptr);
        logger().setFolders(QString(), QString());
    }

    static frmLogger &logger() { return frmLogger::instance(); }

    // Writes to the settings store only. The logger takes the values up at its next init, so this
    // has to be called before it.
    void storeFileLogging(const QString &fileName, const QString &overwrite = QStringLiteral("1"))
    {
        const QString section = frmLogger::StartUpSection;
        RegistrySettings::SaveSetting(frmLogger::AppName, section, QStringLiteral("log on file"), QStringLiteral("True"));
        RegistrySettings::SaveSetting(frmLogger::AppName, section, QStringLiteral("log nowhere"), QStringLiteral("False"));
        RegistrySettings::SaveSetting(frmLogger::AppName, section, QStringLiteral("overwrite file"), overwrite);
        RegistrySettings::SaveSetting(frmLogger::AppName, section, QStringLiteral("log file name"), fileName);
    }

    QString readFile(const QString &name)
    {
        // Opened without text mode, so the carriage returns stay in the content and the tests can
        // check for them.
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Must stay declared before the two folder names, which are built from its path. Both names
    // end with a slash because file names are appended to them directly.
    QTemporaryDir dir;
    const QString programFolder = dir.path() + QLatin1Char('/');
    const QString logFolder = dir.path() + QStringLiteral("/Logs/");
    FakeClock clock { QDateTime(QDate(2023, 12, 13), QTime(22, 41, 7)) };
    RecordingPrompter prompter;
    frmLogger::Settings savedSettings;
};

TEST_F(frmLoggerTest, LineFormatPerLevel)
{
    const QDateTime when(QDate(2023, 12, 13), QTime(22, 41, 7));
    // The date in a line is month first. A level above LevelError, here 3, is still marked as an
    // error.
    const std::pair<int, const char *> cases[] = {
        { frmLogger::LevelInfo, "- 12-13-2023 22:41:07 :Log starts here." },
        { frmLogger::LevelWarn, "W 12-13-2023 22:41:07 :Log starts here." },
        { frmLogger::LevelError, "E 12-13-2023 22:41:07 :Log starts here." },
        { 3, "E 12-13-2023 22:41:07 :Log starts here." },
    };
    for (const auto &[level, expected] : cases)
        EXPECT_EQ(frmLogger::LogLine(level, when, QStringLiteral("Log starts here.")), QString::fromLatin1(expected));
}

TEST_F(frmLoggerTest, BackupFileName)
{
    // Unlike the log lines, the name puts the day first: 5 January 2023 at 00:00 gives 0501230000.
    // Seconds are dropped, so 21:07:59 becomes 2107.
    EXPECT_EQ(frmLogger::backupFileName(QStringLiteral("/site/Logs/"), QDateTime(QDate(2023, 1, 5), QTime(0, 0))),
              QStringLiteral("/site/Logs/Ev0501230000.log"));
    EXPECT_EQ(frmLogger::backupFileName(QStringLiteral("L/"), QDateTime(QDate(2024, 11, 30), QTime(21, 7, 59))),
              QStringLiteral("L/Ev3011242107.log"));
}

TEST_F(frmLoggerTest, WithoutStoredSettingsNoFileIsWrittenButLinesStillReachTheWindow)
{
    logger().init();
    // The spy is created after init, so lines logged while starting are not counted and exactly
    // one is expected.
    QSignalSpy lines(&logger(), &frmLogger::NotifyEvent);
    logger().Warn(QStringLiteral("careful"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.at(0).at(0).toString(), QStringLiteral("W 12-13-2023 22:41:07 :careful"));
    EXPECT_FALSE(QFile::exists(programFolder + QStringLiteral("events.log")));
    EXPECT_TRUE(QDir(logFolder).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(prompter.boxes.isEmpty());
}

TEST_F(frmLoggerTest, FileLoggingWritesCrLfLinesAndBacksUpAtInit)
{
    const QString logFile = dir.filePath(QStringLiteral("events.log"));
    storeFileLogging(logFile);
    logger().init();
    // A line break inside the message is kept as it is, and one more is added at the end.
    logger().Error(QStringLiteral("one\r\ntwo"));
    EXPECT_TRUE(readFile(logFile).endsWith(QStringLiteral("E 12-13-2023 22:41:07 :one\r\ntwo\r\n")));

    // One minute later the backup gets the name with 2242, from the time of the second init and
    // not from the time of the lines inside it.
    clock.advanceSecs(60);
    logger().init(); // backs up the old log, then empties it
    const QString backup = logFolder + QStringLiteral("Ev1312232242.log");
    EXPECT_TRUE(readFile(backup).contains(QStringLiteral(":one\r\ntwo\r\n")));
    EXPECT_FALSE(readFile(logFile).contains(QStringLiteral(":one")));
    EXPECT_TRUE(readFile(logFile).contains(QStringLiteral("- 12-13-2023 22:42:07 :Log starts here.\r\n")));

    logger().DeviceClose();
    EXPECT_TRUE(readFile(logFile).endsWith(QStringLiteral(":Log ends here.\r\n")));
}

TEST_F(frmLoggerTest, AppendModeKeepsTheOldLines)
{
    const QString logFile = dir.filePath(QStringLiteral("append.log"));
    // With overwriting stored as 0, the second init keeps what the first run wrote.
    storeFileLogging(logFile, QStringLiteral("0"));
    logger().init();
    logger().Info(QStringLiteral("first run"));
    logger().init();
    EXPECT_TRUE(readFile(logFile).contains(QStringLiteral(":first run\r\n")));
}

TEST_F(frmLoggerTest, EveryLineIsInTheFileAtOnceAndANewFileNameTakesTheNextLines)
{
    const QString first = dir.filePath(QStringLiteral("first.log"));
    storeFileLogging(first, QStringLiteral("0"));
    logger().init();
    logger().Info(QStringLiteral("one"));
    // The file is read while the logger still has it in use, so a line left waiting in a buffer
    // would be missing here.
    EXPECT_TRUE(readFile(first).endsWith(QStringLiteral(":one\r\n")));
    logger().DeviceClose();
    // Closing does not end logging for good: a later line is still added to the same file.
    logger().Info(QStringLiteral("after the close"));
    EXPECT_TRUE(readFile(first).endsWith(QStringLiteral(":after the close\r\n")));

    frmLogger::Settings moved = logger().settings();
    moved.logFileName = dir.filePath(QStringLiteral("second.log"));
    // The new file name takes effect without another init, and the old file gets no further lines.
    logger().setSettings(moved);
    logger().Info(QStringLiteral("two"));
    EXPECT_TRUE(readFile(moved.logFileName).endsWith(QStringLiteral(":two\r\n")));
    EXPECT_FALSE(readFile(first).contains(QStringLiteral(":two")));
}

TEST_F(frmLoggerTest, UnreadableSettingsShowTheMessageAndUseDefaults)
{
    storeFileLogging(dir.filePath(QStringLiteral("x.log")));
    // This overwrites one good value with text that is not a truth value. A single bad entry
    // discards the others as well: the stored x.log gives way to events.log in the program folder.
    RegistrySettings::SaveSetting(frmLogger::AppName, frmLogger::StartUpSection, QStringLiteral("log on file"),
                                  QStringLiteral("perhaps"));
    logger().init();
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.at(0).text, QStringLiteral("Cannot load settings: using defaults"));
    EXPECT_FALSE(logger().settings().logOnFile);
    EXPECT_EQ(logger().settings().logFileName, programFolder + QStringLiteral("events.log"));
}

TEST_F(frmLoggerTest, UnwritableLogFileSwitchesFileLoggingOff)
{
    // The folders do not exist, so the file cannot be opened.
    storeFileLogging(dir.filePath(QStringLiteral("no/such/folder/x.log")));
    logger().init();
    EXPECT_FALSE(logger().settings().logOnFile);
    // File logging is switched off in memory only. The stored choice stays True.
    EXPECT_EQ(RegistrySettings::GetSetting(frmLogger::AppName, frmLogger::StartUpSection, QStringLiteral("log on file")),
              QStringLiteral("True"));
}

TEST_F(frmLoggerTest, TwoBackupsInOneMinuteKeepTheLaterOne)
{
    const QString logFile = dir.filePath(QStringLiteral("events.log"));
    storeFileLogging(logFile, QStringLiteral("0"));
    logger().init();
    logger().Info(QStringLiteral("before"));
    // Both backups fall into 22:41 and therefore get the same file name. The second must replace
    // the first, or the line logged between them would be missing from the backup.
    logger().BackupEventLog(clock.now());
    logger().Info(QStringLiteral("after"));
    logger().BackupEventLog(clock.now());
    const QString backup = logFolder + QStringLiteral("Ev1312232241.log");
    EXPECT_TRUE(readFile(backup).contains(QStringLiteral(":after")));
}

TEST_F(frmLoggerTest, ALogFileNotStoredFollowsTheProgramFolder)
{
    const QString section = frmLogger::StartUpSection;
    // The settings are stored one by one here because the helper would also store a file name, and
    // this case needs it absent.
    RegistrySettings::SaveSetting(frmLogger::AppName, section, QStringLiteral("log on file"), QStringLiteral("True"));
    RegistrySettings::SaveSetting(frmLogger::AppName, section, QStringLiteral("log nowhere"), QStringLiteral("False"));
    logger().init();
    const QString movedFolder = dir.filePath(QStringLiteral("moved")) + QLatin1Char('/');
    QDir().mkpath(movedFolder);
    // With no stored name, the log file is derived from the program folder, so changing the folder
    // moves the following lines to the new place.
    logger().setFolders(movedFolder, logFolder);
    logger().Info(QStringLiteral("after the move"));
    EXPECT_TRUE(readFile(movedFolder + QStringLiteral("events.log")).contains(QStringLiteral(":after the move")));
    EXPECT_FALSE(readFile(programFolder + QStringLiteral("events.log")).contains(QStringLiteral("after the move")));

    // A stored file stays where it is.
    const QString stored = dir.filePath(QStringLiteral("stored.log"));
    storeFileLogging(stored);
    logger().init();
    logger().setFolders(programFolder, logFolder);
    logger().Info(QStringLiteral("stays"));
    EXPECT_EQ(logger().settings().logFileName, stored);
    EXPECT_TRUE(readFile(stored).contains(QStringLiteral(":stays")));
}

} // namespace
