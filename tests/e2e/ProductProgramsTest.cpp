#include "tools/site/SiteBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The folder of the first program version of a site just laid out: the one
// that holds the kiosk program and its file list.
QString firstVersionFolder(const QString &site)
{
    QDirIterator files(site, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        if (file.fileName() == QLatin1String("Files.sha256"))
            return file.absolutePath();
    }
    return {};
}

} // namespace

// What a new site laid out from the build runs is the product and nothing else: the end-to-end tests
// cut the power through a plug-in of theirs, which stays in the build tree,
// and no program of the site reads a power cut setting.
TEST(ProductProgramsTest, ANewSiteHoldsTheProductsProgramsOnly)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString site = folder.path() + QStringLiteral("/site/");
    QString error;
    ASSERT_TRUE(SiteBuilder::init(site, &error, QCoreApplication::applicationDirPath(), SiteBuilder::SigningKey::Test)) << error.toStdString();
    const QString version = firstVersionFolder(site);
    ASSERT_FALSE(version.isEmpty());

    const QRegularExpression product(QStringLiteral(
        "^(ZarnKiosk|zarnUpload|zarn-apply-switch|Update\\.lst|Files\\.sha256|lib(tallisk|corvane|duskel)\\.so(\\.[0-9.]+)?)$"));
    QStringList names = QDir(version).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(product.match(name).hasMatch());
        QFile file(QDir(version).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        EXPECT_FALSE(content.contains("ZARN_KILL_POINT"));
    }
    for (const char *program : { "ZarnKiosk", "zarnUpload", "zarn-apply-switch", "libtallisk.so", "libcorvane.so",
             "libduskel.so" })
        EXPECT_TRUE(names.contains(QLatin1String(program))) << program;
}
