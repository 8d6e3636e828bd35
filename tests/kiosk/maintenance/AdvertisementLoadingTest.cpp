/*
 * Runs the loading of a signed advertisement package from key entry to the final box, and checks
 * that the advertisement folder and the PROMO_SEQ table end up either as before or fully replaced.
 * Most tests call load() inside the test process. Those about a loading cut short or a refused
 * deletion run it in a child process, then call site.start() to see what the kiosk's next start
 * repairs. The snapshots taken in SetUp are the reference for "nothing changed", and the journal
 * is compared from a remembered position.
 */
#include "LoadingSite.h"

#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/ProgramStartup.h"
#include "kiosk/maintenance/OnScreenKeypad.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class AdvertisementLoading : public LoadingSite
{
protected:
    void SetUp() override
    {
        LoadingSite::SetUp();
        // The old files have other names than the new ones in adsArchive(), so a loading that
        // merged the two sets instead of replacing one with the other would show.
        PackageMaker::writeFile(gSettings.AdsPath + QStringLiteral("01K.jpg"), "old one");
        PackageMaker::writeFile(gSettings.AdsPath + QStringLiteral("02K.gif"), "old two");
        exec(QStringLiteral(
            "UPDATE PROMO_SEQ SET SCREEN_NO = '01', PROMO_PATH = '01K.jpg' WHERE \"INDEX\" = 1"));
        exec(QStringLiteral(
            "UPDATE PROMO_SEQ SET SCREEN_NO = '02', PROMO_PATH = '02K.gif' WHERE \"INDEX\" = 2"));
        // The snapshots come last, once the files and rows are in place; taken earlier, they would
        // make an untouched site look changed.
        adsBefore = filesIn(gSettings.AdsPath);
        sequenceBefore = sequence();
        journalStart = journal().size();
    }

    QString downloadPackage() const
    {
        return gSettings.AdvDownPath + QStringLiteral("Zarnadvs.zip");
    }
    QByteArray adsArchive() const
    {
        return PackageMaker::archive(
            { { QStringLiteral("05K.jpg"), "new five" }, { QStringLiteral("07K.avi"), "movie" } });
    }

    // The window opened from the menu and OK pressed with the key typed.
    frmLoadMiv &load(const QString &key = QString::fromLatin1(Key))
    {
        frmLoadMiv &window = SupervisorWindow<frmLoadMiv>::show();
        window.txtTransKey->setText(key);
        // The handler is called directly and the whole loading has run when it returns. The window
        // is then closed at most, so the reference stays usable until deleteClosedWindows().
        window.cmdOk_Click();
        return window;
    }

    // Gives each row as number, colon and file name in INDEX order. An emptied row reads "00:",
    // the form that emptySequence() repeats.
    QStringList sequence()
    {
        QStringList rows;
        Recordset rs = db().query(
            QStringLiteral("SELECT SCREEN_NO, PROMO_PATH FROM PROMO_SEQ ORDER BY \"INDEX\""));
        for (; !rs.EOF_(); rs.MoveNext())
            rows << rs.field(0).toString() + QLatin1Char(':') + rs.field(1).toString();
        return rows;
    }

    void expectNothingChanged(const char *name)
    {
        EXPECT_EQ(filesIn(gSettings.AdsPath), adsBefore) << name;
        EXPECT_EQ(sequence(), sequenceBefore) << name;
    }

    // The loading as a program of its own on this site (the kiosk's start-up,
    // then the window with the key typed), with the kill shim preloaded and
    // its settings in `shim`. True when it ended by itself; its boxes, as
    // "title | text" lines, in *boxes.
    bool runLoadingProgram(const QMap<QString, QString> &shim, QString *boxes)
    {
        // The child goes through the kiosk's own start-up on this same site, so the test process
        // gives up its instance lock first.
        releaseInstanceLock();
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The shim is set only in the child's environment, so file changes made by the test
        // process itself are never refused or cut short.
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ZARN_KILL_SHIM));
        for (auto setting = shim.cbegin(); setting != shim.cend(); ++setting)
            environment.insert(setting.key(), setting.value());
        program.setProcessEnvironment(environment);
        // The fixed clock time is handed over so that the child's journal lines carry the same
        // time stamp as those of the test process.
        program.start(QStringLiteral(ZARN_ADS_LOADING),
            { site.path(), QString::fromLatin1(Key), clock.now().toString(Qt::ISODate) });
        EXPECT_TRUE(program.waitForFinished(60000));
        *boxes = QString::fromUtf8(program.readAllStandardError());
        // A child killed by a signal is not a normal exit and gives false, which the kill test
        // expects. A child that ended by itself must also have returned 0, otherwise a start-up
        // error would pass for a finished loading.
        const bool ended = program.exitStatus() == QProcess::NormalExit;
        EXPECT_TRUE(!ended || program.exitCode() == 0) << boxes->toStdString();
        return ended;
    }

    // What lies beside the site's folders whose names start with the
    // advertisement folder's: only that folder, once nothing waits.
    QStringList besideTheAdvertisements() const
    {
        // absolutePath() drops the trailing separator; with it, fileName() would be empty and the
        // pattern would match everything on the site.
        const QString ads = QFileInfo(QDir(gSettings.AdsPath).absolutePath()).fileName();
        return QDir(site.path())
            .entryList({ ads + QLatin1Char('*') }, QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    QMap<QString, QByteArray> newAds() const
    {
        return { { QStringLiteral("05K.jpg"), "new five" },
            { QStringLiteral("07K.avi"), "movie" } };
    }
    QStringList emptySequence() const
    {
        return QStringList(sequenceBefore.size(), QStringLiteral("00:"));
    }

    // State of the site before the loading, taken once in SetUp. A test that loads several times
    // has to restore the files and rows itself.
    QMap<QString, QByteArray> adsBefore;
    QStringList sequenceBefore;
    qsizetype journalStart = 0;
};

TEST_F(AdvertisementLoading, ASignedPackageReplacesTheAdvertisementsAndEmptiesTheSequence)
{
    putPackage(downloadPackage(), adsArchive());
    // A QPointer becomes null when its window is deleted. That lets the end of the test tell a
    // window that is only closed from one that is gone.
    QPointer<frmLoadMiv> window = &load();

    EXPECT_EQ(filesIn(gSettings.AdsPath),
        (QMap<QString, QByteArray> {
            { QStringLiteral("05K.jpg"), "new five" }, { QStringLiteral("07K.avi"), "movie" } }));
    for (const QString &row : sequence())
        EXPECT_EQ(row, QStringLiteral("00:"));
    // The question about the hard disk comes first when no CD is in, and the outcome is the second
    // box. Later tests rely on this order when they read boxTexts().value(1).
    EXPECT_EQ(boxTexts(),
        QStringList({ QStringLiteral("Do you want to try to install from hard disk?"),
            QStringLiteral("Advertising graphics loading completed successfully.") }));
    EXPECT_EQ(journalSince(journalStart),
        QByteArray("05Mar2026 14:03:09: PERFORM LOAD MIV ADVERTISING GRAPHICS\r\n"
                   "05Mar2026 14:03:09: ADVERTISING GRAPHICS LOADING COMPLETED.\r\n"));
    // The loaded package goes; the key is written nowhere.
    EXPECT_FALSE(QFileInfo::exists(downloadPackage()));
    EXPECT_FALSE(QFileInfo::exists(downloadPackage() + QStringLiteral(".sig")));
    EXPECT_FALSE(journal().contains(Key));
    EXPECT_FALSE(log.contains(QString::fromLatin1(Key)));
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(window->txtTransKey->echoMode(), QLineEdit::Password);
    deleteClosedWindows();
    EXPECT_FALSE(window);
}

TEST_F(AdvertisementLoading, APackageFromTheCdLeavesTheDownloadFolderAsItIs)
{
    insertCd();
    // Both places hold a signed package, but with different files. Finding 05K and 07K afterwards,
    // and not 09K, proves that the CD's package was the one loaded.
    putPackage(QDir(cd.path()).filePath(QStringLiteral("Zarnadvs.zip")), adsArchive());
    putPackage(
        downloadPackage(), PackageMaker::archive({ { QStringLiteral("09K.jpg"), "other" } }));
    prompter.answers = { Prompter::Ok };
    load();

    EXPECT_EQ(filesIn(gSettings.AdsPath).keys(),
        QStringList({ QStringLiteral("05K.jpg"), QStringLiteral("07K.avi") }));
    EXPECT_EQ(prompter.boxes.first().title, QStringLiteral("Insert Installation CD"));
    // Unlike a package loaded from the download folder, the one on the CD is not deleted, and the
    // unused download stays too.
    EXPECT_TRUE(QFileInfo::exists(downloadPackage()));
    EXPECT_TRUE(QFileInfo::exists(QDir(cd.path()).filePath(QStringLiteral("Zarnadvs.zip"))));
}

TEST_F(AdvertisementLoading, EveryRefusalKeepsTheAdvertisementsAndTheSequence)
{
    struct Case
    {
        const char *name;
        std::function<void()> prepare;
        QList<Prompter::Button> answers;
        QString box;
        QByteArray journalLine;
        // False where the package is correctly signed but its content is unusable, as the loading
        // then deletes it, and also where there was none to begin with. A wrong key, a failed
        // signature or an aborted loading leaves the package in place.
        bool packageStays;
    };
    const Case cases[] = {
        { "no medium, no hard disk", [] {}, { Prompter::No },
            QStringLiteral("Advertising graphics loading is aborted."),
            ": ADVERTISING GRAPHICS LOADING - Advertising graphics loading is aborted.", true },
        { "no package", [this] { QFile::remove(downloadPackage()); }, {},
            QStringLiteral("The zip file does not exist.\r\nPlease check."),
            ": ADVERTISING GRAPHICS LOADING - The zip file does not exist.", false },
        { "a wrong key",
            [this] { putPackage(downloadPackage(), adsArchive(), QStringLiteral("F0F0F0F0F0")); },
            {}, QStringLiteral("Invalid Password entered.\r\nPlease try again."),
            ": ADVERTISING GRAPHICS LOADING - Invalid Password entered.", true },
        { "a tampered package",
            [this] {
                QFile file(downloadPackage());
                file.open(QIODevice::ReadWrite);
                // One byte changes after signing while the .sig file stays as it was, so the two
                // no longer match. The refusal is about extracting the content, not about the
                // password.
                file.seek(150);
                file.write("X");
            },
            {}, QStringLiteral("Unable to extract the content of the zip file.\r\nPlease check."),
            ": ADVERTISING GRAPHICS LOADING - Unable to extract the content of the zip file.",
            true },
        { "an unsigned package",
            [this] { QFile::remove(downloadPackage() + QStringLiteral(".sig")); }, {},
            QStringLiteral("Unable to extract the content of the zip file.\r\nPlease check."),
            ": ADVERTISING GRAPHICS LOADING - Unable to extract the content of the zip file.",
            true },
        { "a package of the header only", [this] { putPackage(downloadPackage(), QByteArray()); },
            {}, QStringLiteral("Unable to extract the content of the zip file.\r\nPlease check."),
            ": ADVERTISING GRAPHICS LOADING - Unable to extract the content of the zip file.",
            false },
        { "an entry with a path",
            [this] {
                // The first entry is acceptable and the second would land outside the
                // advertisement folder, so the signed package has to be refused as a whole.
                putPackage(downloadPackage(),
                    PackageMaker::archive({ { QStringLiteral("05K.jpg"), "five" },
                        { QStringLiteral("../01K.jpg"), "evil" } }));
            },
            {}, QStringLiteral("Advertising graphics loading failed.\r\nPlease check."),
            ": ADVERTISING GRAPHICS LOADING FAILED.", false },
        { "a payload that is no archive",
            [this] { putPackage(downloadPackage(), "#!/bin/sh\nrm -rf /\n"); }, {},
            QStringLiteral("Advertising graphics loading failed.\r\nPlease check."),
            ": ADVERTISING GRAPHICS LOADING FAILED.", false },
    };
    for (const Case &c : cases) {
        // Every case starts from a complete, valid package, which prepare() then spoils. This also
        // replaces a package that the previous case deleted.
        putPackage(downloadPackage(), adsArchive());
        c.prepare();
        prompter.boxes.clear();
        prompter.answers = c.answers;
        // Taken after prepare() and before the loading, so a line left by an earlier case cannot
        // satisfy the check.
        const qsizetype start = journal().size();
        load();
        deleteClosedWindows();
        expectNothingChanged(c.name);
        // The first box is the question about the hard disk. value(1) gives an empty string when
        // there was no second box, so the case fails with its name instead of stopping the
        // program.
        EXPECT_EQ(boxTexts().value(1), c.box) << c.name;
        EXPECT_TRUE(journalSince(start).contains(c.journalLine)) << c.name;
        EXPECT_EQ(QFileInfo::exists(downloadPackage()), c.packageStays) << c.name;
        EXPECT_FALSE(SupervisorWindow<frmLoadMiv>::current()) << c.name;
    }
}

// The roll-back cannot put the old advertisements back (the advertisement
// folder was replaced by a file while the new ones were refused): their
// backup stays, and the log says where.
TEST_F(AdvertisementLoading, ABackupThatCannotBeRolledBackIsKeptAndTold)
{
    putPackage(downloadPackage(),
        PackageMaker::archive({ { QStringLiteral("05K.jpg"), "five" }, { QStringLiteral("../01K.jpg"), "evil" } }));
    const QString adsFolder = QDir(gSettings.AdsPath).absolutePath();
    // The callback runs while the failure box is shown, which is after the new files were refused
    // and before the roll-back. Spoiling the folder any earlier would test another failure.
    prompter.onAsk = [&](const Prompter::Box &box) {
        if (box.text.startsWith(QStringLiteral("Advertising graphics loading failed."))) {
            QDir(adsFolder).removeRecursively();
            // A plain file under the folder's own name keeps the folder from being put back.
            PackageMaker::writeFile(adsFolder, "in the way");
        }
    };
    const qsizetype start = journal().size();
    load();
    deleteClosedWindows();
    // The callback refers to a local variable of this test, so it must not stay set beyond it.
    prompter.onAsk = nullptr;
    EXPECT_TRUE(boxTexts().contains(QStringLiteral("Advertising graphic files are rolled back unsuccessfully.\r\n"
                                                   "Please consult with your System Administrator for further action.")));
    const QString told = QStringLiteral("The advertisements before the loading are kept in ");
    QString kept;
    // The backup's path is known only from the log, so it is cut out of the line after the fixed
    // words. The check below then opens that very folder and expects exactly the old files in it.
    for (const QString &line : log.lines) {
        if (line.contains(told))
            kept = line.mid(line.indexOf(told) + told.size()).trimmed();
    }
    ASSERT_FALSE(kept.isEmpty()) << log.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(filesIn(kept), adsBefore);
    EXPECT_TRUE(journalSince(start).contains(told.toUtf8() + kept.toUtf8()));
}

// A loading cut short while the new files were written (the program killed
// as a power cut would) is rolled back when the kiosk starts again.
TEST_F(AdvertisementLoading, ALoadingKilledWhileExtractingIsRolledBackAtTheNextStart)
{
    // The second file outgrows the file size the loading may write.
    constexpr rlim_t WriteLimit = 1 << 20;
    // The limit is 1 MiB and the second file 2 MiB, so the child is stopped partway through it,
    // after 05K.jpg could be written. The package itself is made before the fork, where no limit
    // applies.
    putPackage(downloadPackage(),
        PackageMaker::archive({ { QStringLiteral("05K.jpg"), "new five" },
            { QStringLiteral("07K.avi"), QByteArray(2 * WriteLimit, '\0') } }));
    // The limits are set in the child alone, since a lowered hard limit could not be raised again
    // in the test process. The child leaves through _exit, so it does not run the fixture's
    // tear-down on the site that both share.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlimit limit { WriteLimit, WriteLimit };
        // The signal that ends the child would normally leave a core dump; a limit of 0 prevents
        // that.
        const rlimit noCore { 0, 0 };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::setrlimit(RLIMIT_CORE, &noCore);
        load();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // SIGXFSZ is what the system sends for writing beyond the file size limit. If the loading had
    // come to an end instead, the child would have exited with 0 and the test would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the loading was not cut short: " << status;
    // The folder must already differ from the old state here, otherwise the check after the start
    // would pass without any roll-back.
    EXPECT_NE(filesIn(gSettings.AdsPath), adsBefore);

    ASSERT_TRUE(site.start());
    EXPECT_EQ(filesIn(gSettings.AdsPath), adsBefore);
    EXPECT_EQ(sequence(), sequenceBefore);
}

// The package's key header is not left in the working folder once the key
// is checked, and only the supervisor's account may enter the folder.
// The loading killed from outside (SIGKILL, as a power cut) just before each
// of its changes to a file, from its first change of the advertisement
// folder on, and the kiosk started again: the advertisements are the old
// ones or the new ones, whole, the sequence names no file the folder lacks,
// and nothing is left waiting beside the folder.
TEST_F(AdvertisementLoading, AKillAtAnyStepLeavesTheOldOrTheNewAdvertisementsWhole)
{
    const QString adsFolder = QDir(gSettings.AdsPath).absolutePath();
    const QStringList oldSequence = sequenceBefore;
    int oldKept = 0;
    int newKept = 0;
    // Each round kills the loading one change later than the round before. The number of changes
    // is not known in advance, so the loop ends with the first round in which the loading
    // finishes, and the bound of 500 catches one that never does.
    for (int n = 1;; ++n) {
        ASSERT_LT(n, 500) << "the loading was still being killed";
        // SetUp runs only once per test, so each round rebuilds the site itself: everything beside
        // and including the advertisement folder goes, then the old files, the old rows and the
        // package are put back.
        for (const QString &name : besideTheAdvertisements())
            ASSERT_TRUE(QDir(site.path() + name).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(adsFolder));
        for (auto file = adsBefore.cbegin(); file != adsBefore.cend(); ++file)
            ASSERT_TRUE(PackageMaker::writeFile(gSettings.AdsPath + file.key(), file.value()));
        // All rows are emptied first, because a round that got further may have left rows other
        // than the two set next.
        exec(QStringLiteral("UPDATE PROMO_SEQ SET SCREEN_NO = '00', PROMO_PATH = ''"));
        exec(QStringLiteral(
            "UPDATE PROMO_SEQ SET SCREEN_NO = '01', PROMO_PATH = '01K.jpg' WHERE \"INDEX\" = 1"));
        exec(QStringLiteral(
            "UPDATE PROMO_SEQ SET SCREEN_NO = '02', PROMO_PATH = '02K.gif' WHERE \"INDEX\" = 2"));
        ASSERT_EQ(sequence(), oldSequence);
        putPackage(downloadPackage(), adsArchive());

        QString boxes;
        const bool ended
            = runLoadingProgram({ { QStringLiteral("ZARN_TEST_KILL_AT"), QString::number(n) },
                                    { QStringLiteral("ZARN_TEST_KILL_FROM"), adsFolder } },
                &boxes);
        // The kiosk's start is what repairs the site, so the folder is looked at only after it.
        ASSERT_TRUE(site.start()) << "killed at change " << n;
        const QMap<QString, QByteArray> ads = filesIn(gSettings.AdsPath);
        EXPECT_EQ(besideTheAdvertisements(), QStringList { QFileInfo(adsFolder).fileName() })
            << "killed at change " << n;
        if (ended) {
            // No n-th change: the loading went through by itself.
            EXPECT_EQ(ads, newAds());
            EXPECT_EQ(sequence(), emptySequence());
            EXPECT_TRUE(boxes.contains(
                QStringLiteral("Advertising graphics loading completed successfully.")))
                << boxes.toStdString();
            break;
        }
        if (ads == adsBefore) {
            ++oldKept;
            // With the old files in place, both the old and the emptied sequence are accepted: a
            // kill may fall after the rows were emptied, and an empty sequence names no missing
            // file.
            EXPECT_TRUE(sequence() == oldSequence || sequence() == emptySequence())
                << "killed at change " << n << ": "
                << sequence().join(QLatin1Char(',')).toStdString();
        } else {
            ++newKept;
            EXPECT_EQ(ads, newAds()) << "killed at change " << n;
            // With the new files in place the old sequence would name 01K.jpg and 02K.gif, which
            // are gone, so only the emptied one is right.
            EXPECT_EQ(sequence(), emptySequence()) << "killed at change " << n;
        }
    }
    // Both outcomes must have occurred, which shows that the kills fell on either side of the
    // point where the new files take over.
    EXPECT_GT(oldKept, 0);
    EXPECT_GT(newKept, 0);
}

// One of the old files cannot be deleted when the loading drops them: the
// new advertisements stay, the supervisor is not told that the loading
// completed, and the next start deletes what is left of the old ones in
// place of putting it back; the next loading goes through.
TEST_F(AdvertisementLoading, AnOldFileThatCannotBeDeletedIsRemovedAtTheNextStartNotPutBack)
{
    putPackage(downloadPackage(), adsArchive());
    QString boxes;
    // The shim refuses the deletion of 02K.gif only. The loading must still end by itself, so this
    // is a failure it has to report, not a kill.
    ASSERT_TRUE(runLoadingProgram(
        { { QStringLiteral("ZARN_TEST_REFUSE_DELETE"), QStringLiteral("02K.gif") } }, &boxes));
    EXPECT_FALSE(boxes.contains(QStringLiteral("completed"))) << boxes.toStdString();
    EXPECT_TRUE(boxes.contains(
        QStringLiteral("Advertising Graphics Loading | "
                       "The new advertising graphics are loaded, but the old ones could not be "
                       "removed.\r\nPlease consult with your System Administrator for further "
                       "action.")))
        << boxes.toStdString();
    const QByteArray lines = journalSince(journalStart);
    EXPECT_TRUE(lines.contains(
        "05Mar2026 14:03:09: ADVERTISING GRAPHICS LOADING - The old advertising graphics "
        "could not be removed.\r\n"))
        << lines.toStdString();
    EXPECT_FALSE(lines.contains("COMPLETED"));
    // The failed deletion does not undo the loading: the new files and the emptied sequence are
    // already in force.
    EXPECT_EQ(filesIn(gSettings.AdsPath), newAds());
    EXPECT_EQ(sequence(), emptySequence());

    const qsizetype startedAt = journal().size();
    ASSERT_TRUE(site.start());
    EXPECT_EQ(filesIn(gSettings.AdsPath), newAds());
    EXPECT_EQ(besideTheAdvertisements(), QStringList { QStringLiteral("Ads") });
    // The old files wait in a folder whose name marks them for removal. The start deletes that
    // folder and says so in the log and the journal, and does not take it for a backup to be
    // restored.
    const QString removed
        = QStringLiteral("The advertisements before a loading that ended are removed from ")
        + site.path() + QStringLiteral("Ads.to-be-removed/");
    EXPECT_TRUE(log.contains(removed)) << log.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(journalSince(startedAt).contains(
        QStringLiteral("ADVERTISING GRAPHICS LOADING - ").toUtf8() + removed.toUtf8()));

    // This loading runs in the test process, without the shim, and brings another file. It shows
    // that the earlier failure leaves nothing behind that blocks a later loading.
    putPackage(downloadPackage(), PackageMaker::archive({ { QStringLiteral("09K.jpg"), "nine" } }));
    prompter.boxes.clear();
    load();
    EXPECT_EQ(boxTexts().value(1),
        QStringLiteral("Advertising graphics loading completed successfully."));
    EXPECT_EQ(filesIn(gSettings.AdsPath),
        (QMap<QString, QByteArray> { { QStringLiteral("09K.jpg"), "nine" } }));
}

TEST_F(AdvertisementLoading, TheWorkingFolderIsPrivateAndKeepsNoKeyHeader)
{
    struct Case
    {
        const char *name;
        QString key;
        QString box; // where the loading stopped
    };
    // The wrong key has 8 characters, so it passes the length check and is refused only when
    // compared with the package. Both cases therefore get as far as using the working folder.
    const Case cases[] = {
        { "a wrong key", QStringLiteral("0000AAAA"),
            QStringLiteral("Invalid Password entered.\r\nPlease try again.") },
        { "the right key", QString::fromLatin1(Key),
            QStringLiteral("Advertising graphics loading completed successfully.") },
    };
    for (const Case &c : cases) {
        putPackage(downloadPackage(), adsArchive());
        const WorkFolders work;
        prompter.boxes.clear();
        load(c.key);
        // The window is closed but not yet deleted: its folder is still there.
        const QStringList folders = work.paths();
        // Exactly one working folder may exist while the closed window does. It disappears when
        // the window is deleted, which is checked at the end of the round.
        ASSERT_EQ(folders.size(), 1) << c.name;
        EXPECT_TRUE(WorkFolders::privateToOwner(folders.first())) << c.name;
        EXPECT_FALSE(
            QFileInfo::exists(QDir(folders.first()).filePath(QStringLiteral("Licence.dat"))))
            << c.name;
        EXPECT_EQ(boxTexts().value(1), c.box) << c.name;
        deleteClosedWindows();
        EXPECT_TRUE(work.paths().isEmpty()) << c.name;
    }
}

TEST_F(AdvertisementLoading, AKeyOfTheWrongLengthKeepsTheWindowOpen)
{
    putPackage(downloadPackage(), adsArchive());
    // The spaces around the key do not count: " 1234567 " is 9 characters long but 7 without them,
    // one short of the minimum of 8. Only the empty key leaves a journal line; the wrong length is
    // told in the box alone.
    const std::tuple<const char *, const char *, QByteArray> cases[] = {
        { "", "No password entered.\r\nPlease enter a valid password.",
            "05Mar2026 14:03:09: ADVERTISING GRAPHICS LOADING - No password entered.\r\n" },
        { " 1234567 ", "Password length must be between 8 and 15 characters.\r\nPlease try again.",
            QByteArray() },
    };
    for (const auto &[key, box, journalLines] : cases) {
        prompter.boxes.clear();
        frmLoadMiv &window = SupervisorWindow<frmLoadMiv>::show();
        // Opening the window writes a journal line of its own, so the position is taken after
        // show().
        const qsizetype start = journal().size();
        window.txtTransKey->setText(QString::fromLatin1(key));
        window.cmdOk_Click();
        // This is the only box, as the key is checked before the question about the hard disk is
        // asked.
        EXPECT_EQ(boxTexts(), QStringList({ QString::fromLatin1(box) })) << key;
        EXPECT_EQ(journalSince(start), journalLines) << key;
        EXPECT_TRUE(window.isVisible()) << key;
        EXPECT_TRUE(window.isEnabled()) << key;
    }
    expectNothingChanged("wrong length");
    EXPECT_TRUE(QFileInfo::exists(downloadPackage()));
}

TEST_F(AdvertisementLoading, TheMenusHiddenButtonOpensTheWindowWithItsOwnJournalLine)
{
    frmSystemConfig *config = openOtherFunctions();
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->cmdLoadAD->isEnabled());
    // isVisibleTo() tells whether the button would show if its window did, so the result does not
    // depend on the window being on screen. A hidden button still reacts to click() as long as it
    // is enabled.
    EXPECT_FALSE(config->cmdLoadAD->isVisibleTo(config));
    const qsizetype start = journal().size();
    config->cmdLoadAD->click();
    frmLoadMiv *window = SupervisorWindow<frmLoadMiv>::current();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Load MIV Advertising Graphics"));
    EXPECT_EQ(window->lblMsg->text(), QStringLiteral("Please enter transaction key."));
    // The line is written when the window opens, before a key is entered.
    EXPECT_EQ(journalSince(start),
        QByteArray("05Mar2026 14:03:09: PERFORM LOAD MIV ADVERTISING GRAPHICS\r\n"));
}

TEST_F(AdvertisementLoading, TheKeypadTypesTheKeyAndEnterLoads)
{
    // The package is made for the very key that the keypad is to type, so the new files arriving
    // shows that the typed text reached the key check.
    putPackage(downloadPackage(), adsArchive(), QStringLiteral("0123ABCD"));
    frmLoadMiv &window = SupervisorWindow<frmLoadMiv>::show();
    for (int index : { 0, 1, 2, 3, 10, 11, 12, 13, 16 })
        window.cmdNumPad_Click(index);
    EXPECT_EQ(window.txtTransKey->text(), QStringLiteral("0123ABCD"));
    // The keypad's Enter starts the loading just as OK does.
    window.cmdNumPad_Click(OnScreenKeypad::EnterKey);
    EXPECT_EQ(filesIn(gSettings.AdsPath).keys(),
        QStringList({ QStringLiteral("05K.jpg"), QStringLiteral("07K.avi") }));
}

} // namespace
