/*
 * Runs the program's Main against throwaway site folders and checks how far the start gets. A good
 * site reaches the main window; a broken one must stop before it, either with exactly one message
 * box or with only an error entry in the log. Tests damage a TempSite, start it through
 * startAndWatch, and compare the boxes kept by the prompter word for word. The database connection
 * in gSettings and the instance lock belong to the process and survive a start, so they have to be
 * given up before the same site is changed and started again.
 */
#include "ini_component/IniFile.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/ProgramStartup.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/cards/CardKeys.h"
#include "kiosk/foundation/frmLogger.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TempSite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The two sentences differ only in capitals. Boxes about files, paths and the card key end with
// this one, those about the database connection and the system parameters with the other, and the
// exact comparisons need both.
const QString Capitals = QStringLiteral("Please consult with your System Administrator for further action.");
const QString Lower = QStringLiteral("Please consult with your system administrator for further action.");

// A key that is there with an empty value.
void writeEmptyValue(const TempSite &site, const QString &section, const QString &key)
{
    // An empty value is not the same as a missing key. Tests that want the key gone pass {} to
    // setIni, and the start reports the two with different words.
    ASSERT_TRUE(IniFile().WriteINI(section, key, QString(), site.iniFile()));
}

QString pathSetting(const TempSite &site, const QString &key)
{
    // The setting is relative to the site folder. It is read from the INI file at the time of the
    // call, so this works only while the file and the key are still there.
    return site.path() + IniFile().ReadINI(QStringLiteral("PATH"), key, site.iniFile());
}

class ProgramStartupTest : public ::testing::Test
{
protected:
    // The site is only created here, not started with site.start(), because the start itself is
    // what these tests run.
    void SetUp() override { ASSERT_TRUE(site.isValid()) << site.error().toStdString(); }

    // Runs start-up and reports whether the main window would have been shown.
    bool startAndWatch() { return startAndWatch(site); }
    bool startAndWatch(TempSite &target)
    {
        // Both flags are reset, so a second start in one test can't inherit the result of the
        // first.
        shown = false;
        printerChosen = false;
        StartupHooks hooks;
        hooks.initPrinterChoice = [this] { printerChosen = true; };
        // Takes over the value of printerChosen instead of plain true, so shown also proves that
        // the printer choice came first.
        hooks.showMainWindow = [this] { shown = printerChosen; };
        // An earlier start in this process may still hold the lock, and Main would then refuse
        // this one as a second instance.
        releaseInstanceLock();
        return Main({ QStringLiteral("ZarnKiosk"), QStringLiteral("--home"), target.path() }, hooks);
    }

    // A site started once and ended cleanly, then broken, and started again:
    // whether it got as far as the main window. Only the boxes of the second
    // start stay recorded.
    bool startAgainBroken(TempSite &target, const std::function<void(TempSite &)> &breakSite)
    {
        // The ASSERT macros return without a value and can't be used in a function that returns
        // bool, hence EXPECT. The steps below therefore run even if the first start failed.
        EXPECT_TRUE(target.isValid());
        EXPECT_TRUE(startAndWatch(target));
        // The connection is dropped before the site is broken, so the breaking step works on a
        // database file that the first start no longer has open.
        gSettings.DBConn.reset();
        releaseInstanceLock();
        prompter.boxes.clear();
        breakSite(target);
        return startAndWatch(target);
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
    // The program joins file names to this path directly, so the closing slash must be there.
    EXPECT_TRUE(gSettings.ImgPath.endsWith(QLatin1Char('/')));
}

// One way to break a site and the box that must follow. Title and text are functions because they
// contain paths that are known only when the case has its own TempSite. They are evaluated after
// the site was broken, so a case that removes the INI file can't use pathSetting in them.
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
              // Appending keeps the whole valid content, so the foreign bytes at the end are the
              // only fault. An ASSERT inside these lambdas leaves just the lambda, not the test.
              ASSERT_TRUE(f.open(QIODevice::Append));
              // The literal is split because E is a hexadecimal digit and would otherwise be read
              // as part of the \x7F escape. The explicit length of 7 covers 0x7F, the three
              // letters and the three bytes after them.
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
              // The cut falls three bytes into the heading and leaves only "[LE" of it. That is no
              // section, so [LENGTH] is listed as missing together with everything behind it.
              // ReadWrite is used for opening because WriteOnly alone would empty the file.
              ASSERT_TRUE(f.resize(whole.indexOf("[LENGTH]") + 3));
          },
          [](TempSite &) { return QStringLiteral("INI File Error"); },
          [](TempSite &s) {
              return QStringLiteral("INI file: ") + s.iniFile()
                  + QStringLiteral(" lacks [LENGTH], [MICRCODELINE], [THAI_DAT], [CARDKEY], [Printer], [TESKPARAMS], "
                                   "[JOXPARAMSKELV], [JOXPARAMSVOSK]. \r\n")
                  + Capitals;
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
          [](TempSite &s) { writeEmptyValue(s, QStringLiteral("CONNECTION"), QStringLiteral("Database")); },
          [](TempSite &) { return QStringLiteral("Database File Error"); },
          [](TempSite &) { return QStringLiteral("Database file not found. \r\n") + Capitals; } },
        { "database file corrupt",
          [](TempSite &s) {
              // A file of the right name is there, so the box about a missing file does not apply.
              // Its content is no database at all, and the failure has to show when the connection
              // is made.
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
              // The damage is combined with a lock left behind.
              // EveryStartIsFollowedByTheDatabaseCheck starts the same kind of damage without that
              // lock.
              ASSERT_TRUE(s.corruptTablePage(QStringLiteral("TRANS_HEAD")));
              s.leaveStaleLock();
          },
          [](TempSite &) { return QStringLiteral("Database Error"); },
          [](TempSite &) { return QStringLiteral("Database connection failed to establish. \r\n") + Lower; } },
        { "no system parameters",
          [](TempSite &s) {
              Database db;
              ASSERT_TRUE(db.open(s.databaseFile()));
              // Only the rows go and the table stays, so the database passes as sound and the
              // start gets as far as reading the parameters. That is why the box carries the
              // application's title and not the database one.
              ASSERT_TRUE(db.execute(QStringLiteral("DELETE FROM SYSTEM_PARAM")));
          },
          [](TempSite &) { return ApplicationTitle; },
          [](TempSite &) { return QStringLiteral("System Parameters retrieval failed. \r\n") + Lower; } },
    };
    for (const StopCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a site of its own, so one kind of damage can't hide another. The boxes
        // are cleared as well, which makes the count of 1 below belong to this case alone.
        TempSite broken;
        ASSERT_TRUE(broken.isValid());
        prompter.boxes.clear();
        c.breakSite(broken);
        EXPECT_FALSE(startAndWatch(broken));
        EXPECT_FALSE(shown);
        // Stops the test if there is no box, since at(0) on an empty list is not allowed. More
        // than one box is a failure too: the first fault found must end the start.
        ASSERT_EQ(prompter.boxes.size(), 1);
        EXPECT_EQ(prompter.boxes.at(0).title, c.title(broken));
        EXPECT_EQ(prompter.boxes.at(0).text, c.text(broken));
    }
}

TEST_F(ProgramStartupTest, EveryStartIsFollowedByTheDatabaseCheck)
{
    ASSERT_TRUE(site.corruptTablePage(QStringLiteral("TRANS_HEAD")));
    // A clean end removed its lock: the file is checked all the same.
    QSignalSpy lines(&frmLogger::instance(), &frmLogger::NotifyEvent);
    // No lock was left behind here, so this start has no sign of an unclean end and must find the
    // damage by its own check.
    EXPECT_FALSE(startAndWatch());
    EXPECT_FALSE(shown);
    EXPECT_FALSE(gSettings.DBConn) << "no connection to a damaged file";
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().at(0).toString().contains(QStringLiteral("failed its quick check")));

    // The same damaged file again, now with a stale lock; the outcome must not depend on it.
    site.leaveStaleLock();
    EXPECT_FALSE(startAndWatch());
    EXPECT_FALSE(gSettings.DBConn);

    // A healthy file after an unclean shutdown starts as ever.
    TempSite healthy;
    ASSERT_TRUE(healthy.isValid());
    // The counterpart: a stale lock alone must not keep a sound site from starting.
    healthy.leaveStaleLock();
    EXPECT_TRUE(startAndWatch(healthy));
}

TEST_F(ProgramStartupTest, SecondInstanceIsRefusedWithACarriageReturnAlone)
{
    // Main is called directly because startAndWatch releases the instance lock before a start. The
    // lock taken by the first call has to be still held when the second one comes.
    ASSERT_TRUE(Main({ QStringLiteral("ZarnKiosk"), QStringLiteral("--home"), site.path() }, {}));
    EXPECT_FALSE(Main({ QStringLiteral("ZarnKiosk"), QStringLiteral("--home"), site.path() }, {}));
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.at(0).title, ApplicationTitle);
    // The line break in this message is a single CR, unlike the CR LF in the other boxes.
    EXPECT_EQ(prompter.boxes.at(0).text, ApplicationTitle + QStringLiteral(" is currently\rrunning on the other window"));
    EXPECT_TRUE(prompter.boxes.at(0).systemModal);
}

TEST_F(ProgramStartupTest, InstallFolderIsTestedOnItsOwn)
{
    // The folder does not exist and is not created by the start, unlike some other folders of the
    // PATH section. The title shows the site path with the value joined to it.
    site.setIni(QStringLiteral("PATH"), QStringLiteral("InstallPath"), QStringLiteral("NoSuchInstall/"));
    EXPECT_FALSE(startAndWatch());
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.at(0).title, QStringLiteral("Path error: ") + site.path() + QStringLiteral("NoSuchInstall/"));
}

TEST_F(ProgramStartupTest, AnEmptyPathMeansTheProgramFolder)
{
    writeEmptyValue(site, QStringLiteral("PATH"), QStringLiteral("ImgPath"));
    EXPECT_TRUE(startAndWatch());
    // An empty value joined to the site path leaves the site path itself, which is an existing
    // folder and passes the check.
    EXPECT_EQ(gSettings.ImgPath, site.path());
}

TEST_F(ProgramStartupTest, CreatesOneLevelOrWholeTreesAsEachFolderAllows)
{
    site.setIni(QStringLiteral("PATH"), QStringLiteral("TempPicPath"), QStringLiteral("NewTempPics/"));
    site.setIni(QStringLiteral("PATH"), QStringLiteral("GenTiffPath"), QStringLiteral("NewTools/"));
    // Three levels are missing here and the whole tree is made. The two folders above lie directly
    // in the site, so creating a single level is enough for them.
    site.setIni(QStringLiteral("PATH"), QStringLiteral("JoxReadyPath"), QStringLiteral("Jox/Deep/Ready/"));
    EXPECT_TRUE(startAndWatch());
    EXPECT_TRUE(QDir(site.path() + QStringLiteral("NewTempPics")).exists());
    EXPECT_TRUE(QDir(site.path() + QStringLiteral("NewTools")).exists());
    EXPECT_TRUE(QDir(site.path() + QStringLiteral("Jox/Deep/Ready")).exists());
}

TEST_F(ProgramStartupTest, OneLevelFolderUnderAMissingParentEndsWithAnErrorEntry)
{
    // TempPicPath may be created, as the test before shows, but only one level deep. With "No"
    // missing, "Parent" can't be made.
    site.setIni(QStringLiteral("PATH"), QStringLiteral("TempPicPath"), QStringLiteral("No/Parent/"));
    QSignalSpy lines(&frmLogger::instance(), &frmLogger::NotifyEvent);
    EXPECT_FALSE(startAndWatch());
    // This failure ends in the log only; no box is shown, and the last entry names Main.
    EXPECT_TRUE(prompter.boxes.isEmpty());
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().at(0).toString().contains(QStringLiteral("Procedure: Main")));
}

TEST_F(ProgramStartupTest, NonNumericIntegerEndsWithAnErrorEntryAndNoMessage)
{
    for (const QString &value : { QStringLiteral("abc") }) {
        // The key is present and not empty, so the checks for missing and empty keys pass. The
        // failure comes later, when the text is converted to a number, and that ends with an entry
        // instead of a box.
        site.setIni(QStringLiteral("CUTOFF"), QStringLiteral("CutOffHour"), value);
        // The spy has to exist before the start, because signals sent earlier are not recorded.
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

// A key that is there but empty where nothing can stand for its value is
// named in the box as a missing one is; empty folders and the keys with a box
// of their own are not.
TEST_F(ProgramStartupTest, EmptyValuesThatNothingCanStandForAreNamedInTheBox)
{
    // The keys are emptied in another order than the box lists them: it names CUTOFF, TESKPARAMS,
    // JOXPARAMSKELV. ImgPath and DownDay are emptied as well and must not appear in the text.
    writeEmptyValue(site, QStringLiteral("JOXPARAMSKELV"), QStringLiteral("HostName"));
    writeEmptyValue(site, QStringLiteral("CUTOFF"), QStringLiteral("CutOffHour"));
    writeEmptyValue(site, QStringLiteral("TESKPARAMS"), QStringLiteral("PortNo"));
    writeEmptyValue(site, QStringLiteral("PATH"), QStringLiteral("ImgPath"));
    writeEmptyValue(site, QStringLiteral("Scheduler"), QStringLiteral("DownDay"));
    EXPECT_FALSE(startAndWatch());
    EXPECT_FALSE(shown);
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.at(0).title.toStdString(), "INI File Error");
    EXPECT_EQ(prompter.boxes.at(0).text.toStdString(),
              (QStringLiteral("INI file: ") + site.iniFile()
               + QStringLiteral(" has no value for [CUTOFF] CutOffHour, [TESKPARAMS] PortNo, [JOXPARAMSKELV] HostName. \r\n")
               + Capitals)
                  .toStdString());
}

TEST_F(ProgramStartupTest, MissingBranchCodeLengthDoesNotStopStartup)
{
    // Passing {} removes the key altogether. Elsewhere a missing key stops the start with a box,
    // but this one is allowed to be absent and reads as empty text.
    site.setIni(QStringLiteral("MICRCODELINE"), QStringLiteral("BranchCodeLength"), {});
    EXPECT_TRUE(startAndWatch());
    EXPECT_TRUE(gSettings.BranchCodeLength.isEmpty());
}

// The switch applier runs before the kiosk and refuses a switch it cannot
// run, leaving its record: the kiosk tells the supervisor's side at start.
TEST_F(ProgramStartupTest, ASwitchLeftPendingIsReportedAtStart)
{
    const QString backup = pathSetting(site, QStringLiteral("ZarnBackupPath"));
    // The backup folder may not exist before the first start, and QFile does not create folders.
    ASSERT_TRUE(QDir().mkpath(backup));
    QFile record(backup + QStringLiteral("PendingSwitch.lst"));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    // The record asks for a switch from 1.0.0 to 1.1.0, and no folder of version 1.1.0 is set up.
    // That missing folder is the reason the expected message gives.
    record.write("[PendingSwitch]\r\nKind=Load\r\nFromVersion=1.0.0\r\nToVersion=1.1.0\r\nToDate=Built 1.1.0\r\n");
    // QFile buffers what is written, so both files are closed before the start reads them.
    record.close();
    QFile list(backup + QStringLiteral("Versions.lst"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    // The list still gives 1.0.0 as the current version, which fits a switch that has not taken
    // place.
    list.write("[Versions]\r\nCurrentVersion=1.0.0\r\nStartVersion=1.0.0\r\n");
    list.close();
    LogRecorder log;
    EXPECT_TRUE(startAndWatch());
    const QString told = QStringLiteral("The program version switch from 1.0.0 to 1.1.0 was not applied: No folder of version 1.1.0");
    EXPECT_TRUE(log.contains(told));
    // The message must appear in a full error entry too, not only as a line of its own.
    EXPECT_TRUE(log.contains(QStringLiteral("Error Description: ") + told));
    EXPECT_TRUE(log.contains(QStringLiteral("Procedure: Main")));
    // The path is asked for after the start, when the journal in use is the one that took the
    // notice.
    QFile journal(CurrentJournalPath());
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    EXPECT_TRUE(journal.readAll().contains("PROGRAM VERSION SWITCH FROM VERSION: 1.0.0 TO VERSION: 1.1.0 NOT APPLIED"));
    // The record stays for the next run of the applier.
    EXPECT_TRUE(QFileInfo::exists(record.fileName()));

    // Without a record nothing is told.
    ASSERT_TRUE(QFile::remove(record.fileName()));
    // Lines of the first start contain the message and would make the check below fail.
    log.lines.clear();
    EXPECT_TRUE(startAndWatch());
    EXPECT_FALSE(log.contains(QStringLiteral("program version switch")));
}

} // namespace

namespace {

void writeLockFile(const TempSite &site, const QByteArray &content)
{
    // This process may still hold the lock from an earlier start. It is released first, so that
    // the content written here stands for a lock that someone else left.
    releaseInstanceLock();
    QFile lock(site.path() + QStringLiteral("ZarnKiosk.lock"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
    lock.write(content);
}

} // namespace

// Only a live kiosk of this machine holds the lock; whatever else a lock file
// says was left behind by a run that did not end cleanly, and the start goes on.
TEST_F(ProgramStartupTest, ALockFileNoLiveKioskOfThisMachineHoldsDoesNotStopTheStart)
{
    // The test's own process is certainly running. With its id in the file, only the machine name
    // can show that the lock is not held here; with a dead id it would be the process check that
    // decides.
    const QByteArray ownPid = QByteArray::number(QCoreApplication::applicationPid());
    const struct
    {
        // The contents follow the layout of a lock file: process id, program name and machine name
        // on a line each. The first two leftovers break off before even the first line is
        // complete.
        const char *name;
        QByteArray content;
    } leftovers[] = {
        { "empty: the power failed before the process id reached the disk", QByteArray() },
        { "cut short", QByteArray("21474") },
        { "a process of another machine", ownPid + "\nZarnKiosk\nanother-machine.example\n" },
        { "a process that is gone", QByteArray("2147483000\nZarnKiosk\n\n") },
    };
    for (const auto &leftover : leftovers) {
        SCOPED_TRACE(leftover.name);
        prompter.boxes.clear();
        // The same site is started again for each leftover, so the connection of the previous
        // round is dropped first.
        gSettings.DBConn.reset();
        writeLockFile(site, leftover.content);
        QSignalSpy lines(&frmLogger::instance(), &frmLogger::NotifyEvent);
        EXPECT_TRUE(startAndWatch());
        EXPECT_TRUE(shown);
        EXPECT_TRUE(prompter.boxes.isEmpty()) << prompter.boxes.value(0).text.toStdString();
        bool told = false;
        // The remark may come anywhere among the lines of the start, so all of them are searched
        // and not only the last.
        for (const QList<QVariant> &line : lines)
            told = told || line.at(0).toString().contains(QStringLiteral("did not end cleanly"));
        EXPECT_TRUE(told) << "an unclean shutdown is logged";
    }
}

// A file cut off while it was written (or edited) lacks the sections after
// the cut: the box names what is missing, wherever the cut fell.
TEST_F(ProgramStartupTest, AnIniFileCutAnywhereStopsWithTheIniBoxNamingWhatIsMissing)
{
    const struct
    {
        // The file ends right before this text. Keys such as LinkTestServlet occur in more than
        // one section, so some entries include the lines that follow in order to pick out one
        // place.
        const char *cutBefore;
        // For a cut in front of a heading the box names the section alone. For a cut inside a
        // section it names the section and the key, because the heading itself survived.
        const char *named; // one of the items the box names
    } cuts[] = {
        { "WakeUpMinute", "[THAI_DAT] WakeUpMinute" },
        { "[CARDKEY]", "[CARDKEY]" },
        { "[Printer]", "[Printer]" },
        { "[TESKPARAMS]", "[TESKPARAMS]" },
        { "[JOXPARAMSKELV]", "[JOXPARAMSKELV]" },
        { "LinkTestServlet=linktest\n\n; Image and deposit host for machines of the second", "[JOXPARAMSKELV] LinkTestServlet" },
        { "[JOXPARAMSVOSK]", "[JOXPARAMSVOSK]" },
        { "ChequeDepositServlet=chqdep\nLinkTestServlet=linktest\n\n; The customer screen", "[JOXPARAMSVOSK] ChequeDepositServlet" },
    };
    for (const auto &cut : cuts) {
        SCOPED_TRACE(cut.cutBefore);
        TempSite broken;
        ASSERT_TRUE(broken.isValid());
        prompter.boxes.clear();
        {
            // The inner block closes the file before the start, so that the shortened version is
            // what the program reads.
            QFile f(broken.iniFile());
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            const QByteArray whole = f.readAll();
            const qsizetype at = whole.lastIndexOf(cut.cutBefore);
            // lastIndexOf gives -1 when the text is not found. Without this check, a change in the
            // INI template would resize to a wrong length instead of failing clearly.
            ASSERT_GT(at, 0);
            ASSERT_TRUE(f.resize(at));
        }
        EXPECT_FALSE(startAndWatch(broken));
        EXPECT_FALSE(shown);
        // EXPECT with continue is used instead of ASSERT, so a wrong cut is reported and the
        // remaining ones are still tried. The continue also protects at(0) below.
        EXPECT_EQ(prompter.boxes.size(), 1);
        if (prompter.boxes.size() != 1)
            continue;
        EXPECT_EQ(prompter.boxes.at(0).title.toStdString(), "INI File Error");
        const QString text = prompter.boxes.at(0).text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("INI file: ") + broken.iniFile() + QStringLiteral(" lacks ")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(cut.named))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral(". \r\n") + Capitals)) << text.toStdString();
    }
}

TEST_F(ProgramStartupTest, AMissingKeyOfASectionThatIsThereIsNamedAlone)
{
    // Both sections keep their other keys, so the box names a section and key pair and not the
    // whole section. The printer key is removed first, yet CUTOFF comes first in the text.
    site.setIni(QStringLiteral("Printer"), QStringLiteral("Printer Type"), {});
    site.setIni(QStringLiteral("CUTOFF"), QStringLiteral("CutOffMinute"), {});
    EXPECT_FALSE(startAndWatch());
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.at(0).text.toStdString(),
              (QStringLiteral("INI file: ") + site.iniFile()
               + QStringLiteral(" lacks [CUTOFF] CutOffMinute, [Printer] Printer Type. \r\n") + Capitals)
                  .toStdString());
}

// The notch printer's label file key, which sites made before the printer
// existed lack, is needed by a site that prints on notch forms only.
TEST_F(ProgramStartupTest, TheNotchLabelFileKeyIsNamedWhenTheSitePrintsOnNotchForms)
{
    // The site does not print on notch forms yet, so the missing key must go unnoticed.
    site.setIni(QStringLiteral("Printer"), QStringLiteral("txtChiCasNotch"), {});
    EXPECT_TRUE(startAndWatch());
    EXPECT_TRUE(prompter.boxes.isEmpty());

    // Nothing but the printer type changes, and the key that was missing before is now required.
    // The first start left no box, so the count of 1 needs no clearing in between.
    site.setIni(QStringLiteral("Printer"), QStringLiteral("Printer Type"),
        QStringLiteral("USB Notch Printer"));
    EXPECT_FALSE(startAndWatch());
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.at(0).title, QStringLiteral("INI File Error"));
    EXPECT_EQ(prompter.boxes.at(0).text.toStdString(),
        (QStringLiteral("INI file: ") + site.iniFile()
            + QStringLiteral(" lacks [Printer] txtChiCasNotch. \r\n") + Capitals)
            .toStdString());
}

// What is wrong with the card key file, in a box of its own.
TEST_F(ProgramStartupTest, EachCardKeyFaultStopsWithABoxThatSaysWhatIsWrong)
{
    const QString title = QStringLiteral("Card Key Error");
    const struct
    {
        const char *name;
        std::function<void(TempSite &)> breakSite;
        std::function<QString(TempSite &)> text;
    } cases[] = {
        { "holds no key",
          [](TempSite &s) {
              // Truncating leaves a readable file of the usual kind that has just no key in it.
              QFile f(s.path() + QStringLiteral("Keys/card.key"));
              ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
              f.write("not a key\n");
          },
          [](TempSite &s) { return QStringLiteral("Card key file: ") + s.path() + QStringLiteral("Keys/card.key holds no card key. "); } },
        { "a folder",
          [](TempSite &s) {
              // A folder can't be created under a name that is taken, so the key file goes first.
              ASSERT_TRUE(QFile::remove(s.path() + QStringLiteral("Keys/card.key")));
              ASSERT_TRUE(QDir().mkdir(s.path() + QStringLiteral("Keys/card.key")));
          },
          [](TempSite &s) { return QStringLiteral("Card key file: ") + s.path() + QStringLiteral("Keys/card.key is a folder. "); } },
        { "too large",
          [](TempSite &s) {
              QFile f(s.path() + QStringLiteral("Keys/card.key"));
              ASSERT_TRUE(f.open(QIODevice::Append));
              // Adds 1 << 20, that is 1,048,576 bytes, behind the key that worked in the first
              // start. The right key is still at the front, so the size alone has to lead to the
              // refusal.
              f.write(QByteArray(1 << 20, 'a'));
          },
          [](TempSite &s) { return QStringLiteral("Card key file: ") + s.path() + QStringLiteral("Keys/card.key is too large to hold a card key. "); } },
        { "readable by others",
          [](TempSite &s) {
              // setPermissions replaces the whole set, so these are the owner's usual rights with
              // one more. This case adds only reading and the next only writing, which keeps the
              // two messages apart.
              ASSERT_TRUE(QFile::setPermissions(s.path() + QStringLiteral("Keys/card.key"),
                                                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
          },
          [](TempSite &s) {
              return QStringLiteral("Card key file: ") + s.path()
                  + QStringLiteral("Keys/card.key can be read by other users; the site is the kiosk user's alone. ");
          } },
        { "writable by the group",
          [](TempSite &s) {
              // Writing by the group is enough for the message about other users; the right need
              // not be given to everyone.
              ASSERT_TRUE(QFile::setPermissions(s.path() + QStringLiteral("Keys/card.key"),
                                                QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::WriteGroup));
          },
          [](TempSite &s) {
              return QStringLiteral("Card key file: ") + s.path()
                  + QStringLiteral("Keys/card.key can be written by other users; the site is the kiosk user's alone. ");
          } },
        { "a link to a file outside the site",
          [](TempSite &s) {
              const QString keyFile = s.path() + QStringLiteral("Keys/card.key");
              const QString outside = s.path() + QStringLiteral("../card.key");
              // QFile::rename does not overwrite, so a file left at the target would make the next
              // step fail. The result is ignored because normally nothing is there.
              QFile::remove(outside);
              ASSERT_TRUE(QFile::rename(keyFile, outside));
              // The link leads to the very key that the site was started with. Its content is
              // right, and only being a link makes it unacceptable.
              ASSERT_TRUE(QFile::link(outside, keyFile));
          },
          [](TempSite &s) {
              return QStringLiteral("Card key file: ") + s.path()
                  + QStringLiteral("Keys/card.key is a symbolic link; the card key must be a file of the site's own. ");
          } },
        { "named by a whole path",
          [](TempSite &s) { s.setIni(QStringLiteral("CARDKEY"), QStringLiteral("KeyFile"), s.path() + QStringLiteral("Keys/card.key")); },
          [](TempSite &s) {
              // The path names the correct file inside the site, but the setting must be relative
              // to the site folder. The box quotes the setting here and not the file.
              return QStringLiteral("[CARDKEY] KeyFile: ") + s.path() + QStringLiteral("Keys/card.key does not name a file inside the site folder. ");
          } },
        { "named outside the site",
          [](TempSite &s) { s.setIni(QStringLiteral("CARDKEY"), QStringLiteral("KeyFile"), QStringLiteral("Keys/../../card.key")); },
          [](TempSite &) {
              // From Keys the first .. leads back to the site folder and the second one out of it,
              // so the name ends beside the site.
              return QStringLiteral("[CARDKEY] KeyFile: Keys/../../card.key does not name a file inside the site folder. ");
          } },
        { "another key",
          [](TempSite &s) {
              ASSERT_TRUE(QFile::remove(s.path() + QStringLiteral("Keys/card.key")));
              // The new file is well formed and passes the checks on the file. Only the check
              // value that the database kept from the first start can tell that it is the wrong
              // key.
              ASSERT_TRUE(CardKeys::createKeyFile(s.path() + QStringLiteral("Keys/card.key")));
          },
          [](TempSite &s) {
              return QStringLiteral("The card key in ") + s.path()
                  + QStringLiteral("Keys/card.key is not the key of this site's database. ");
          } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The site has been started once: its database knows its key.
        TempSite broken;
        EXPECT_FALSE(startAgainBroken(broken, c.breakSite));
        EXPECT_FALSE(shown);
        EXPECT_EQ(prompter.boxes.size(), 1);
        if (prompter.boxes.size() != 1)
            continue;
        EXPECT_EQ(prompter.boxes.at(0).title.toStdString(), title.toStdString());
        // The case texts end with a blank, so adding CR LF gives the same blank and line break as
        // in the other boxes.
        EXPECT_EQ(prompter.boxes.at(0).text.toStdString(), (c.text(broken) + QStringLiteral("\r\n") + Capitals).toStdString());
        EXPECT_EQ(prompter.boxes.at(0).icon, Prompter::Icon::Exclamation);
    }
}

// A database the programs cannot work on does not go into service, whether
// or not the last run ended cleanly.
TEST_F(ProgramStartupTest, ADamagedOrIncompleteDatabaseStopsEveryStart)
{
    const struct
    {
        const char *name;
        std::function<void(TempSite &)> breakSite;
    } cases[] = {
        { "a page damaged between two clean runs",
          [](TempSite &s) { ASSERT_TRUE(s.corruptTablePage(QStringLiteral("TRANS_HEAD"))); } },
        { "no cheque table",
          [](TempSite &s) {
              Database db;
              ASSERT_TRUE(db.open(s.databaseFile()));
              // The file stays a sound database without this table, so a check for damaged pages
              // finds nothing. The start has to look at the tables as well.
              ASSERT_TRUE(db.executeScript(QStringLiteral("DROP TABLE TRANS_DET")));
          } },
        { "a column the programs read is missing",
          [](TempSite &s) {
              Database db;
              ASSERT_TRUE(db.open(s.databaseFile()));
              // The table remains and lacks one column, so checking table names alone would let
              // this database through.
              ASSERT_TRUE(db.executeScript(QStringLiteral("ALTER TABLE MSGQUEUE DROP COLUMN SESSION_ID")));
          } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TempSite broken;
        EXPECT_FALSE(startAgainBroken(broken, c.breakSite));
        EXPECT_FALSE(shown);
        // startAgainBroken has dropped the connection of the first start, so a null pointer here
        // means that the refused start left none behind.
        EXPECT_FALSE(gSettings.DBConn);
        EXPECT_EQ(prompter.boxes.size(), 1);
        if (prompter.boxes.size() != 1)
            continue;
        EXPECT_EQ(prompter.boxes.at(0).title.toStdString(), "Database Error");
        EXPECT_EQ(prompter.boxes.at(0).text.toStdString(),
                  (QStringLiteral("Database connection failed to establish. \r\n") + Lower).toStdString());
    }
}

// A database made before it kept its key's check value takes the key of the
// first start, once that key has opened a card number sealed in it.
TEST_F(ProgramStartupTest, ADatabaseWithoutACheckValueTakesOnlyTheKeyThatOpensItsSealedNumbers)
{
    ASSERT_TRUE(startAndWatch());
    // The check value is noted before it is deleted; the last line of the test compares the newly
    // stored one with it.
    const QString siteCheck = gSettings.DBConn->query(QStringLiteral("SELECT CHECK_VALUE FROM CARD_KEY")).field(0).toString();
    EXPECT_EQ(siteCheck.size(), 64);
    ASSERT_TRUE(gSettings.DBConn->execute(QStringLiteral("DELETE FROM CARD_KEY")));
    // The row holds a masked number and the sealed form of the full one. It is sealed with the key
    // that the first start loaded, so this has to happen before the key file is exchanged.
    ASSERT_TRUE(gSettings.DBConn->execute(
        QStringLiteral("INSERT INTO TRANS_HEAD (MACH_ID, HEAD_ID, DT, ACC_NO, ACC_NO_SEALED) VALUES ('0001', 9, '2026-03-05', ?, ?)"),
        { QStringLiteral("492187******0987"), CardKeys::seal(QStringLiteral("4921875959750987")) }));
    gSettings.DBConn.reset();

    // Another key opens none of them.
    const QString keyFile = site.path() + QStringLiteral("Keys/card.key");
    const QString siteKey = keyFile + QStringLiteral(".site");
    // The site's key is set aside rather than deleted, because the second half of the test needs
    // it back.
    ASSERT_TRUE(QFile::rename(keyFile, siteKey));
    ASSERT_TRUE(CardKeys::createKeyFile(keyFile));
    EXPECT_FALSE(startAndWatch());
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.at(0).title.toStdString(), "Card Key Error");
    Database db;
    ASSERT_TRUE(db.open(site.databaseFile()));
    // The refused start must not have written a check value. If it had, the wrong key would belong
    // to this database from then on and the right one would be turned away.
    EXPECT_TRUE(db.query(QStringLiteral("SELECT CHECK_VALUE FROM CARD_KEY")).isEmpty());

    // The site's own key does, and is kept.
    ASSERT_TRUE(QFile::remove(keyFile));
    ASSERT_TRUE(QFile::rename(siteKey, keyFile));
    EXPECT_TRUE(startAndWatch());
    // The value is the same as at the beginning, so it depends on the key and not on the start
    // that stored it.
    EXPECT_EQ(db.query(QStringLiteral("SELECT CHECK_VALUE FROM CARD_KEY")).field(0).toString(), siteCheck);
}

// Without a sealed number to open, card rows kept as keyed hashes cannot tell
// the site's key from another: a database that lost its check value takes
// no key at all, not the first one that comes.
TEST_F(ProgramStartupTest, ADatabaseWithoutACheckValueButWithCardRowsTakesNoKey)
{
    ASSERT_TRUE(startAndWatch());
    // Takes the database back to the state without a check value. The card row added next is the
    // only one, and it holds a hash and no sealed number.
    ASSERT_TRUE(gSettings.DBConn->execute(QStringLiteral("DELETE FROM CARD_KEY")));
    // lookupKey uses the key loaded by the start above, so the row really belongs to the site's
    // key. Nothing in a hash can be opened to confirm that later.
    ASSERT_TRUE(gSettings.DBConn->execute(
        QStringLiteral("INSERT INTO ACCNUMBER (ACCNUMBER, NAME, LASTUPDATE) VALUES (?, 'SOMCHAI JAIDEE', '20260201')"),
        { CardKeys::lookupKey(QStringLiteral("4921875959750987")) }));
    gSettings.DBConn.reset();

    // The rounds depend on each other: the first sets the site's key aside under the name that the
    // second brings it back from, so their order can't be changed.
    for (const char *which : { "another key", "the site's own key" }) {
        SCOPED_TRACE(which);
        const QString keyFile = site.path() + QStringLiteral("Keys/card.key");
        if (QLatin1String(which) == QLatin1String("another key")) {
            ASSERT_TRUE(QFile::rename(keyFile, keyFile + QStringLiteral(".site")));
            ASSERT_TRUE(CardKeys::createKeyFile(keyFile));
        } else {
            ASSERT_TRUE(QFile::remove(keyFile));
            ASSERT_TRUE(QFile::rename(keyFile + QStringLiteral(".site"), keyFile));
        }
        prompter.boxes.clear();
        EXPECT_FALSE(startAndWatch());
        ASSERT_EQ(prompter.boxes.size(), 1);
        EXPECT_EQ(prompter.boxes.at(0).title.toStdString(), "Card Key Error");
        // The site's own key gets the same refusal as a foreign one, since the program has nothing
        // to tell them apart by.
        EXPECT_EQ(prompter.boxes.at(0).text.toStdString(),
                  (QStringLiteral("The card key in ") + keyFile
                   + QStringLiteral(" is not the key of this site's database. \r\n") + Capitals)
                      .toStdString());
        Database db;
        ASSERT_TRUE(db.open(site.databaseFile()));
        // Checked after both rounds: a value stored in the first would let that key in and decide
        // the second.
        EXPECT_TRUE(db.query(QStringLiteral("SELECT CHECK_VALUE FROM CARD_KEY")).isEmpty());
    }
}
