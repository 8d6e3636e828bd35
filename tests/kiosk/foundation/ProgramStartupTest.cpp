#include "ini_component/IniFile.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/ProgramStartup.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/frmLogger.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TempSite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QString Capitals = QStringLiteral("Please consult with your System Administrator for further action.");
const QString Lower = QStringLiteral("Please consult with your system administrator for further action.");

QString pathSetting(const TempSite &site, const QString &key)
{
    return site.path() + IniFile().ReadINI(QStringLiteral("PATH"), key, site.iniFile());
}

class ProgramStartupTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(site.isValid()) << site.error().toStdString(); }

    // Runs start-up and reports whether the main window would have been shown.
    bool startAndWatch() { return startAndWatch(site); }
    bool startAndWatch(TempSite &target)
    {
        shown = false;
        printerChosen = false;
        StartupHooks hooks;
        hooks.initPrinterChoice = [this] { printerChosen = true; };
        hooks.showMainWindow = [this] { shown = printerChosen; };
        releaseInstanceLock();
        return Main({ QStringLiteral("ZarnKiosk"), QStringLiteral("--home"), target.path() }, hooks);
    }

    TempSite site;
    RecordingPrompter prompter;
    bool shown = false;
    bool printerChosen = false;
};

TEST_F(ProgramStartupTest, FreshSiteStartsAndShowsTheMainWindowAfterThePrinterChoice)
{
    EXPECT_TRUE(startAndWatch());
    EXPECT_TRUE(shown);
    EXPECT_TRUE(prompter.boxes.isEmpty());
    ASSERT_TRUE(gSettings.DBConn);
    EXPECT_TRUE(gSettings.DBConn->isOpen());
    EXPECT_EQ(gSettings.ProcessedFolder, QStringLiteral("Processed"));
    EXPECT_EQ(gSettings.ErrorFolder, QStringLiteral("Error"));
    EXPECT_TRUE(gSettings.ImgPath.endsWith(QLatin1Char('/')));
}

struct StopCase
{
    const char *name;
    std::function<void(TempSite &)> breakSite;
    std::function<QString(TempSite &)> title;
    std::function<QString(TempSite &)> text;
};

TEST_F(ProgramStartupTest, EachStartupCheckStopsWithItsMessageAndNoWindow)
{
    const StopCase cases[] = {
        { "INI file missing", [](TempSite &s) { QFile::remove(s.iniFile()); },
          [](TempSite &) { return QStringLiteral("INI File Error"); },
          [](TempSite &s) {
              return QStringLiteral("INI file: ") + s.iniFile() + QStringLiteral(" not found. \r\n") + Capitals;
          } },
        { "INI file binary",
          [](TempSite &s) {
              // Every section is there, but among bytes no text file holds.
              QFile f(s.iniFile());
              ASSERT_TRUE(f.open(QIODevice::Append));
              f.write(QByteArray("\x7F" "ELF\x02\x01\x01", 7) + QByteArray(64, '\0'));
          },
          [](TempSite &) { return QStringLiteral("INI File Error"); },
          [](TempSite &s) {
              return QStringLiteral("INI file: ") + s.iniFile() + QStringLiteral(" is damaged. \r\n") + Capitals;
          } },
        { "INI file cut off while written",
          [](TempSite &s) {
              QFile f(s.iniFile());
              ASSERT_TRUE(f.open(QIODevice::ReadWrite));
              const QByteArray whole = f.readAll();
              ASSERT_TRUE(f.resize(whole.indexOf("[LENGTH]") + 3));
          },
          [](TempSite &) { return QStringLiteral("INI File Error"); },
          [](TempSite &s) {
              return QStringLiteral("INI file: ") + s.iniFile() + QStringLiteral(" is damaged. \r\n") + Capitals;
          } },
        { "image folder missing", [](TempSite &s) { QDir(pathSetting(s, QStringLiteral("ImgPath"))).removeRecursively(); },
          [](TempSite &s) { return QStringLiteral("Path error: ") + pathSetting(s, QStringLiteral("ImgPath")); },
          [](TempSite &s) {
              return QStringLiteral("Path: ") + pathSetting(s, QStringLiteral("ImgPath")) + QStringLiteral(" not found. \r\n")
                  + Capitals;
          } },
        { "database file missing", [](TempSite &s) { QFile::remove(s.databaseFile()); },
          [](TempSite &) { return QStringLiteral("Database File Error"); },
          [](TempSite &) { return QStringLiteral("Database file not found. \r\n") + Capitals; } },
        { "database key empty names the folder",
          [](TempSite &s) { s.setIni(QStringLiteral("CONNECTION"), QStringLiteral("Database"), {}); },
          [](TempSite &) { return QStringLiteral("Database File Error"); },
          [](TempSite &) { return QStringLiteral("Database file not found. \r\n") + Capitals; } },
        { "database file corrupt",
          [](TempSite &s) {
              QFile::remove(s.databaseFile());
              QFile f(s.databaseFile());
              ASSERT_TRUE(f.open(QIODevice::WriteOnly));
              f.write(QByteArray(4096, 'x'));
          },
          [](TempSite &) { return QStringLiteral("Database Error"); },
          [](TempSite &) { return QStringLiteral("Database connection failed to establish. \r\n") + Lower; } },
        { "card key missing", [](TempSite &s) { QFile::remove(s.path() + QStringLiteral("Keys/card.key")); },
          [](TempSite &s) { return QStringLiteral("Path error: ") + s.path() + QStringLiteral("Keys/card.key"); },
          [](TempSite &s) {
              return QStringLiteral("Path: ") + s.path() + QStringLiteral("Keys/card.key not found. \r\n") + Capitals;
          } },
        { "damaged database after an unclean shutdown",
          [](TempSite &s) {
              ASSERT_TRUE(s.corruptTablePage(QStringLiteral("TRANS_HEAD")));
              s.leaveStaleLock();
          },
          [](TempSite &) { return QStringLiteral("Database Error"); },
          [](TempSite &) { return QStringLiteral("Database connection failed to establish. \r\n") + Lower; } },
        { "no system parameters",
          [](TempSite &s) {
              Database db;
              ASSERT_TRUE(db.open(s.databaseFile()));
              ASSERT_TRUE(db.execute(QStringLiteral("DELETE FROM SYSTEM_PARAM")));
          },
          [](TempSite &) { return ApplicationTitle; },
          [](TempSite &) { return QStringLiteral("System Parameters retrieval failed. \r\n") + Lower; } },
    };
    for (const StopCase &c : cases) {
        SCOPED_TRACE(c.name);
        TempSite broken;
        ASSERT_TRUE(broken.isValid());
        prompter.boxes.clear();
        c.breakSite(broken);
        EXPECT_FALSE(startAndWatch(broken));
        EXPECT_FALSE(shown);
        ASSERT_EQ(prompter.boxes.size(), 1);
        EXPECT_EQ(prompter.boxes.at(0).title, c.title(broken));
        EXPECT_EQ(prompter.boxes.at(0).text, c.text(broken));
    }
}

TEST_F(ProgramStartupTest, OnlyAnUncleanShutdownIsFollowedByTheDatabaseCheck)
{
    ASSERT_TRUE(site.corruptTablePage(QStringLiteral("TRANS_HEAD")));
    // A clean end removed its lock: the file is taken as it is.
    EXPECT_TRUE(startAndWatch());
    ASSERT_TRUE(gSettings.DBConn);
    EXPECT_FALSE(gSettings.DBConn->isDamaged());

    gSettings.DBConn.reset();
    site.leaveStaleLock();
    QSignalSpy lines(&frmLogger::instance(), &frmLogger::NotifyEvent);
    EXPECT_FALSE(startAndWatch());
    EXPECT_FALSE(shown);
    EXPECT_FALSE(gSettings.DBConn) << "no connection to a damaged file";
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().at(0).toString().contains(QStringLiteral("failed its quick check after an unclean shutdown")));

    // A healthy file after an unclean shutdown starts as ever.
    TempSite healthy;
    ASSERT_TRUE(healthy.isValid());
    healthy.leaveStaleLock();
    EXPECT_TRUE(startAndWatch(healthy));
}

TEST_F(ProgramStartupTest, SecondInstanceIsRefusedWithACarriageReturnAlone)
{
    ASSERT_TRUE(Main({ QStringLiteral("ZarnKiosk"), QStringLiteral("--home"), site.path() }, {}));
    EXPECT_FALSE(Main({ QStringLiteral("ZarnKiosk"), QStringLiteral("--home"), site.path() }, {}));
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.at(0).title, ApplicationTitle);
    EXPECT_EQ(prompter.boxes.at(0).text, ApplicationTitle + QStringLiteral(" is currently\rrunning on the other window"));
    EXPECT_TRUE(prompter.boxes.at(0).systemModal);
}

TEST_F(ProgramStartupTest, InstallFolderIsTestedOnItsOwn)
{
    site.setIni(QStringLiteral("PATH"), QStringLiteral("InstallPath"), QStringLiteral("NoSuchInstall/"));
    EXPECT_FALSE(startAndWatch());
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.at(0).title, QStringLiteral("Path error: ") + site.path() + QStringLiteral("NoSuchInstall/"));
}

TEST_F(ProgramStartupTest, MissingKeyMeansTheProgramFolder)
{
    site.setIni(QStringLiteral("PATH"), QStringLiteral("ImgPath"), {});
    EXPECT_TRUE(startAndWatch());
    EXPECT_EQ(gSettings.ImgPath, site.path());
}

TEST_F(ProgramStartupTest, CreatesOneLevelOrWholeTreesAsEachFolderAllows)
{
    site.setIni(QStringLiteral("PATH"), QStringLiteral("TempPicPath"), QStringLiteral("NewTempPics/"));
    site.setIni(QStringLiteral("PATH"), QStringLiteral("GenTiffPath"), QStringLiteral("NewTools/"));
    site.setIni(QStringLiteral("PATH"), QStringLiteral("JoxReadyPath"), QStringLiteral("Jox/Deep/Ready/"));
    EXPECT_TRUE(startAndWatch());
    EXPECT_TRUE(QDir(site.path() + QStringLiteral("NewTempPics")).exists());
    EXPECT_TRUE(QDir(site.path() + QStringLiteral("NewTools")).exists());
    EXPECT_TRUE(QDir(site.path() + QStringLiteral("Jox/Deep/Ready")).exists());
}

TEST_F(ProgramStartupTest, OneLevelFolderUnderAMissingParentEndsWithAnErrorEntry)
{
    site.setIni(QStringLiteral("PATH"), QStringLiteral("TempPicPath"), QStringLiteral("No/Parent/"));
    QSignalSpy lines(&frmLogger::instance(), &frmLogger::NotifyEvent);
    EXPECT_FALSE(startAndWatch());
    EXPECT_TRUE(prompter.boxes.isEmpty());
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().at(0).toString().contains(QStringLiteral("Procedure: Main")));
}

TEST_F(ProgramStartupTest, NonNumericIntegerEndsWithAnErrorEntryAndNoMessage)
{
    for (const QString &value : { QStringLiteral("abc"), QString() }) {
        site.setIni(QStringLiteral("CUTOFF"), QStringLiteral("CutOffHour"), value);
        QSignalSpy lines(&frmLogger::instance(), &frmLogger::NotifyEvent);
        EXPECT_FALSE(startAndWatch());
        EXPECT_FALSE(shown);
        EXPECT_TRUE(prompter.boxes.isEmpty());
        ASSERT_FALSE(lines.isEmpty());
        const QString entry = lines.last().at(0).toString();
        EXPECT_TRUE(entry.startsWith(QStringLiteral("E "))) << entry.toStdString();
        EXPECT_TRUE(entry.contains(QStringLiteral("\r\nProcedure: Main"))) << entry.toStdString();
    }
}

TEST_F(ProgramStartupTest, MissingBranchCodeLengthDoesNotStopStartup)
{
    site.setIni(QStringLiteral("MICRCODELINE"), QStringLiteral("BranchCodeLength"), {});
    EXPECT_TRUE(startAndWatch());
    EXPECT_TRUE(gSettings.BranchCodeLength.isEmpty());
}

// The switch applier runs before the kiosk and refuses a switch it cannot
// run, leaving its record: the kiosk tells the supervisor's side at start.
TEST_F(ProgramStartupTest, ASwitchLeftPendingIsReportedAtStart)
{
    const QString backup = pathSetting(site, QStringLiteral("ZarnBackupPath"));
    ASSERT_TRUE(QDir().mkpath(backup));
    QFile record(backup + QStringLiteral("PendingSwitch.lst"));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write("[PendingSwitch]\r\nKind=Load\r\nFromVersion=1.0.0\r\nToVersion=1.1.0\r\nToDate=Built 1.1.0\r\n");
    record.close();
    QFile list(backup + QStringLiteral("Versions.lst"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("[Versions]\r\nCurrentVersion=1.0.0\r\nStartVersion=1.0.0\r\n");
    list.close();
    LogRecorder log;
    EXPECT_TRUE(startAndWatch());
    const QString told = QStringLiteral("The program version switch from 1.0.0 to 1.1.0 was not applied: No folder of version 1.1.0");
    EXPECT_TRUE(log.contains(told));
    EXPECT_TRUE(log.contains(QStringLiteral("Error Description: ") + told));
    EXPECT_TRUE(log.contains(QStringLiteral("Procedure: Main")));
    QFile journal(CurrentJournalPath());
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    EXPECT_TRUE(journal.readAll().contains("PROGRAM VERSION SWITCH FROM VERSION: 1.0.0 TO VERSION: 1.1.0 NOT APPLIED"));
    // The record stays for the next run of the applier.
    EXPECT_TRUE(QFileInfo::exists(record.fileName()));

    // Without a record nothing is told.
    ASSERT_TRUE(QFile::remove(record.fileName()));
    log.lines.clear();
    EXPECT_TRUE(startAndWatch());
    EXPECT_FALSE(log.contains(QStringLiteral("program version switch")));
}

} // namespace
