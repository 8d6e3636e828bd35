// Installation packages as they come on a medium, once their signature has
// passed: the header's key line checked against a typed key, the split into
// header and payload, and the payload taken as an advertisement archive and
// extracted. Nothing may crash, and nothing may be written outside the
// advertisement folder or under a name the player would not find.

#include "kiosk/packages/AdvertisementArchive.h"
#include "kiosk/packages/InstallationPackage.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::initApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTemporaryDir source;
    QTemporaryDir work;
    QTemporaryDir ads;
    QFile package(source.filePath(InstallationPackage::Advertisements.package));
    if (!package.open(QIODevice::WriteOnly))
        return 0;
    package.write(FuzzSupport::bytesOf(data, size));
    package.close();

    const InstallationPackage routines(InstallationPackage::Advertisements, work.path());
    QString header = routines.GetPassFile(package.fileName());
    routines.ValidatePassword(QStringLiteral("A1B2C3D4E5"), header);
    if (!routines.Unzip(source.path(), work.path()))
        return 0;
    QString problem;
    AdvertisementArchive::extract(
        work.filePath(InstallationPackage::Advertisements.payload), ads.path(), &problem);
    const QStringList written
        = QDir(ads.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : written) {
        if (!AdvertisementArchive::isAdvertisementName(name)
            || !QFileInfo(ads.filePath(name)).isFile()) {
            std::fprintf(stderr, "The archive wrote %s\n", qPrintable(name));
            std::abort();
        }
    }
    const QStringList besides
        = QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : besides) {
        if (name != InstallationPackage::HeaderFileName
            && name != InstallationPackage::Advertisements.payload) {
            std::fprintf(
                stderr, "The archive wrote %s into the working folder\n", qPrintable(name));
            std::abort();
        }
    }
    return 0;
}
