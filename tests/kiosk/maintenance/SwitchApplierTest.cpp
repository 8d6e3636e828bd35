/*
 * Runs SwitchApplier::apply() on a temporary folder of program versions beside a real database,
 * then checks what it left on disk. Each test starts from SetUp(), shapes the folder through
 * VersionTree and PackageMaker, and in most cases leaves a pending record for apply() to find. The
 * result is read back from four places that have to agree: the version the folder points at, the
 * five keys of the list, PROGRAM_VER and PROGRAM_DATE in SYSTEM_PARAM, and the record file itself.
 */
#include "kiosk/foundation/versions/SwitchApplier.h"
#include "PackageMaker.h"
#include "VersionTree.h"
#include "ini_component/IniFile.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/versions/PendingSwitch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A backup folder with versions 1.0.0 (the start version), 1.1.0, 1.2.0 and
// 1.3.0, 1.3.0 running, beside a database of this build's schema.
class SwitchApplierFolders : public ::testing::Test
{
protected:
    // The table test below also calls this by hand once it has emptied the folder, so all that a
    // case relies on has to be built here and not in a constructor.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(Database::createFromSchema(databaseFile));
        for (const char *version : { "1.0.0", "1.1.0", "1.2.0", "1.3.0" })
            tree.addVersion(QString::fromLatin1(version));
        tree.pointCurrentAt(QStringLiteral("1.3.0"));
        // The arguments stand in the order list() reads the keys: current, first, second, removed,
        // start. 1.0.0 is both the removed and the start version here.
        tree.writeList(QStringLiteral("1.3.0"), QStringLiteral("1.2.0"), QStringLiteral("1.1.0"),
            QStringLiteral("1.0.0"), QStringLiteral("1.0.0"));
    }

    // The fourth value, "Built " and the target version, is what a successful apply() stores as
    // PROGRAM_DATE. A failed ASSERT_TRUE leaves this helper but not the test that called it.
    void pending(PendingSwitch::Kind kind, const QString &from, const QString &to)
    {
        PendingSwitch record { kind, from, to, QStringLiteral("Built ") + to };
        ASSERT_TRUE(record.write(versions.pendingSwitchPath()));
    }
    SwitchApplier::Result apply() { return SwitchApplier::apply(versions, databaseFile, ini); }

    // Opens a connection of its own for each read, so it sees what apply() stored in the file. The
    // column is put in as text because a name cannot be bound as a value. EXPECT_TRUE is used
    // since ASSERT_TRUE cannot leave a function that returns a value.
    QVariant programParam(const char *column)
    {
        Database db;
        EXPECT_TRUE(db.openAsStored(databaseFile));
        return db
            .query(QStringLiteral("SELECT %1 FROM SYSTEM_PARAM").arg(QString::fromLatin1(column)))
            .field(0);
    }
    QStringList list() const
    {
        QStringList keys;
        for (const char *key :
            { "CurrentVersion", "FirstVersion", "SecondVersion", "RemovedVersion", "StartVersion" })
            keys << tree.listKey(QString::fromLatin1(key));
        return keys;
    }

    // Members are built in the order declared: the database path and the tree need dir, and
    // versions needs the tree. Moving dir down would have them use it before it exists.
    QTemporaryDir dir;
    QString databaseFile = dir.filePath(QStringLiteral("zarn.db"));
    VersionTree tree { dir.filePath(QStringLiteral("ZarnBackup")) };
    ProgramVersions versions { tree.folder() };
    IniFile ini;
};

TEST_F(SwitchApplierFolders, WithNothingPendingNothingChanges)
{
    EXPECT_EQ(apply().outcome, SwitchApplier::Outcome::NothingPending);
    EXPECT_EQ(tree.currentVersion(), QStringLiteral("1.3.0"));
}

TEST_F(SwitchApplierFolders, ALoadingRunsTheNewVersionAndRecordsItThen)
{
    tree.addVersion(QStringLiteral("1.4.0"));
    // Puts 1.0.5 in the removed place in front of the start version 1.0.0, so that a folder which
    // may be deleted is told apart from the one which must stay.
    tree.writeList(QStringLiteral("1.3.0"), QStringLiteral("1.2.0"), QStringLiteral("1.1.0"),
        QStringLiteral("1.0.5"), QStringLiteral("1.0.0"));
    tree.addVersion(QStringLiteral("1.0.5"));
    PackageMaker::writeFile(tree.folder() + QStringLiteral("1.0.5.db"), "old database");
    pending(PendingSwitch::Kind::Load, QStringLiteral("1.3.0"), QStringLiteral("1.4.0"));

    const SwitchApplier::Result result = apply();
    ASSERT_EQ(result.outcome, SwitchApplier::Outcome::Applied) << result.message.toStdString();
    EXPECT_EQ(tree.currentVersion(), QStringLiteral("1.4.0"));
    // The list moves down one place: 1.4.0 comes in front, 1.1.0 goes from second to removed,
    // 1.0.5 falls off the end, and the start version stays.
    EXPECT_EQ(list(), QStringList({ "1.4.0", "1.3.0", "1.2.0", "1.1.0", "1.0.0" }));
    // The version that dropped out at the last loading goes, with its database.
    EXPECT_FALSE(QFileInfo::exists(tree.versionFolder(QStringLiteral("1.0.5"))));
    EXPECT_FALSE(QFileInfo::exists(tree.folder() + QStringLiteral("1.0.5.db")));
    // 1.1.0 has just become the removed version, yet its folder stays: a loading deletes the
    // version that held that place before it.
    EXPECT_TRUE(QFileInfo::exists(tree.versionFolder(QStringLiteral("1.1.0"))));
    // The version is stored as a number without its dots: 1.4.0 becomes 140.
    EXPECT_EQ(programParam("PROGRAM_VER").toInt(), 140);
    EXPECT_EQ(programParam("PROGRAM_DATE").toString(), QStringLiteral("Built 1.4.0"));
    // The record goes once it is applied, or the next start would find it again.
    EXPECT_FALSE(QFileInfo::exists(versions.pendingSwitchPath()));
}

TEST_F(SwitchApplierFolders, TheStartVersionKeepsItsFolderWhenItDropsOut)
{
    tree.addVersion(QStringLiteral("1.4.0"));
    // With the list from SetUp(), the version that drops out is 1.0.0, which is the start version
    // too. The deletion seen in the test above must pass it by.
    pending(PendingSwitch::Kind::Load, QStringLiteral("1.3.0"), QStringLiteral("1.4.0"));
    ASSERT_EQ(apply().outcome, SwitchApplier::Outcome::Applied);
    EXPECT_TRUE(QFileInfo(tree.versionFolder(QStringLiteral("1.0.0"))).isDir());
    EXPECT_EQ(list(), QStringList({ "1.4.0", "1.3.0", "1.2.0", "1.1.0", "1.0.0" }));
}

TEST_F(SwitchApplierFolders, ASwitchRunsTheKeptVersion)
{
    pending(PendingSwitch::Kind::Switch, QStringLiteral("1.3.0"), QStringLiteral("1.2.0"));
    const SwitchApplier::Result result = apply();
    ASSERT_EQ(result.outcome, SwitchApplier::Outcome::Applied) << result.message.toStdString();
    EXPECT_EQ(tree.currentVersion(), QStringLiteral("1.2.0"));
    // A switch exchanges the current version and the one asked for: 1.3.0, 1.2.0 becomes 1.2.0,
    // 1.3.0. The other places stay, and no folder is deleted.
    EXPECT_EQ(list(), QStringList({ "1.2.0", "1.3.0", "1.1.0", "1.0.0", "1.0.0" }));
    EXPECT_EQ(programParam("PROGRAM_VER").toInt(), 120);
    EXPECT_TRUE(QFileInfo(tree.versionFolder(QStringLiteral("1.3.0"))).isDir());
}

TEST_F(SwitchApplierFolders, ASwitchCutShortAfterTheLinkMovedCompletesOnce)
{
    pending(PendingSwitch::Kind::Switch, QStringLiteral("1.3.0"), QStringLiteral("1.2.0"));
    // The link moved and the list was written, then the machine went down.
    tree.pointCurrentAt(QStringLiteral("1.2.0"));
    tree.writeList(QStringLiteral("1.2.0"), QStringLiteral("1.3.0"), QStringLiteral("1.1.0"),
        QStringLiteral("1.0.0"), QStringLiteral("1.0.0"));
    // Exchanging the two versions a second time would bring 1.3.0 back to the front, so apply()
    // has to accept a list already written and finish the rest: PROGRAM_VER still has to become
    // 120.
    ASSERT_EQ(apply().outcome, SwitchApplier::Outcome::Applied);
    EXPECT_EQ(list(), QStringList({ "1.2.0", "1.3.0", "1.1.0", "1.0.0", "1.0.0" }));
    EXPECT_EQ(programParam("PROGRAM_VER").toInt(), 120);
}

TEST_F(SwitchApplierFolders, ASwitchThatCannotRunChangesNothing)
{
    struct Case
    {
        const char *name;
        // Spoils one thing in a freshly built folder. Each case then asks for the same switch,
        // 1.3.0 to 1.2.0, which succeeds when nothing is spoilt.
        std::function<void()> prepare;
    };
    const Case cases[] = {
        { "a changed file",
            [&] {
                PackageMaker::writeFile(tree.versionFolder("1.2.0") + "/lib/libzarn.so", "other");
            } },
        { "an added file",
            [&] {
                // The listed files are all unchanged here, so comparing those alone would not find
                // this one.
                PackageMaker::writeFile(tree.versionFolder("1.2.0") + "/lib/extra.so", "extra");
            } },
        { "a missing file",
            [&] { QFile::remove(tree.versionFolder("1.2.0") + "/lib/libzarn.so"); } },
        { "no file list", [&] { QFile::remove(tree.versionFolder("1.2.0") + "/Files.sha256"); } },
        { "no program",
            [&] {
                QDir(tree.versionFolder("1.2.0")).removeRecursively();
                tree.addVersion("1.2.0", Database::SchemaVersion, false);
            } },
        { "an older schema",
            [&] {
                QDir(tree.versionFolder("1.2.0")).removeRecursively();
                // Schema 0 in place of Database::SchemaVersion, the value the case above passes
                // explicitly.
                tree.addVersion("1.2.0", 0);
            } },
        { "no folder", [&] { QDir(tree.versionFolder("1.2.0")).removeRecursively(); } },
        { "asked while another version runs",
            [&] { tree.writeList("1.1.0", "1.3.0", "1.2.0", "1.0.0", "1.0.0"); } },
    };
    for (const Case &c : cases) {
        // The folder is made again under the same path, because databaseFile, tree and versions
        // were set up with paths inside it.
        dir.remove();
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        SetUp();
        c.prepare();
        // Taken after prepare(), since the last case changes the list itself.
        const QStringList listBefore = list();
        const QVariant programVerBefore = programParam("PROGRAM_VER");
        pending(PendingSwitch::Kind::Switch, QStringLiteral("1.3.0"), QStringLiteral("1.2.0"));
        const SwitchApplier::Result result = apply();
        EXPECT_EQ(result.outcome, SwitchApplier::Outcome::Refused) << c.name;
        EXPECT_FALSE(result.message.isEmpty()) << c.name;
        EXPECT_EQ(tree.currentVersion(), QStringLiteral("1.3.0")) << c.name;
        EXPECT_EQ(list(), listBefore) << c.name;
        EXPECT_EQ(programParam("PROGRAM_VER"), programVerBefore) << c.name;
        // A refused record stays in place, unlike an applied one.
        EXPECT_TRUE(QFileInfo::exists(versions.pendingSwitchPath())) << c.name;
    }
}

TEST_F(SwitchApplierFolders, ARecordThatIsNotOneOfOursIsRefused)
{
    // Written as raw text, to give ToVersion a path that leads out of the backup folder where a
    // version number belongs.
    PackageMaker::writeFile(versions.pendingSwitchPath(),
        "[PendingSwitch]\r\nKind=Switch\r\nFromVersion=1.3.0\r\n"
        "ToVersion=../../etc\r\n");
    EXPECT_EQ(apply().outcome, SwitchApplier::Outcome::Refused);
    EXPECT_EQ(tree.currentVersion(), QStringLiteral("1.3.0"));
}

} // namespace
