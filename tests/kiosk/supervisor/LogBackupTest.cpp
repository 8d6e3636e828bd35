/*
 * Runs the log backup, function O09 of the report viewer, from the keyed date to the zip on the
 * medium. SetUp fills the log folder with logs of 15 January 2005 and others, backUp() keys a date
 * and presses ENTER, and the tests then compare message boxes, journal, medium and log folder.
 * zipEntries() reads the zip back, so that contents can be checked as well as names. The refusal
 * tests point the log path elsewhere, and TearDown puts it back.
 */
#include "MediumFixture.h"

#include "kiosk/foundation/Journal.h"
#include "kiosk/reports/LogBackup.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>

#include <zip.h>

namespace {

// An archive that cannot be opened gives an empty map, so a missing zip shows up as a failed
// comparison of names. QMap sorts by character code, which fixes the order of the names the tests
// expect: upper case comes before lower case, so events.log is last.
QMap<QString, QByteArray> zipEntries(const QString &path)
{
    QMap<QString, QByteArray> entries;
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_index(archive, zip_uint64_t(i), 0, &st);
        QByteArray data(qsizetype(st.size), '\0');
        if (zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0)) {
            zip_fread(file, data.data(), st.size);
            zip_fclose(file);
        }
        entries.insert(QString::fromUtf8(st.name), data);
    }
    zip_close(archive);
    return entries;
}

// The log backup of function O09: the keyed day's logs zipped onto the medium.
class LogBackupTest : public MediumViewerTest
{
protected:
    void SetUp() override
    {
        MediumViewerTest::SetUp();
        m_logPath = gSettings.LogPath;
        // The example day's logs among others of the log folder.
        for (const char *name : { "Ev1501051030.log", "MivAgent15012005_0.Log", "Jox15012005_0.Log",
                 "Jn15010501.log", "JOX15012005_1.Log", "Ev1601051030.log" })
            writeFile(gSettings.LogPath + QString::fromLatin1(name), 40, name[0]);
        // Written now, the program log carries today's date, so it belongs to a keyed day only
        // after programLogChangedOn().
        writeFile(programLog(), 25, 'e');
    }
    void TearDown() override
    {
        // The temporary folders of the refusal tests are gone by now, so the path must stop
        // pointing into one before the base class tears down.
        gSettings.LogPath = m_logPath;
        MediumViewerTest::TearDown();
    }

    QString programLog() const { return gSettings.AppPath + QStringLiteral("events.log"); }
    // ReadWrite keeps the file's 25 bytes, and Qt needs the file open to set its time. A failed
    // ASSERT leaves only this helper, not the calling test.
    void programLogChangedOn(const QDate &day)
    {
        QFile file(programLog());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(day, QTime(12, 0)), QFileDevice::FileModificationTime));
    }

    // Every file below the log folder with its bytes, but today's journal,
    // which the backup's own journal line goes to.
    QMap<QString, QByteArray> logFolder() const
    {
        QMap<QString, QByteArray> files;
        // Folders are listed too, so one that the backup made or removed would change the map's
        // keys.
        QDirIterator it(gSettings.LogPath, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (QFileInfo(path).absoluteFilePath() != QFileInfo(CurrentJournalPath()).absoluteFilePath())
                files.insert(path, fileBytes(path));
        }
        return files;
    }

    // Gives null if the viewer does not open. The callers check the results right after it
    // returns, so the whole backup, message boxes included, has to run within the ENTER press.
    reportView *backUp(const QString &keyed)
    {
        reportView *viewer = openViewer(QStringLiteral("O09"));
        if (!viewer)
            return nullptr;
        type(viewer, keyed);
        press(viewer, QStringLiteral("ENTER"));
        return viewer;
    }

    QString m_logPath;
};

TEST_F(LogBackupTest, TheViewerAsksForTheDateOnly)
{
    reportView *viewer = openViewer(QStringLiteral("O09"));
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("O09 Backup Logs"));
    EXPECT_EQ(viewer->fraSearchDate->title(), QStringLiteral("Enter Date:"));
    EXPECT_TRUE(viewer->txtDate->isVisible());
    EXPECT_TRUE(viewer->fraKeyPad->isVisible());
    EXPECT_FALSE(viewer->fraPreview->isVisible());
    EXPECT_FALSE(viewer->cmdBackup->isVisible());
    EXPECT_FALSE(viewer->cmdPrint->isVisible());
    EXPECT_TRUE(viewer->cmdClose->isVisible());
    EXPECT_EQ(viewer->keypadTarget(), 1);
    EXPECT_EQ(viewer->lblInstruction->text(),
        QStringLiteral("Please enter a date.\r\nUse the keypad to enter DDMMYY date format.\r\n"));
    viewer->cmdClose->click();
    EXPECT_FALSE(mainMenu::current()->isVisible()) << "the maintenance window, not the menu, comes back";
}

// The zip's name is MIV, the machine ID and the digits as keyed: MIV, 0001 and 150105. The logs
// carry the day in two forms, 150105 in Ev1501051030.log and 15012005 in Jox15012005_0.Log, and
// both are found. Jn15010501.log and JOX15012005_1.Log stay out although the day is in their
// names.
TEST_F(LogBackupTest, TheDaysEventAgentAndUploaderLogsGoIntoOneZip)
{
    const QMap<QString, QByteArray> before = logFolder();
    insertMedium();
    programLogChangedOn(QDate(2005, 1, 15));
    reportView *viewer = backUp(QStringLiteral("150105"));
    ASSERT_TRUE(viewer);

    EXPECT_EQ(mediumFiles(), QStringList({ "MIV0001150105.zip" }));
    const QMap<QString, QByteArray> entries = zipEntries(onMedium(QStringLiteral("MIV0001150105.zip")));
    EXPECT_EQ(entries.keys(),
        QStringList({ "Ev1501051030.log", "Jox15012005_0.Log", "MivAgent15012005_0.Log", "events.log" }));
    EXPECT_EQ(entries.value(QStringLiteral("MivAgent15012005_0.Log")), QByteArray(40, 'M'));
    EXPECT_EQ(titles(), QStringList({ "Insert Floppy Disk", "Backup Complete" }));
    EXPECT_TRUE(journal().contains("MIV 0001 Backup Logs completed successfully.\r\n"));
    EXPECT_EQ(logFolder(), before) << "the log folder is only read";
    EXPECT_TRUE(viewer->fraButtons->isEnabled());
    EXPECT_TRUE(viewer->fraKeyPad->isEnabled());
    EXPECT_TRUE(viewer->txtDate->isVisible()) << "another day can be saved at once";
}

TEST_F(LogBackupTest, AnEmptyMachineIdLeavesTheLogFolderAlone)
{
    SP.strMachID.clear();
    const QMap<QString, QByteArray> before = logFolder();
    insertMedium();
    ASSERT_TRUE(backUp(QStringLiteral("150105")));
    EXPECT_EQ(logFolder(), before);
    EXPECT_EQ(mediumFiles(), QStringList({ "MIV150105.zip" }));
}

TEST_F(LogBackupTest, TheZipThatCannotBeCopiedIsJournaledAndGoes)
{
    // The zip's folder in a temporary folder of this test's own.
    QTemporaryDir temporary;
    const bool tempWasSet = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray savedTemp = qgetenv("TMPDIR");
    // Qt takes its temporary path from TMPDIR on Unix, so the backup's folder is made where the
    // test can look for it.
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    // No medium, and Cancel to the retry question.
    media.list.clear();
    reportView *viewer = backUp(QStringLiteral("150105"));
    // Put back before the first assertion, which could leave the test early; a variable that was
    // unset is unset again rather than left empty.
    if (tempWasSet)
        qputenv("TMPDIR", savedTemp);
    else
        qunsetenv("TMPDIR");
    ASSERT_TRUE(viewer);
    EXPECT_EQ(titles(), QStringList({ "Insert Floppy Disk", "Disk Drive Access Error", "Retry Backup" }));
    EXPECT_TRUE(journal().contains("MIV 0001 Backup Logs not completed successfully.\r\n"));
    EXPECT_TRUE(QDir(temporary.path()).isEmpty()) << "the zip's folder is removed";
}

TEST_F(LogBackupTest, ADayWithoutLogsZipsNothingAndSaysNothing)
{
    insertMedium();
    programLogChangedOn(QDate(2005, 1, 15));
    // No log is named for 17 January 2005 and the program log is dated the 15th, so there is
    // nothing to zip and not even the medium is asked for.
    reportView *viewer = backUp(QStringLiteral("170105"));
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(prompter.boxes.isEmpty());
    EXPECT_TRUE(mediumFiles().isEmpty());
    EXPECT_FALSE(journal().contains("Backup Logs"));
    EXPECT_TRUE(viewer->fraKeyPad->isEnabled());

    // Four digits are a day of this year, whose names the logs never carry:
    // only the program log of that day is packed.
    prompter.boxes.clear();
    insertMedium();
    programLogChangedOn(QDate(2026, 1, 15));
    // 1501 is taken as 15 January 2026, the date just given to the program log, and the zip is
    // named after the four digits as keyed.
    press(viewer, QStringLiteral("CLEAR"));
    type(viewer, QStringLiteral("1501"));
    press(viewer, QStringLiteral("ENTER"));
    EXPECT_EQ(zipEntries(onMedium(QStringLiteral("MIV00011501.zip"))).keys(), QStringList({ "events.log" }));
}

// An entry or a log folder that refuses the backup, with its message.
struct LogBackupRefusal
{
    // Ends the generated test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char *name;
    const char *keyed;
    // "" keeps the site's log folder; "missing" or "empty" replaces it.
    const char *logFolder;
    const char *message;
};

// 310205 would be 31 February 2005, a day that does not exist.
const LogBackupRefusal logBackupRefusals[] = {
    { "InvalidDate", "310205", "", "Invalid Log date. Please check." },
    { "MissingLogFolder", "150105", "missing", "Log directory: %1 not found. Please check." },
    { "EmptyLogFolder", "150105", "empty", "No file(s) found in directory: %1" },
};

class LogBackupRefusalTest : public LogBackupTest, public ::testing::WithParamInterface<LogBackupRefusal>
{
};

TEST_P(LogBackupRefusalTest, TheMessageSaysWhyAndNothingIsCopied)
{
    const LogBackupRefusal &c = GetParam();
    QTemporaryDir other;
    const QString folder = QString::fromLatin1(c.logFolder);
    // Both paths end in a slash because file names are appended to the log path directly. The
    // missing folder is never created inside the temporary one.
    if (folder == QLatin1String("missing"))
        gSettings.LogPath = other.path() + QStringLiteral("/missing/");
    else if (folder == QLatin1String("empty"))
        gSettings.LogPath = other.path() + QLatin1Char('/');
    insertMedium();
    // A program log of the very day does not help: an empty log folder is still refused, whereas a
    // filled folder without logs of the keyed day draws no message.
    programLogChangedOn(QDate(2005, 1, 15));
    reportView *viewer = backUp(QString::fromLatin1(c.keyed));
    ASSERT_TRUE(viewer);
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.at(0).title, QStringLiteral("Backup Logs"));
    EXPECT_EQ(prompter.boxes.at(0).text, QString::fromLatin1(c.message).arg(gSettings.LogPath));
    EXPECT_EQ(prompter.boxes.at(0).icon, Prompter::Icon::Information);
    EXPECT_TRUE(mediumFiles().isEmpty());
    EXPECT_TRUE(viewer->fraButtons->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Refusals, LogBackupRefusalTest, ::testing::ValuesIn(logBackupRefusals),
    [](const ::testing::TestParamInfo<LogBackupRefusal> &info) { return info.param.name; });

} // namespace
