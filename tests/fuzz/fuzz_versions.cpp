// The version files of a site's backup folder, as the kiosk and the switch
// applier read them: the version list "Versions.lst", the pending switch
// "PendingSwitch.lst", and a version folder's "Update.lst" and file list
// "Files.sha256". The input is four files, each preceded by its length (two
// bytes, high byte first). Nothing may crash, no file outside the version
// folder may be read as one of its files, and no text may name a version
// folder unless it is a version.

#include "ini_component/IniFile.h"
#include "kiosk/foundation/versions/PendingSwitch.h"
#include "kiosk/foundation/versions/ProgramVersions.h"
#include "kiosk/foundation/versions/SwitchApplier.h"
#include "kiosk/foundation/versions/VersionList.h"
#include "kiosk/foundation/versions/VersionManifest.h"
#include "kiosk/foundation/versions/VersionText.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::initApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTemporaryDir site;
    const QString backup = site.filePath(QStringLiteral("ZarnBackup/"));
    const QString version = QStringLiteral("1.2.3");
    const QString versionFolder = backup + version + QLatin1Char('/');
    if (!QDir().mkpath(versionFolder))
        return 0;
    // A file beside the backup folder, which no list of a version may reach.
    FuzzSupport::writeFile(site.filePath(QStringLiteral("secret.txt")), "outside");
    FuzzSupport::writeFile(versionFolder + ProgramVersions::ProgramFileName, "program");
    const ProgramVersions versions(backup);
    IniFile ini;

    FuzzSupport::writeFile(versions.versionListPath(), FuzzSupport::nextPart(data, size));
    FuzzSupport::writeFile(versions.pendingSwitchPath(), FuzzSupport::nextPart(data, size));
    FuzzSupport::writeFile(versionFolder + QStringLiteral("Update.lst"), FuzzSupport::nextPart(data, size));
    FuzzSupport::writeFile(versionFolder + VersionManifest::FileName, FuzzSupport::nextPart(data, size));

    VersionList list = VersionList::read(ini, versions.versionListPath());
    for (const QString &named : { list.CurrentVersion, list.FirstVersion, list.SecondVersion, list.RemovedVersion,
                                  list.versionToDelete() }) {
        FuzzSupport::require(versions.versionFolder(named).isEmpty() || IsValidVersion(named), "a text that is no version names a folder");
    }
    list.recordLoad(version);
    list.recordSwitch(list.FirstVersion);

    PendingSwitch pending;
    QString problem;
    if (PendingSwitch::read(ini, versions.pendingSwitchPath(), &pending, &problem))
        FuzzSupport::require(versions.versionFolder(pending.toVersion).isEmpty() || IsValidVersion(pending.toVersion),
              "a pending switch names a folder that is no version");

    SchemaVersionIn(ini, versionFolder);
    if (VersionManifest::verify(versionFolder, &problem)) {
        // A complete version holds its list's files and nothing else: the
        // file beside the backup folder cannot be among them.
        QFile manifest(versionFolder + VersionManifest::FileName);
        FuzzSupport::require(manifest.open(QIODevice::ReadOnly) && !manifest.readAll().contains("secret.txt"),
              "a file outside the version folder passed its file list");
    }
    VersionCheck::of(versions, version, ini, 7);
    return 0;
}
