/*
 * Lays out new kiosk sites with SiteBuilder::init and checks what they hold from the start. The
 * fixture fills a temporary folder with small shell scripts and a library, init takes the first
 * program version from there, and the tests read the result back through the site's ini file,
 * version list and database. One test runs the applier's check on that first version, one takes
 * the programs away in turn and expects no version at all, and one calls init without a program
 * folder and looks for key files.
 */
#include "PackageMaker.h"
#include "ini_component/IniFile.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/versions/ProgramVersions.h"
#include "kiosk/foundation/versions/SwitchApplier.h"
#include "kiosk/foundation/versions/VersionList.h"
#include "platform/SiteLayout.h"
#include "tools/certs/TestPackageSigning.h"
#include "tools/site/SiteBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The programs a version cannot do without: init refuses when one of them is missing or not
// executable.
const QStringList Programs = { QStringLiteral("ZarnKiosk"), QStringLiteral("zarn-apply-switch"),
    QStringLiteral("zarnUpload") };

// A program folder as a build leaves it: the programs (scripts here), a
// library with its link, and a tool that is no part of a version.
class NewSite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on both
        // folders.
        ASSERT_TRUE(programs.isValid());
        ASSERT_TRUE(dir.isValid());
        // zarn-site is put beside them so that the file list checked below shows that it was left
        // out of the version.
        for (const QString &name : Programs + QStringList { QStringLiteral("zarn-site") })
            writeProgram(name);
        ASSERT_TRUE(PackageMaker::writeFile(
            programs.filePath(QStringLiteral("libtallisk.so.1")), "library"));
        // The link's target is a bare file name, so it resolves inside the folder the link stands
        // in, wherever that is.
        ASSERT_TRUE(QFile::link(
            QStringLiteral("libtallisk.so.1"), programs.filePath(QStringLiteral("libtallisk.so"))));
    }

    // Also repairs a program that a test removed or made non-executable: the file is written anew
    // and gets its owner permissions back.
    void writeProgram(const QString &name) const
    {
        const QString path = programs.filePath(name);
        PackageMaker::writeFile(path, "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(
            path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    SiteLayout layoutOf(const QString &site)
    {
        const QString iniFile = SiteLayout::iniFileIn(site + QLatin1Char('/'));
        return SiteLayout::read(
            site + QLatin1Char('/'), [&](const QString &section, const QString &key) {
                return ini.ReadINI(section, key, iniFile);
            });
    }

    QTemporaryDir programs;
    QTemporaryDir dir;
    IniFile ini;
};

TEST_F(NewSite, ItsFirstVersionPassesTheApplierCheck)
{
    const QString site = dir.filePath(QStringLiteral("site"));
    QString error;
    ASSERT_TRUE(SiteBuilder::init(site, &error, programs.path())) << error.toStdString();
    const SiteLayout layout = layoutOf(site);
    const ProgramVersions versions = ProgramVersions::ofSite(layout);
    const QString version = QStringLiteral(ZARN_VERSION);

    const VersionList list = VersionList::read(ini, versions.versionListPath());
    EXPECT_EQ(list.CurrentVersion, version);
    EXPECT_EQ(list.StartVersion, version);
    EXPECT_TRUE(list.FirstVersion.isEmpty());
    EXPECT_EQ(versions.currentFolder(), versions.versionFolder(version));
    // QDir::Name sorts with regard to case, so the names with capitals come first.
    EXPECT_EQ(QDir(versions.versionFolder(version)).entryList(QDir::Files, QDir::Name),
        QStringList({ "Files.sha256", "Update.lst", "ZarnKiosk", "libtallisk.so", "libtallisk.so.1",
            "zarn-apply-switch", "zarnUpload" }));

    Database db;
    ASSERT_TRUE(db.openAsStored(layout.DatabaseFile));
    // SQLite's user_version carries the schema number of the database that init made; the version
    // must be able to read that schema.
    const VersionCheck check = VersionCheck::of(
        versions, version, ini, db.query(QStringLiteral("PRAGMA user_version")).field(0).toInt());
    EXPECT_EQ(check.result, VersionCheck::Ready) << check.problem.toStdString();
    // The version list and SYSTEM_PARAM name the same program from the start.
    EXPECT_EQ(ini.ReadINI(QStringLiteral("Application"), QStringLiteral("AppDate"),
                  ApplicationListIn(versions.versionFolder(version))),
        db.query(QStringLiteral("SELECT PROGRAM_DATE FROM SYSTEM_PARAM")).field(0).toString());
}

TEST_F(NewSite, WithoutOneOfItsProgramsThereIsNoVersion)
{
    for (const QString &name : Programs) {
        // Not executable, then missing.
        for (const bool removed : { false, true }) {
            // The permissions are taken first, while the file is still there; the second round
            // deletes it.
            if (removed)
                QFile::remove(programs.filePath(name));
            else
                QFile::setPermissions(
                    programs.filePath(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            // Each round gets a site folder of its own, such as ZarnKiosk0 and then ZarnKiosk1, so
            // that nothing left by one round can answer for the next.
            const QString site = dir.filePath(name + QString::number(removed));
            QString error;
            EXPECT_FALSE(SiteBuilder::init(site, &error, programs.path())) << name.toStdString();
            EXPECT_EQ(error, QStringLiteral("No program ") + programs.filePath(name));
            const ProgramVersions versions = ProgramVersions::ofSite(layoutOf(site));
            EXPECT_FALSE(QFileInfo::exists(versions.versionListPath())) << name.toStdString();
            // isSymLink also sees a link whose target is missing, which exists() would report as
            // absent.
            EXPECT_FALSE(QFileInfo(versions.currentLinkPath()).isSymLink()) << name.toStdString();
            EXPECT_TRUE(QDir(versions.folder()).isEmpty()) << name.toStdString();
        }
        // With the program back in place, the next refusal can come from the next program alone.
        writeProgram(name);
    }
}

// Whoever holds the kiosk's account could sign packages with a private key
// kept in the site: a site gets the test key pair only when asked, and a
// bank's site pins the bank's own public key.
TEST(NewSiteSigningKey, ASiteLaidOutWithoutAskingHoldsNoSigningKey)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString site = dir.filePath(QStringLiteral("site"));
    QString error;
    ASSERT_TRUE(SiteBuilder::init(site, &error)) << error.toStdString();
    const QString certs = site + QStringLiteral("/Certs");
    EXPECT_FALSE(QFileInfo::exists(TestPackageSigning::privateKeyPath(certs)));
    EXPECT_FALSE(QFileInfo::exists(TestPackageSigning::publicKeyPath(certs)));
}

} // namespace
