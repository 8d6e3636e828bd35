/*
 * Proves that a version switch cut short at an arbitrary file change is completed by simply
 * running the applier again. SetUp() prepares one template site per case, and each applier
 * experiment works on its own copy of it. An uninterrupted run gives the reference SiteState; the
 * test then kills a run at change 1, 2, 3 and so on, reruns the applier on the same copy and
 * compares the result with the reference. The loop ends at the first run that is no longer killed,
 * so the number of changes need not be known beforehand.
 */
#include "PackageMaker.h"
#include "VersionTree.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/versions/PendingSwitch.h"
#include "kiosk/foundation/versions/ProgramVersions.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A site of the switch applier's own: its INI file, its database and its
// backup folder.
const QByteArray SiteIni = "[PATH]\r\nDBPath=Database/\r\nZarnBackupPath=ZarnBackup/\r\n"
                           "[CONNECTION]\r\nDatabase=zarn.db\r\n";

// What a run of the applier leaves: the version the link runs, the version
// list, everything in the backup folder, what SYSTEM_PARAM records and
// whether a switch is still pending.
struct SiteState
{
    QString current;
    // One "key=value" text per list key, in the fixed order stateOf() reads them, so a mismatch
    // shows which key differs.
    QStringList list;
    QStringList backupEntries;
    QString programVer;
    QString programDate;

    // Compares all members, so a member added here takes part in the test at once; add it to
    // PrintTo() as well, or a failure could print two states that look alike.
    bool operator==(const SiteState &) const = default;
};

void PrintTo(const SiteState &state, std::ostream *os)
{
    *os << "current " << state.current.toStdString() << ", list [" << state.list.join(',').toStdString()
        << "], backup folder [" << state.backupEntries.join(',').toStdString() << "], PROGRAM_VER "
        << state.programVer.toStdString() << ", PROGRAM_DATE " << state.programDate.toStdString();
}

struct KillCase
{
    // Becomes part of the GoogleTest test name, so it must be unique among the cases and free of
    // spaces and punctuation.
    const char *name;
    // Lays out the backup folder and records the pending switch.
    std::function<void(VersionTree &, const ProgramVersions &)> prepare;
};

// Prints the name alone, as a std::function has no readable form.
void PrintTo(const KillCase &c, std::ostream *os)
{
    *os << c.name;
}

// Writes the record that the applier finds at its start. The last field is a text made from the
// target version: for "1.1.0" it is "Built 1.1.0".
void pending(const ProgramVersions &versions, PendingSwitch::Kind kind, const char *from, const char *to)
{
    PendingSwitch record { kind, QString::fromLatin1(from), QString::fromLatin1(to),
        QStringLiteral("Built ") + QString::fromLatin1(to) };
    ASSERT_TRUE(record.write(versions.pendingSwitchPath()));
}

// zarn-apply-switch run as a child process and killed (SIGKILL, as a power
// cut) just before its n-th change to a file, for every n from its first
// change to its last, then run again: the second run always ends where a run
// that was never cut short ends.
class SwitchApplierKill : public ::testing::TestWithParam<KillCase>
{
protected:
    // Runs anew for each case, so the cases share no site. The Database folder has to exist before
    // the database file is created in it, and prepare comes last, when the rest of the site is in
    // place.
    void SetUp() override
    {
        ASSERT_TRUE(templateSite.isValid() && work.isValid());
        const QString site = templateSite.path();
        ASSERT_TRUE(PackageMaker::writeFile(site + QStringLiteral("/ZarnKiosk.ini"), SiteIni));
        ASSERT_TRUE(QDir().mkpath(site + QStringLiteral("/Database")));
        ASSERT_TRUE(Database::createFromSchema(site + QStringLiteral("/Database/zarn.db")));
        VersionTree tree(site + QStringLiteral("/ZarnBackup"));
        GetParam().prepare(tree, ProgramVersions(tree.folder()));
    }

    // A fresh copy of the prepared site.
    QString copyOfSite(const QString &name)
    {
        const QString copy = work.filePath(name);
        QProcess cp;
        // With -a, links are copied as links and not as the files they lead to, which matters
        // because the current version is a link. The name must be new: cp would put the copy
        // inside a folder that already exists.
        cp.start(QStringLiteral("cp"), { QStringLiteral("-a"), templateSite.path(), copy });
        EXPECT_TRUE(cp.waitForFinished(30000) && cp.exitCode() == 0);
        return copy;
    }

    // Runs the applier on the site; killAt 0 lets it run to its end. True
    // when it ended by itself, with its exit code in *exitCode.
    static bool runApplier(const QString &site, int killAt, int *exitCode, QString *output = nullptr)
    {
        QProcess applier;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The preloaded library does the killing inside the applier's process and takes the number
        // of the change from ZARN_TEST_KILL_AT. Both variables go into the child's environment
        // only, so the test itself is not affected.
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ZARN_KILL_SHIM));
        environment.insert(QStringLiteral("ZARN_TEST_KILL_AT"), QString::number(killAt));
        applier.setProcessEnvironment(environment);
        applier.setProcessChannelMode(QProcess::MergedChannels);
        applier.start(QStringLiteral(ZARN_APPLY_SWITCH), { QStringLiteral("--home"), site });
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
        EXPECT_TRUE(applier.waitForFinished(30000));
        if (output)
            *output = QString::fromUtf8(applier.readAll());
        *exitCode = applier.exitCode();
        // A process ended by SIGKILL reports CrashExit, so the result is false, and *exitCode then
        // has no meaning.
        return applier.exitStatus() == QProcess::NormalExit;
    }

    // Reads the site from its files after the applier has ended, through the same steps for the
    // reference and the rerun, so that the two states can be compared member by member.
    static SiteState stateOf(const QString &site)
    {
        SiteState state;
        const VersionTree tree(site + QStringLiteral("/ZarnBackup"));
        state.current = tree.currentVersion();
        for (const char *key :
            { "CurrentVersion", "FirstVersion", "SecondVersion", "RemovedVersion", "StartVersion" })
            state.list << QString::fromLatin1(key) + QLatin1Char('=') + tree.listKey(QString::fromLatin1(key));
        // Hidden and System bring in dot files and broken links too, so leftovers of an
        // interrupted run make the states differ. Sorting by name keeps the order independent of
        // the file system.
        state.backupEntries = QDir(tree.folder())
                                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                          | QDir::System,
                                      QDir::Name);
        Database db;
        EXPECT_TRUE(db.openAsStored(site + QStringLiteral("/Database/zarn.db")));
        const Recordset param = db.query(QStringLiteral("SELECT PROGRAM_VER, PROGRAM_DATE FROM SYSTEM_PARAM"));
        state.programVer = param.field(0).toString();
        state.programDate = param.field(1).toString();
        return state;
    }

    QTemporaryDir templateSite;
    QTemporaryDir work;
};

TEST_P(SwitchApplierKill, ARunAfterAKillAtAnyChangeFinishesTheSwitch)
{
    int exitCode = -1;
    const QString untouched = copyOfSite(QStringLiteral("untouched"));
    ASSERT_TRUE(runApplier(untouched, 0, &exitCode));
    ASSERT_EQ(exitCode, 0);
    const SiteState finished = stateOf(untouched);
    // Without this check, a reference run that left its switch pending would make equally
    // unfinished reruns look right.
    ASSERT_FALSE(finished.backupEntries.contains(ProgramVersions::PendingSwitchName));

    int killed = 0;
    // For an applier that makes 5 changes, n = 1 to 5 are killed and rerun, n = 6 goes through by
    // itself and leaves the loop, and killed ends at 5.
    for (int n = 1;; ++n) {
        // Bounds a loop that has no end condition of its own, in case the applier never gets
        // through.
        ASSERT_LT(n, 2000) << "the applier was still being killed";
        const QString site = copyOfSite(QStringLiteral("killed-at-%1").arg(n));
        if (runApplier(site, n, &exitCode)) {
            // No n-th change: the run went through by itself.
            EXPECT_EQ(exitCode, 0);
            EXPECT_EQ(stateOf(site), finished);
            break;
        }
        ++killed;
        QString output;
        // The rerun uses the same copy, with whatever the killed run left in it. It must end by
        // itself before its exit code can be judged.
        ASSERT_TRUE(runApplier(site, 0, &exitCode, &output)) << "killed at change " << n;
        EXPECT_EQ(exitCode, 0) << "killed at change " << n << ": " << output.toStdString();
        EXPECT_EQ(stateOf(site), finished) << "killed at change " << n << ": " << output.toStdString();
        // Removes the copy at once, so that the copies don't pile up in the work folder.
        QDir(site).removeRecursively();
    }
    // Guards against an empty pass: if the kills did not take effect, the run at n = 1 would go
    // through and killed would stay 0.
    EXPECT_GT(killed, 3);
}

INSTANTIATE_TEST_SUITE_P(Switches, SwitchApplierKill,
    ::testing::Values(
        KillCase { "LoadingNextToTheStartVersion",
            [](VersionTree &tree, const ProgramVersions &versions) {
                // The smallest history: the list names 1.0.0 alone, with three empty places, and
                // 1.1.0 lies in the tree waiting to be loaded.
                tree.addVersion(QStringLiteral("1.0.0"));
                tree.addVersion(QStringLiteral("1.1.0"));
                tree.pointCurrentAt(QStringLiteral("1.0.0"));
                tree.writeList(QStringLiteral("1.0.0"), QString(), QString(), QString(), QStringLiteral("1.0.0"));
                pending(versions, PendingSwitch::Kind::Load, "1.0.0", "1.1.0");
            } },
        KillCase { "LoadingThatDeletesTheDroppedVersion",
            [](VersionTree &tree, const ProgramVersions &versions) {
                // The list is full here, with five different versions, and 1.4.0 is in the tree
                // but not yet listed, so loading it has to push another one out.
                for (const char *version : { "1.0.0", "1.0.5", "1.1.0", "1.2.0", "1.3.0", "1.4.0" })
                    tree.addVersion(QString::fromLatin1(version));
                // A database file beside the version 1.0.5, so that the backup folder's entries
                // also show what became of it.
                PackageMaker::writeFile(tree.folder() + QStringLiteral("1.0.5.db"), "old database");
                tree.pointCurrentAt(QStringLiteral("1.3.0"));
                tree.writeList(QStringLiteral("1.3.0"), QStringLiteral("1.2.0"), QStringLiteral("1.1.0"),
                    QStringLiteral("1.0.5"), QStringLiteral("1.0.0"));
                pending(versions, PendingSwitch::Kind::Load, "1.3.0", "1.4.0");
            } },
        KillCase { "SwitchToAKeptVersion",
            [](VersionTree &tree, const ProgramVersions &versions) {
                // Here the target 1.2.0 is already in the list, so the switch goes back to a
                // listed version instead of bringing in a new one.
                for (const char *version : { "1.0.0", "1.1.0", "1.2.0", "1.3.0" })
                    tree.addVersion(QString::fromLatin1(version));
                tree.pointCurrentAt(QStringLiteral("1.3.0"));
                tree.writeList(QStringLiteral("1.3.0"), QStringLiteral("1.2.0"), QStringLiteral("1.1.0"),
                    QStringLiteral("1.0.0"), QStringLiteral("1.0.0"));
                pending(versions, PendingSwitch::Kind::Switch, "1.3.0", "1.2.0");
            } }),
    [](const ::testing::TestParamInfo<KillCase> &info) { return std::string(info.param.name); });

} // namespace
