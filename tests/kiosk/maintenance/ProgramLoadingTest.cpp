/*
 * Drives the program loading window through its two screens, loading a new version and switching
 * to a kept one, with prompts, power and drives faked. A test prepares a version tree, a package
 * and the supervisor's answers, clicks OK, and then reads the boxes, the journal, the version
 * folders and the power calls. A successful run only records the change and restarts the machine;
 * the running version stays current until SwitchApplier::applyForSite, which tests call to act the
 * next start. Closed windows live on until deleteClosedWindows, so checks that a window is gone
 * come after it.
 */
#include "LoadingSite.h"
#include "VersionTree.h"

#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/versions/PendingSwitch.h"
#include "kiosk/foundation/versions/ProgramVersions.h"
#include "kiosk/foundation/versions/SwitchApplier.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// A site whose program runs from version 1.0.0, its start version, in the
// backup folder, with the report menu and the other-functions menu open.
class ProgramLoading : public LoadingSite
{
protected:
    // The base comes first because the menus and the journal need its site. The start position is
    // taken last, so that what the set-up itself wrote to the journal is not counted.
    void SetUp() override
    {
        LoadingSite::SetUp();
        tree.addVersion(QStringLiteral("1.0.0"));
        tree.pointCurrentAt(QStringLiteral("1.0.0"));
        tree.writeList(
            QStringLiteral("1.0.0"), QString(), QString(), QString(), QStringLiteral("1.0.0"));
        openOtherFunctions();
        // The path is kept now because a successful loading closes the journal.
        journalPath = CurrentJournalPath();
        journalStart = journal().size();
    }
    // The journal written since the set-up, also after the restart closed it.
    QByteArray journalLines() const
    {
        QFile file(journalPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll().mid(journalStart) : QByteArray();
    }
    void TearDown() override
    {
        // The limit is static and one test lowers it; without this the short limit would carry
        // over into later tests.
        frmPrgLoad::SetupTimeLimitMs = 1200000;
        LoadingSite::TearDown();
    }

    // Puts a signed package and its Update.lst into the download folder. The version goes into
    // Update.lst alone; the installer brings its own, so a test can make the two disagree.
    void downloadPackage(
        const QByteArray &installer, const QString &version = QStringLiteral("1.1.0"))
    {
        putPackage(gSettings.AppDownPath + QStringLiteral("ZarnUpd.zip"), installer);
        PackageMaker::writeFile(gSettings.AppDownPath + QStringLiteral("Update.lst"),
            UpdateListText(version, QStringLiteral("Built ") + version, Database::SchemaVersion).toLatin1());
    }

    // Runs a whole loading: when this returns, the window has worked through its prompts. The
    // reference stays good for a closed window until deleteClosedWindows is called.
    frmPrgLoad &loadWithKey(const QString &key = QString::fromLatin1(Key))
    {
        frmPrgLoad &window = frmPrgLoad::showScreen(frmPrgLoad::ProgramLoading);
        window.txtTransKey->setText(key);
        window.cmdOk_Click();
        return window;
    }

    // The order of the keys is the one tree.writeList takes: current, first and second kept,
    // removed, start. An expected list can be read against the set-up directly.
    QStringList list() const
    {
        QStringList keys;
        for (const char *key :
            { "CurrentVersion", "FirstVersion", "SecondVersion", "RemovedVersion", "StartVersion" })
            keys << tree.listKey(QString::fromLatin1(key));
        return keys;
    }
    QStringList versionFolders() const
    {
        // Links are left out, so a link that points at a version folder does not count as a
        // version.
        return QDir(tree.folder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    }
    // The site's database after the window closed the program's connection.
    QVariant storedValue(const QString &sql) const
    {
        // A connection of its own, since gSettings.DBConn is closed after a successful loading.
        Database stored;
        EXPECT_TRUE(stored.openAsStored(site.databaseFile()));
        return stored.query(sql).field(0);
    }

    // Made together with the fixture, before SetUp runs, so the site must have its path by then.
    VersionTree tree { site.path() + QStringLiteral("ZarnBackup") };
    QString journalPath;
    qsizetype journalStart = 0;
};

TEST_F(ProgramLoading, ANewVersionIsInstalledBesideAndRunsAfterTheRestart)
{
    downloadPackage(VersionTree::installer(QStringLiteral("1.1.0")));
    // The QPointer turns null when the window is deleted, which the test checks further down
    // without touching a dead object.
    QPointer<frmPrgLoad> window = &loadWithKey();

    // Installed in its own folder, waiting for the restart.
    EXPECT_EQ(versionFolders(), QStringList({ QStringLiteral("1.0.0"), QStringLiteral("1.1.0") }));
    EXPECT_TRUE(QFileInfo::exists(
        tree.versionFolder(QStringLiteral("1.1.0")) + QStringLiteral("/Files.sha256")));
    // The running version's database is kept under that version's name before anything changes.
    EXPECT_TRUE(QFileInfo(tree.folder() + QStringLiteral("1.0.0.db")).isFile());
    // The new version lies ready, but neither the current link nor the version list has moved yet.
    EXPECT_EQ(tree.currentVersion(), QStringLiteral("1.0.0"));
    EXPECT_EQ(list(), QStringList({ "1.0.0", "", "", "", "1.0.0" }));
    EXPECT_EQ(boxTexts(),
        QStringList({ QStringLiteral("Do you want to try to install from hard disk?"),
            QStringLiteral("Program loading completed successfully."),
            QStringLiteral(
                "The installation is finished.\r\nPress OK to reboot the machine now.") }));
    // The engine stopped, the program's files closed, the machine restarted.
    EXPECT_EQ(host.calls, QStringList({ QStringLiteral("StopEngine") }));
    // The restart is asked for once, and the database and the journal are found closed by then, as
    // the next checks show.
    EXPECT_EQ(power.calls, QStringList({ QStringLiteral("reboot") }));
    EXPECT_FALSE(gSettings.DBConn);
    EXPECT_FALSE(IsJournalOpen());
    EXPECT_EQ(storedValue(QStringLiteral("SELECT count(*) FROM EVENT_LOG WHERE EXCEP_CODE = '999'"))
                  .toInt(),
        1);
    // The windows delete themselves through the event loop, which no test runs; the posted
    // deletions are carried out here by hand.
    deleteClosedWindows();
    EXPECT_FALSE(window);
    EXPECT_FALSE(frmSystemConfig::current());
    EXPECT_FALSE(reportMenu);
    // Both downloaded files are removed once the version is installed, so the same package is not
    // offered again.
    EXPECT_FALSE(QFileInfo::exists(gSettings.AppDownPath + QStringLiteral("ZarnUpd.zip")));
    EXPECT_FALSE(QFileInfo::exists(gSettings.AppDownPath + QStringLiteral("Update.lst")));

    const QByteArray lines = journalLines();
    EXPECT_TRUE(lines.contains("14:03:09: PERFORM PROGRAM LOADING\r\n"));
    EXPECT_TRUE(lines.contains("14:03:09: PROGRAM LOADING - installing new version 1.1.0\r\n"));
    EXPECT_TRUE(lines.contains("14:03:09: PROGRAM LOADING COMPLETED.\r\n"));
    EXPECT_TRUE(lines.contains("14:03:09: PROGRAM LOADING - The machine is rebooting for the new "
                               "version program to take place.\r\n"));
    // The transport key typed by the supervisor must not reach the journal in clear.
    EXPECT_FALSE(lines.contains(Key));

    // Before the kiosk starts again.
    const SwitchApplier::Result applied = SwitchApplier::applyForSite(site.path());
    ASSERT_EQ(applied.outcome, SwitchApplier::Outcome::Applied) << applied.message.toStdString();
    EXPECT_EQ(tree.currentVersion(), QStringLiteral("1.1.0"));
    EXPECT_EQ(list(), QStringList({ "1.1.0", "1.0.0", "", "", "1.0.0" }));
    // Version 1.1.0 is stored as the number 110.
    EXPECT_EQ(storedValue(QStringLiteral("SELECT PROGRAM_VER FROM SYSTEM_PARAM")).toInt(), 110);
    EXPECT_EQ(storedValue(QStringLiteral("SELECT PROGRAM_DATE FROM SYSTEM_PARAM")).toString(),
        QStringLiteral("Built 1.1.0"));
}

// The Update.lst beside the package is outside its signature: the version
// and its date come from what the signed installer laid out.
TEST_F(ProgramLoading, TheDateOfTheVersionIsTheInstalledVersionsOwn)
{
    putPackage(gSettings.AppDownPath + QStringLiteral("ZarnUpd.zip"), VersionTree::installer(QStringLiteral("1.1.0")));
    // Names the same version as the installer but another date, so the date found later tells
    // which of the two sources was used.
    PackageMaker::writeFile(gSettings.AppDownPath + QStringLiteral("Update.lst"),
        UpdateListText(QStringLiteral("1.1.0"), QStringLiteral("NOT FROM THE BANK"), Database::SchemaVersion).toLatin1());
    loadWithKey();
    // The box texts in the message show where the loading stopped if no restart was asked for.
    ASSERT_EQ(power.calls, QStringList({ QStringLiteral("reboot") })) << boxTexts().join(QLatin1Char('|')).toStdString();
    const SwitchApplier::Result applied = SwitchApplier::applyForSite(site.path());
    ASSERT_EQ(applied.outcome, SwitchApplier::Outcome::Applied) << applied.message.toStdString();
    EXPECT_EQ(storedValue(QStringLiteral("SELECT PROGRAM_DATE FROM SYSTEM_PARAM")).toString(),
        QStringLiteral("Built 1.1.0"));
}

// The running version's database backup takes the place of the kept one in
// one step, or the change does not happen.
TEST_F(ProgramLoading, ADatabaseBackupThatCannotBeKeptStopsTheLoading)
{
    // Something in the way of the kept database that no rename replaces.
    ASSERT_TRUE(QDir().mkpath(tree.folder() + QStringLiteral("1.0.0.db/in-the-way")));
    downloadPackage(VersionTree::installer(QStringLiteral("1.1.0")));
    loadWithKey();
    deleteClosedWindows();
    // The first box is the question about the hard disk, which mid(1) skips.
    EXPECT_EQ(boxTexts().mid(1),
        QStringList({ QStringLiteral("Program loading failed.\r\nPlease check."),
            QStringLiteral("The installation of new version is unable to proceed.\r\nPlease check.") }));
    EXPECT_TRUE(log.contains(QStringLiteral("Cannot keep the database backup ")));
    EXPECT_FALSE(QFileInfo::exists(tree.folder() + QStringLiteral("PendingSwitch.lst")));
    // The copy under the temporary name must go as well when it cannot take its final place.
    EXPECT_FALSE(QFileInfo::exists(tree.folder() + QStringLiteral("1.0.0.db.new")));
    // The folder named 1.0.0.db is the obstacle itself. That 1.1.0 is missing shows that the
    // finished installation was undone.
    EXPECT_EQ(versionFolders(), QStringList({ QStringLiteral("1.0.0"), QStringLiteral("1.0.0.db") }));
    EXPECT_TRUE(power.calls.isEmpty());
}

TEST_F(ProgramLoading, AFailedInstallationLeavesEverythingAsItWas)
{
    // An installer that must not lead to a new version, the time it is given, and the start of the
    // reason expected in the log.
    struct Case
    {
        const char *name;
        QByteArray installer;
        int timeLimitMs;
        QString reason;
    };
    // The second installer gets 300 milliseconds instead of twenty minutes. Its reason is checked
    // without the ending value, as the installer does not end by itself. The third lays out 1.2.0
    // while Update.lst promises 1.1.0.
    const Case cases[] = {
        { "an installer that fails", VersionTree::installer(QStringLiteral("1.1.0"), 3), 1200000,
            QStringLiteral("The installer ended with 3") },
        { "an installer past its limit", VersionTree::installer(QStringLiteral("1.1.0"), 0, 30),
            300, QStringLiteral("The installer ended with") },
        { "an installer of another version", VersionTree::installer(QStringLiteral("1.2.0")),
            1200000, QStringLiteral("The installed version names itself \"1.2.0\"") },
        // The applier would refuse these at every start.
        { "a version without its program",
            VersionTree::layingInstaller(QStringLiteral("1.1.0"), Database::SchemaVersion, false),
            1200000, QStringLiteral("No program ") },
        { "a version that reads an older database schema",
            VersionTree::layingInstaller(QStringLiteral("1.1.0"), Database::SchemaVersion - 1, true),
            1200000,
            QStringLiteral("Version 1.1.0 reads database schema %1, the database has schema %2")
                .arg(Database::SchemaVersion - 1)
                .arg(Database::SchemaVersion) },
    };
    // The cases share one site, so each must leave it as the set-up made it or the next one fails.
    // The package is downloaded afresh every time.
    for (const Case &c : cases) {
        downloadPackage(c.installer);
        frmPrgLoad::SetupTimeLimitMs = c.timeLimitMs;
        prompter.boxes.clear();
        log.lines.clear();
        // Taken anew for each case, so that a line from an earlier failure cannot satisfy the
        // check.
        const qsizetype start = journal().size();
        loadWithKey();
        deleteClosedWindows();
        EXPECT_EQ(boxTexts().mid(1),
            QStringList({ QStringLiteral("Program loading failed.\r\nPlease check."),
                QStringLiteral(
                    "The installation of new version is unable to proceed.\r\nPlease check.") }))
            << c.name;
        EXPECT_TRUE(journalSince(start).contains(": PROGRAM LOADING FAILED.\r\n")) << c.name;
        EXPECT_TRUE(journalSince(start).contains(
            ": PROGRAM LOADING - Program loading is not finished successfully.\r\n"))
            << c.name;
        EXPECT_TRUE(log.contains(QStringLiteral("Installing version 1.1.0 failed: ") + c.reason))
            << c.name;
        EXPECT_EQ(versionFolders(), QStringList({ QStringLiteral("1.0.0") })) << c.name;
        // The database backup is expected to be absent too, since no change is left for it to
        // belong to.
        EXPECT_FALSE(QFileInfo::exists(tree.folder() + QStringLiteral("1.0.0.db"))) << c.name;
        EXPECT_FALSE(QFileInfo::exists(tree.folder() + QStringLiteral("PendingSwitch.lst")))
            << c.name;
        EXPECT_EQ(list(), QStringList({ "1.0.0", "", "", "", "1.0.0" })) << c.name;
        EXPECT_TRUE(power.calls.isEmpty()) << c.name;
        // The program must be able to go on working, so its database connection stays open after a
        // failure.
        EXPECT_TRUE(gSettings.DBConn) << c.name;
    }
    // Checked once after the loop: none of the failures stopped the engine.
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(ProgramLoading, ARefusedPackageIsNeitherSplitNorRun)
{
    // The installer leaves this file behind when it runs, so its absence proves that the package
    // was refused before that.
    const QString marker = site.path() + QStringLiteral("installer-ran");
    const QByteArray installer = "#!/bin/sh\ntouch '" + marker.toLocal8Bit() + "'\nexit 0\n";
    struct Case
    {
        const char *name;
        std::function<void()> prepare;
        QString box;
    };
    // Each case prepares the download folder and names the one box that must follow the first
    // question. The versions in Update.lst decide the middle cases; 0.10.0 is older than 1.0.0
    // although its second part is larger.
    const Case cases[] = {
        { "a tampered package",
            [&] {
                downloadPackage(installer);
                QFile file(gSettings.AppDownPath + QStringLiteral("ZarnUpd.zip"));
                file.open(QIODevice::ReadWrite);
                // Position 120 lies behind the 100-byte header, at byte 20 of the payload. The key
                // header stays intact, so it is the signature that no longer fits.
                file.seek(120);
                file.write("#");
            },
            QStringLiteral("Unable to extract the content of the zip file.\r\nPlease check.") },
        { "a wrong key",
            [&] {
                downloadPackage(installer);
                // Replaces the package by one with a valid signature whose header was made for
                // another key than the one loadWithKey types.
                putPackage(gSettings.AppDownPath + QStringLiteral("ZarnUpd.zip"), installer,
                    QStringLiteral("0000AAAA"));
            },
            QStringLiteral("Invalid Password entered.\r\nPlease try again.") },
        { "the running version", [&] { downloadPackage(installer, QStringLiteral("1.0.0")); },
            QStringLiteral("Unable to proceed.\r\nThere is an existing version that is the same or "
                           "newer than the CD version.") },
        { "an older version", [&] { downloadPackage(installer, QStringLiteral("0.10.0")); },
            QStringLiteral("Unable to proceed.\r\nThere is an existing version that is the same or "
                           "newer than the CD version.") },
        { "a version beyond the program number",
            [&] { downloadPackage(installer, QStringLiteral("9.99.99")); },
            QStringLiteral("Invalid CD version: 9.99.99\r\nPlease check.") },
        { "a version that is a path",
            [&] { downloadPackage(installer, QStringLiteral("../../1.1.0")); },
            QStringLiteral("Invalid CD version: ../../1.1.0\r\nPlease check.") },
        { "an empty version list",
            [&] {
                // The package itself stays good; the emptied Update.lst alone must stop the
                // loading.
                downloadPackage(installer);
                PackageMaker::writeFile(
                    gSettings.AppDownPath + QStringLiteral("Update.lst"), QByteArray());
            },
            QStringLiteral("The Update.lst file is invalid.\r\nPlease check.") },
    };
    for (const Case &c : cases) {
        c.prepare();
        prompter.boxes.clear();
        loadWithKey();
        deleteClosedWindows();
        // value(1) gives an empty text when there is no second box, so a missing message fails the
        // comparison instead of reading past the list.
        EXPECT_EQ(boxTexts().value(1), c.box) << c.name;
        EXPECT_FALSE(QFileInfo::exists(marker)) << c.name;
        EXPECT_EQ(versionFolders(), QStringList({ QStringLiteral("1.0.0") })) << c.name;
        EXPECT_FALSE(QFileInfo::exists(tree.folder() + QStringLiteral("PendingSwitch.lst")))
            << c.name;
        EXPECT_TRUE(power.calls.isEmpty()) << c.name;
    }
}

TEST_F(ProgramLoading, APackageFromTheCdLeavesTheDownloadFolderAsItIs)
{
    insertCd();
    putPackage(QDir(cd.path()).filePath(QStringLiteral("ZarnUpd.zip")),
        VersionTree::installer(QStringLiteral("1.1.0")));
    PackageMaker::writeFile(QDir(cd.path()).filePath(QStringLiteral("Update.lst")),
        UpdateListText(QStringLiteral("1.1.0"), QStringLiteral("Built 1.1.0"), Database::SchemaVersion)
            .toLatin1());
    // Another version waits in the download folder. If the window took its package from there,
    // 1.2.0 would be installed instead of 1.1.0.
    downloadPackage(VersionTree::installer(QStringLiteral("1.2.0")), QStringLiteral("1.2.0"));
    const QMap<QString, QByteArray> downloaded = filesIn(gSettings.AppDownPath);
    // Answers the request to insert the CD with OK, which makes the window load from the drive.
    prompter.answers = { Prompter::Ok };
    loadWithKey();

    EXPECT_EQ(prompter.boxes.first().title, QStringLiteral("Insert Installation CD"));
    EXPECT_EQ(versionFolders(), QStringList({ QStringLiteral("1.0.0"), QStringLiteral("1.1.0") }));
    EXPECT_EQ(power.calls, QStringList({ QStringLiteral("reboot") }));
    // A package loaded from the download folder is removed afterwards; one from the CD must not
    // cause that.
    EXPECT_EQ(filesIn(gSettings.AppDownPath), downloaded);
    EXPECT_TRUE(QFileInfo::exists(QDir(cd.path()).filePath(QStringLiteral("ZarnUpd.zip"))));
}

// The package's key header is not left in the working folder once the key
// is checked, and only the supervisor's account may enter the folder.
TEST_F(ProgramLoading, TheWorkingFolderIsPrivateAndKeepsNoKeyHeader)
{
    struct Case
    {
        const char *name;
        QString key;
        QString box; // where the loading stopped
    };
    const Case cases[] = {
        { "a wrong key", QStringLiteral("0000AAAA"),
            QStringLiteral("Invalid Password entered.\r\nPlease try again.") },
        { "the right key for the running version", QString::fromLatin1(Key),
            QStringLiteral("Unable to proceed.\r\nThere is an existing version that is the same "
                           "or newer than the CD version.") },
    };
    // One package serves both cases: a wrong key stops at the key check, the right one gets as far
    // as the version check, which refuses the running version.
    downloadPackage(VersionTree::installer(QStringLiteral("1.0.0")), QStringLiteral("1.0.0"));
    for (const Case &c : cases) {
        const char *name = c.name;
        // Must stand before the window is opened, because it redirects the place where the working
        // folder is made. It also outlives the window within each round, so the last check still
        // looks in the right folder.
        const WorkFolders work;
        prompter.boxes.clear();
        loadWithKey(c.key);
        // The window is closed but not yet deleted: its folder is still there.
        const QStringList folders = work.paths();
        // The test stops here when there is no folder, since first() on an empty list is not
        // allowed.
        ASSERT_EQ(folders.size(), 1) << name;
        EXPECT_TRUE(WorkFolders::privateToOwner(folders.first())) << name;
        // The key header is gone even though the window's folder still exists, so it was removed
        // by the loading and not by the clean-up of the folder.
        EXPECT_FALSE(QFileInfo::exists(QDir(folders.first()).filePath(QStringLiteral("Licence.dat"))))
            << name;
        EXPECT_EQ(boxTexts().value(1), c.box) << name;
        deleteClosedWindows();
        // The folder goes together with its window.
        EXPECT_TRUE(work.paths().isEmpty()) << name;
    }
}

TEST_F(ProgramLoading, AVersionAsNewAsAKeptOneIsRefused)
{
    // 1.1.0 ran before and is kept; 1.0.0 was switched back to.
    tree.addVersion(QStringLiteral("1.1.0"));
    // 1.0.0 runs and 1.1.0 stands in the first kept place. The package is newer than the running
    // version, so only the kept one can be the reason for the refusal.
    tree.writeList(QStringLiteral("1.0.0"), QStringLiteral("1.1.0"), QString(), QString(),
        QStringLiteral("1.0.0"));
    downloadPackage(VersionTree::installer(QStringLiteral("1.1.0")));
    loadWithKey();
    EXPECT_EQ(boxTexts().value(1),
        QStringLiteral("Unable to proceed.\r\nThere is an existing version that is the same or "
                       "newer than the CD version."));

    // A kept version whose folder is gone does not count.
    QDir(tree.versionFolder(QStringLiteral("1.1.0"))).removeRecursively();
    prompter.boxes.clear();
    deleteClosedWindows();
    openOtherFunctions();
    loadWithKey();
    EXPECT_EQ(boxTexts().value(1), QStringLiteral("Program loading completed successfully."));
    EXPECT_TRUE(log.contains(QStringLiteral("First Version Path: ") + tree.folder()
        + QStringLiteral("1.1.0 not found.")));
}

// Version 1.2.0 runs; 1.1.0 and 1.0.0 (the start version) are kept.
class VersionSwitching : public ProgramLoading
{
protected:
    // Builds on the base set-up, which leaves 1.0.0 current, and then moves the link and rewrites
    // the list. The kept versions stand newest first, so row 0 of the screen is 1.1.0 and row 1 is
    // 1.0.0.
    void SetUp() override
    {
        ProgramLoading::SetUp();
        tree.addVersion(QStringLiteral("1.1.0"));
        tree.addVersion(QStringLiteral("1.2.0"));
        tree.pointCurrentAt(QStringLiteral("1.2.0"));
        tree.writeList(QStringLiteral("1.2.0"), QStringLiteral("1.1.0"), QStringLiteral("1.0.0"),
            QString(), QStringLiteral("1.0.0"));
    }

    // Opens the switching screen, selects a row, and clicks OK with one answer ready for the
    // confirmation. A negative row selects nothing; any other must exist in the list.
    frmPrgLoad &switchTo(int row, Prompter::Button answer = Prompter::Yes)
    {
        frmPrgLoad &window = frmPrgLoad::showScreen(frmPrgLoad::VersionSwitching);
        if (row >= 0)
            window.lstSelVersion->item(row)->setSelected(true);
        prompter.answers = { answer };
        window.cmdOk_Click();
        return window;
    }
};

TEST_F(VersionSwitching, TheScreenListsTheKeptVersions)
{
    frmPrgLoad &window = frmPrgLoad::showScreen(frmPrgLoad::VersionSwitching);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("MIV Program Version Switching"));
    // isVisibleTo asks whether the field would show inside its window, so the answer does not
    // depend on the window being on a screen.
    EXPECT_FALSE(window.txtTransKey->isVisibleTo(&window));
    ASSERT_EQ(window.lstSelVersion->count(), 2);
    EXPECT_EQ(window.lstSelVersion->item(0)->text(), QStringLiteral("1. Version 1.1.0"));
    EXPECT_EQ(window.lstSelVersion->item(1)->text(), QStringLiteral("2. Version 1.0.0"));
    EXPECT_TRUE(journalSince(journalStart).endsWith(": PERFORM PROGRAM VERSION SWITCHING\r\n"));
}

TEST_F(VersionSwitching, AKeptVersionRunsAfterTheRestart)
{
    // Row 0 is 1.1.0, the first kept version.
    switchTo(0);
    EXPECT_EQ(boxTexts(),
        QStringList({ QStringLiteral("Are you sure that you want to switch program version?"),
            QStringLiteral("The program version switching is ready to take place.\r\nPress OK to "
                           "proceed to reboot the machine.") }));
    EXPECT_TRUE(journalLines().contains(
        ": PROGRAM VERSION SWITCHING FROM VERSION: 1.2.0 TO VERSION: 1.1.0\r\n"));
    EXPECT_TRUE(journalLines().contains(": PROGRAM VERSION SWITCHING COMPLETED\r\n"));
    EXPECT_EQ(power.calls, QStringList({ QStringLiteral("reboot") }));
    EXPECT_EQ(host.calls, QStringList({ QStringLiteral("StopEngine") }));
    // Nothing names 1.1.0 before it runs.
    EXPECT_EQ(tree.currentVersion(), QStringLiteral("1.2.0"));
    EXPECT_EQ(list(), QStringList({ "1.2.0", "1.1.0", "1.0.0", "", "1.0.0" }));
    // The database of the version being left is kept, so that it belongs to 1.2.0 when that
    // version becomes a kept one.
    EXPECT_TRUE(QFileInfo(tree.folder() + QStringLiteral("1.2.0.db")).isFile());

    ASSERT_EQ(SwitchApplier::applyForSite(site.path()).outcome, SwitchApplier::Outcome::Applied);
    EXPECT_EQ(tree.currentVersion(), QStringLiteral("1.1.0"));
    // The two versions change places: 1.2.0 takes the first kept place that 1.1.0 gave up, while
    // 1.0.0 stays where it was.
    EXPECT_EQ(list(), QStringList({ "1.1.0", "1.2.0", "1.0.0", "", "1.0.0" }));
    EXPECT_EQ(storedValue(QStringLiteral("SELECT PROGRAM_VER FROM SYSTEM_PARAM")).toInt(), 110);
    EXPECT_EQ(storedValue(QStringLiteral("SELECT PROGRAM_DATE FROM SYSTEM_PARAM")).toString(),
        QStringLiteral("Built 1.1.0"));
}

TEST_F(VersionSwitching, AVersionThatCannotRunIsNotSwitchedTo)
{
    // One way to make a switch impossible, the row and answer given, and the box that follows the
    // confirmation. An empty text means that no further box may come.
    struct Case
    {
        const char *name;
        std::function<void()> prepare;
        int row;
        Prompter::Button answer;
        QString box;
    };
    const QString notCompleted = QStringLiteral("The restore of the backup copy of the selected "
                                                "version is not completed.\r\nPlease check.");
    const Case cases[] = {
        { "declined", [] {}, 0, Prompter::No, QString() },
        { "nothing selected", [] {}, -1, Prompter::Yes,
            QStringLiteral("Please select a program version for switching.") },
        { "a changed file",
            [&] {
                // The file's content no longer agrees with the version's file list, although the
                // file is still there.
                PackageMaker::writeFile(tree.versionFolder("1.1.0") + "/lib/libzarn.so", "patched");
            },
            0, Prompter::Yes, notCompleted },
        { "a folder without its file list",
            [&] { QFile::remove(tree.versionFolder("1.1.0") + "/Files.sha256"); }, 0, Prompter::Yes,
            notCompleted },
        { "an older database schema",
            [&] {
                // The folder is removed first, so that nothing of the version with the current
                // schema remains. Row 1 of this case is 1.0.0.
                QDir(tree.versionFolder("1.0.0")).removeRecursively();
                tree.addVersion(QStringLiteral("1.0.0"), 0);
            },
            1, Prompter::Yes,
            QStringLiteral("Unable to proceed to switch the program version.\r\nThe restore of the "
                           "backup copy of the selected version is not successful.") },
        { "no program",
            [&] {
                QDir(tree.versionFolder("1.1.0")).removeRecursively();
                tree.addVersion(QStringLiteral("1.1.0"), Database::SchemaVersion, false);
            },
            0, Prompter::Yes,
            QStringLiteral(
                "Unable to proceed to switch program version.\r\nProgram file not found") },
        { "a missing folder", [&] { QDir(tree.versionFolder("1.1.0")).removeRecursively(); }, 0,
            Prompter::Yes,
            QStringLiteral("The selected backup version 1.1.0 does not exist.\r\nPlease check.") },
    };
    // The running version, the list and the power are checked after every case, because a refusal
    // must come before the first lasting change.
    for (const Case &c : cases) {
        c.prepare();
        prompter.boxes.clear();
        switchTo(c.row, c.answer);
        deleteClosedWindows();
        EXPECT_EQ(boxTexts().value(1), c.box) << c.name;
        EXPECT_EQ(tree.currentVersion(), QStringLiteral("1.2.0")) << c.name;
        EXPECT_EQ(list(), QStringList({ "1.2.0", "1.1.0", "1.0.0", "", "1.0.0" })) << c.name;
        EXPECT_FALSE(QFileInfo::exists(tree.folder() + QStringLiteral("PendingSwitch.lst")))
            << c.name;
        // Not even a database backup may be left behind by a refused switch.
        EXPECT_FALSE(QFileInfo::exists(tree.folder() + QStringLiteral("1.2.0.db"))) << c.name;
        EXPECT_TRUE(QFileInfo(tree.versionFolder(QStringLiteral("1.2.0"))).isDir()) << c.name;
        EXPECT_TRUE(power.calls.isEmpty()) << c.name;
        EXPECT_FALSE(frmPrgLoad::current()) << c.name;
        // Both kept versions are laid out again, as a case may have damaged or removed either of
        // them and the next one expects them whole.
        tree.addVersion(QStringLiteral("1.1.0"));
        tree.addVersion(QStringLiteral("1.0.0"));
    }
}

TEST_F(VersionSwitching, ADatabaseBackupThatCannotBeKeptStopsTheSwitch)
{
    // A folder with something in it stands where the backup belongs, and a rename cannot replace
    // it with a file.
    ASSERT_TRUE(QDir().mkpath(tree.folder() + QStringLiteral("1.2.0.db/in-the-way")));
    switchTo(0);
    deleteClosedWindows();
    EXPECT_EQ(boxTexts().value(1),
        QStringLiteral("The backup of the current running version is not successful.\r\nPlease check."));
    EXPECT_TRUE(log.contains(QStringLiteral("Cannot keep the database backup ")));
    EXPECT_FALSE(QFileInfo::exists(tree.folder() + QStringLiteral("PendingSwitch.lst")));
    // Neither the change record nor the temporary copy may remain, otherwise the next start would
    // find traces of a switch that did not happen.
    EXPECT_FALSE(QFileInfo::exists(tree.folder() + QStringLiteral("1.2.0.db.new")));
    EXPECT_TRUE(power.calls.isEmpty());
}

TEST_F(VersionSwitching, WithoutKeptVersionsThereIsNothingToSwitchTo)
{
    tree.writeList(
        QStringLiteral("1.2.0"), QString(), QString(), QString(), QStringLiteral("1.0.0"));
    // There is no row to select, yet the message speaks of missing versions and not of a missing
    // selection.
    frmPrgLoad &window = switchTo(-1);
    EXPECT_EQ(window.lstSelVersion->count(), 0);
    EXPECT_EQ(boxTexts().value(1),
        QStringLiteral("There is no other program versions available for switching."));
    EXPECT_TRUE(journalSince(journalStart)
                    .endsWith(": PROGRAM VERSION SWITCHING - There is no other program versions "
                              "available for switching.\r\n"));
}

// A change recorded before waits for the restart: neither a loading nor a
// switch takes its place, and the supervisor is told which version waits.
TEST_F(VersionSwitching, AChangeWaitingForTheRestartIsNotReplaced)
{
    tree.addVersion(QStringLiteral("1.3.0"));
    // Records a loading that leads from 1.2.0 to 1.3.0, as if the machine had not yet been
    // restarted.
    const PendingSwitch waiting { PendingSwitch::Kind::Load, QStringLiteral("1.2.0"),
        QStringLiteral("1.3.0"), QStringLiteral("Built 1.3.0") };
    const QString recordFile = tree.folder() + QStringLiteral("PendingSwitch.lst");
    ASSERT_TRUE(waiting.write(recordFile));
    QFile record(recordFile);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    // The exact bytes are kept for comparison, so even a rewritten record with another content
    // would be noticed.
    const QByteArray recorded = record.readAll();
    record.close();
    // A newer version than the waiting one, so that neither the package nor its version gives a
    // reason to refuse.
    downloadPackage(VersionTree::installer(QStringLiteral("1.4.0")), QStringLiteral("1.4.0"));
    const QStringList folders = versionFolders();

    // The same waiting change met from each of the two screens, with the title and the journal
    // line that belong to the screen.
    struct Case
    {
        const char *name;
        frmPrgLoad::Screen screen;
        QString title;
        QByteArray journalLine;
    };
    const Case cases[] = {
        { "a loading", frmPrgLoad::ProgramLoading, QStringLiteral("Program Loading"),
            "14:03:09: PROGRAM LOADING - The change to version 1.3.0 is waiting for the machine to "
            "restart.\r\n" },
        { "a switch", frmPrgLoad::VersionSwitching, QStringLiteral("Program Version Switching"),
            "14:03:09: PROGRAM VERSION SWITCHING - The change to version 1.3.0 is waiting for the "
            "machine to "
            "restart.\r\n" },
    };
    for (const Case &c : cases) {
        prompter.boxes.clear();
        const qsizetype start = journal().size();
        frmPrgLoad &window = frmPrgLoad::showScreen(c.screen);
        // Key, selection and answer are all supplied, whichever screen is open, so no missing
        // input can be the cause of the refusal.
        window.txtTransKey->setText(QString::fromLatin1(Key));
        if (window.lstSelVersion->count() > 0)
            window.lstSelVersion->item(0)->setSelected(true);
        prompter.answers = { Prompter::Yes };
        window.cmdOk_Click();
        // Exactly one box: the refusal comes before any question, and the prepared answer is not
        // used up. The test stops here otherwise, as the next checks read that box.
        ASSERT_EQ(prompter.boxes.size(), 1)
            << c.name << ": " << boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(prompter.boxes.at(0).title, c.title) << c.name;
        EXPECT_EQ(prompter.boxes.at(0).text,
            QStringLiteral("Unable to proceed.\r\nThe change to version 1.3.0 is waiting for the "
                           "machine to restart."))
            << c.name;
        EXPECT_TRUE(journalSince(start).endsWith(c.journalLine))
            << c.name << ": " << journalSince(start).toStdString();
        // The file object is opened again for each case, because reading must start at the
        // beginning of what is on disk now.
        ASSERT_TRUE(record.open(QIODevice::ReadOnly));
        EXPECT_EQ(record.readAll(), recorded) << c.name;
        record.close();
        EXPECT_EQ(versionFolders(), folders) << c.name;
        EXPECT_FALSE(QFileInfo::exists(tree.folder() + QStringLiteral("1.2.0.db"))) << c.name;
        EXPECT_TRUE(power.calls.isEmpty()) << c.name;
        EXPECT_TRUE(host.calls.isEmpty()) << c.name;
        deleteClosedWindows();
        EXPECT_FALSE(frmPrgLoad::current()) << c.name;
    }
    // The refused package stays in the download folder and can be loaded after the restart.
    EXPECT_TRUE(QFileInfo::exists(gSettings.AppDownPath + QStringLiteral("ZarnUpd.zip")));
}

TEST_F(VersionSwitching, WithoutTheVersionListNothingStarts)
{
    // Removed after the set-up has written it, so the version folders are still complete and the
    // list alone is missing.
    QFile::remove(tree.folder() + QStringLiteral("Versions.lst"));
    switchTo(-1);
    // This is the very first box; no confirmation is asked before it.
    EXPECT_EQ(boxTexts().value(0),
        QStringLiteral("Unable to proceed.\r\nThe file <Versions.lst> does not exist."));
    EXPECT_EQ(prompter.boxes.value(0).title, QStringLiteral("Program Versions"));
    // The window stays open here, unlike after the refusals above, which close it.
    EXPECT_TRUE(frmPrgLoad::current()->isVisible());
}

} // namespace
