/*
 * Lays out a site's first program version: it picks the programs and libraries from a build
 * folder, copies them into a new version folder, describes them there, and then makes that version
 * the current one. The order matters: the link and the version list come last, so neither names a
 * version whose files are not all in place. Each step stops at the first failure and reports it
 * through the error text.
 */
#include "tools/site/FirstVersion.h"

#include "kiosk/foundation/versions/ProgramVersions.h"
#include "kiosk/foundation/versions/VersionList.h"
#include "kiosk/foundation/versions/VersionManifest.h"
#include "platform/ClassRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool refuse(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

namespace FirstVersion {

// Clears files first, so after a refusal it may hold the programs found up to then. The libraries
// are optional here: one that is missing is simply not listed.
bool programFilesIn(const QString &programFolder, QStringList *files, QString *error)
{
    const QDir folder(programFolder);
    files->clear();
    // The applier's unit and the kiosk start these through the current link.
    for (const QString &name : { ProgramVersions::ProgramFileName,
             QStringLiteral("zarn-apply-switch"), QStringLiteral("zarnUpload") }) {
        const QFileInfo program(folder.filePath(name));
        if (!program.isFile() || !program.isExecutable())
            return refuse(error, QStringLiteral("No program ") + program.filePath());
        files->append(program.filePath());
    }
    // Only the libraries the programs load: the tests' plug-ins built beside
    // them never reach a site.
    QStringList patterns;
    // A library named "Abc" gives "libAbc.so*", which matches both "libAbc.so" and "libAbc.so.1".
    for (const QString &library : ClassRegistry::productLibraries())
        patterns << QStringLiteral("lib") + library + QStringLiteral(".so*");
    for (const QFileInfo &library : folder.entryInfoList(patterns, QDir::Files, QDir::Name))
        files->append(library.filePath());
    return true;
}

// Checks the version name, the backup folder and the programs before it creates anything. A
// failure after that leaves the new folder behind, and another call for the same version is then
// refused.
bool layOut(const ProgramVersions &versions, const QString &version,
    const QString &date, int schema, const QString &programFolder, QString *error)
{
    const QString folder = versions.versionFolder(version);
    if (folder.isEmpty())
        return refuse(error, QStringLiteral("Invalid program version ") + version);
    // The link is tested as a link, because exists() follows it and would report one with a
    // missing target as absent.
    if (QFileInfo::exists(versions.versionListPath())
        || QFileInfo(versions.currentLinkPath()).isSymLink())
        return refuse(
            error, QStringLiteral("Program versions exist already in ") + versions.folder());
    QStringList programs;
    if (!programFilesIn(programFolder, &programs, error))
        return false;
    // An existing folder is refused, so that files already in it cannot mix with this version's.
    if (QFileInfo::exists(folder) || !QDir().mkpath(folder))
        return refuse(error, QStringLiteral("Cannot create ") + folder);
    // Copies keep their modes; a linked library becomes a file of its own,
    // so that the folder holds what it lists.
    for (const QString &program : programs) {
        const QString target = QDir(folder).filePath(QFileInfo(program).fileName());
        if (!QFile::copy(program, target))
            return refuse(error, QStringLiteral("Cannot copy ") + program);
    }
    QFile list(QDir(folder).filePath(QStringLiteral("Update.lst")));
    // The flush brings out write errors that buffering would otherwise hide until the file is
    // closed.
    if (!list.open(QIODevice::WriteOnly)
        || list.write(UpdateListText(version, date, schema).toLatin1()) < 0 || !list.flush())
        return refuse(error, QStringLiteral("Cannot write ") + list.fileName());
    list.close();
    // Gets only the folder, so the programs and "Update.lst" must be complete in it by now.
    if (!VersionManifest::write(folder, error))
        return false;
    if (!versions.pointCurrentAt(version, error))
        return false;
    // With no earlier version to go back to, the running and the start version are the same. Once
    // written, this list makes a second call refuse.
    VersionList versionList;
    versionList.CurrentVersion = version;
    versionList.StartVersion = version;
    return versionList.write(versions.versionListPath(), error);
}

} // namespace FirstVersion
