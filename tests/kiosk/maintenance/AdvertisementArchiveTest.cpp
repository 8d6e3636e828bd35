/*
 * Checks which file names count as advertisements and how an archive of them is unpacked. The
 * fixture writes each archive into one temporary folder and extracts it into another, so a refused
 * archive must leave the second folder empty. The refusal cases put an acceptable file first,
 * which shows that the whole archive is judged before its files are left in place.
 */
#include "kiosk/packages/AdvertisementArchive.h"
#include "PackageMaker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(AdvertisementArchiveNames, OnlyNamesThePlayerFindsAreTaken)
{
    // A name is two digits other than 00, a capital K and a known lower-case extension, with
    // nothing before or after. So 5K.jpg fails for its single digit, and 05K.jpg.sh for what
    // follows the extension.
    const std::pair<const char *, bool> cases[] = {
        { "05K.jpg", true },
        { "99K.mpeg", true },
        { "12K.bmp", true },
        { "00K.jpg", false },
        { "5K.jpg", false },
        { "05K.JPG", false },
        { "05k.jpg", false },
        { "05K.exe", false },
        { "05K.jpg.sh", false },
        { "a/05K.jpg", false },
        { "../05K.jpg", false },
        { "05K", false },
        { "xyK.gif", false },
        { "", false },
    };
    for (const auto &[name, taken] : cases)
        EXPECT_EQ(AdvertisementArchive::isAdvertisementName(QString::fromLatin1(name)), taken)
            << name;
}

class AdvertisementArchiveFolder : public ::testing::Test
{
protected:
    // Each call overwrites the same payload.zip, so a path returned earlier then leads to the
    // newer archive.
    QString archiveOf(const QList<PackageMaker::ArchiveEntry> &entries)
    {
        const QString path = work.filePath(QStringLiteral("payload.zip"));
        PackageMaker::writeFile(path, PackageMaker::archive(entries));
        return path;
    }
    QStringList extracted() const
    {
        // Folders are listed along with files, so a folder created from an entry would be noticed
        // too.
        return QDir(ads.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    QTemporaryDir work;
    QTemporaryDir ads;
};

TEST_F(AdvertisementArchiveFolder, EveryFileComesOutWithItsBytes)
{
    const QByteArray movie(200000, 'm');
    QString problem;
    ASSERT_TRUE(AdvertisementArchive::extract(
        archiveOf({ { QStringLiteral("05K.jpg"), "jpeg" }, { QStringLiteral("07K.avi"), movie } }),
        ads.path(), &problem))
        << problem.toStdString();
    EXPECT_EQ(extracted(), QStringList({ QStringLiteral("05K.jpg"), QStringLiteral("07K.avi") }));
    QFile file(QDir(ads.path()).filePath(QStringLiteral("07K.avi")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), movie);
}

TEST_F(AdvertisementArchiveFolder, AnArchiveWithAnyOtherEntryIsRefusedWhole)
{
    const PackageMaker::ArchiveEntry good { QStringLiteral("05K.jpg"), "jpeg" };
    // All cases share one target folder, which has to stay empty throughout. An unpacking that
    // wrote 05K.jpg before it met the bad entry would fail here. An archive with no entries is
    // refused as well.
    const QList<std::pair<const char *, QList<PackageMaker::ArchiveEntry>>> cases = {
        { "a path", { good, { QStringLiteral("ads/07K.jpg"), "x" } } },
        { "a parent folder", { good, { QStringLiteral("../07K.jpg"), "x" } } },
        { "an absolute path", { good, { QStringLiteral("/tmp/07K.jpg"), "x" } } },
        { "a folder", { good, { QStringLiteral("07K.jpg/"), {} } } },
        { "a link", { good, { QStringLiteral("07K.jpg"), "/etc/passwd", true } } },
        { "a program", { good, { QStringLiteral("setup.sh"), "#!/bin/sh" } } },
        { "nothing", {} },
    };
    for (const auto &[name, entries] : cases) {
        QString problem;
        EXPECT_FALSE(AdvertisementArchive::extract(archiveOf(entries), ads.path(), &problem))
            << name;
        EXPECT_FALSE(problem.isEmpty()) << name;
        EXPECT_TRUE(extracted().isEmpty()) << name;
    }
    const QString notAnArchive = work.filePath(QStringLiteral("plain.zip"));
    PackageMaker::writeFile(notAnArchive, "MZ not a zip");
    QString problem;
    EXPECT_FALSE(AdvertisementArchive::extract(notAnArchive, ads.path(), &problem));
    EXPECT_TRUE(extracted().isEmpty());
}

TEST_F(AdvertisementArchiveFolder, AnArchiveAboveTheSizeCapIsRefused)
{
    // Two files of 600 bytes make 1200. Each fits under the cap of 1000 by itself, so the refusal
    // shows that the sum is what counts. A cap of exactly 1200 lets the archive through, so the
    // limit is inclusive.
    const QString archive = archiveOf({ { QStringLiteral("05K.jpg"), QByteArray(600, 'a') },
        { QStringLiteral("06K.jpg"), QByteArray(600, 'b') } });
    QString problem;
    EXPECT_FALSE(AdvertisementArchive::extract(archive, ads.path(), &problem, 1000));
    EXPECT_TRUE(extracted().isEmpty());
    EXPECT_TRUE(AdvertisementArchive::extract(archive, ads.path(), &problem, 1200))
        << problem.toStdString();
}

} // namespace
