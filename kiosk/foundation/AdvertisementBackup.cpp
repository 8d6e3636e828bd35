/*
 * Swaps the advertisement folder by renaming it within its parent folder. No state is kept in
 * memory: the names present on the disk tell how far a loading got, so the functions also work
 * after a restart. moveAside comes first, then either putBack or drop ends the loading.
 * removeDropped clears leftovers for both moveAside and drop.
 */
#include "kiosk/foundation/AdvertisementBackup.h"

#include "kiosk/foundation/FileFunctions.h"
#include "platform/SiteFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

// Gives the bare name that a suffix can be added to: "/data/ads//" becomes "/data/ads". The size
// test leaves a lone "/" as it is.
QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Returns false in every case, so a caller can report and fail in one statement. A null problem
// drops the text.
bool backupFailure(QString *problem, const QString &text)
{
    if (problem)
        *problem = text;
    return false;
}

} // namespace

namespace AdvertisementBackup {

QString folderFor(const QString &adsPath)
{
    const QString folder = withoutTrailingSlash(normalisePath(adsPath));
    // "/data/ads/" gives "/data/ads.backup/". An empty path stays empty, as the suffix alone would
    // name a folder relative to the current directory.
    return folder.isEmpty() ? QString() : withTrailingSlash(folder + QStringLiteral(".backup"));
}

QString removalFolderFor(const QString &adsPath)
{
    const QString folder = withoutTrailingSlash(normalisePath(adsPath));
    return folder.isEmpty() ? QString()
                            : withTrailingSlash(folder + QStringLiteral(".to-be-removed"));
}

bool isPending(const QString &adsPath)
{
    const QString backup = folderFor(adsPath);
    // Only a folder counts as pending, although moveAside is stopped by anything of that name.
    return !backup.isEmpty() && QFileInfo(backup).isDir();
}

bool moveAside(const QString &adsPath, QString *problem)
{
    const QString folder = withoutTrailingSlash(normalisePath(adsPath));
    const QString backup = withoutTrailingSlash(folderFor(adsPath));
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return backupFailure(problem, QStringLiteral("No advertisement folder ") + adsPath);
    // A backup left by an earlier loading is that loading's to put back.
    if (QFileInfo::exists(backup))
        return backupFailure(problem, QStringLiteral("A backup of advertisements is waiting in ") + backup);
    // The old advertisements of an earlier loading would be in the way of
    // this one's drop.
    bool removed = false;
    if (!removeDropped(adsPath, &removed, problem))
        return false;
    if (!QDir().rename(folder, backup))
        return backupFailure(problem, QStringLiteral("Cannot move ") + folder + QStringLiteral(" to ") + backup);
    if (!QDir().mkdir(folder)) {
        // Undoes the first rename, because a backup left here would count as pending.
        QDir().rename(backup, folder);
        return backupFailure(problem, QStringLiteral("Cannot make a new ") + folder);
    }
    return true;
}

bool putBack(const QString &adsPath, QString *problem)
{
    const QString folder = withoutTrailingSlash(normalisePath(adsPath));
    const QString backup = withoutTrailingSlash(folderFor(adsPath));
    // Checked before anything is deleted, so a call without a backup leaves the present folder
    // alone.
    if (backup.isEmpty() || !QFileInfo(backup).isDir())
        return backupFailure(problem, QStringLiteral("No backup of advertisements in ") + backup);
    // Only a folder of new files goes; anything else in the way stays, and so
    // does the backup.
    if (QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink() && !QDir(folder).removeRecursively())
        return backupFailure(problem, QStringLiteral("Cannot delete the new advertisements in ") + folder);
    // The folder may already be missing here, for example after a cut between the rename and the
    // mkdir in moveAside; the deletion is then skipped.
    if (!QDir().rename(backup, folder))
        return backupFailure(problem, QStringLiteral("Cannot move ") + backup + QStringLiteral(" back to ") + folder);
    return true;
}

Drop drop(const QString &adsPath, QString *problem)
{
    const QString folder = withoutTrailingSlash(normalisePath(adsPath));
    const QString backup = withoutTrailingSlash(folderFor(adsPath));
    const QString removal = withoutTrailingSlash(removalFolderFor(adsPath));
    // Without a backup there is nothing to drop, so a repeated call also gives Dropped.
    if (backup.isEmpty() || !QFileInfo::exists(backup))
        return Drop::Dropped;
    // Once the backup is renamed the new files are the only ones: they must
    // be on the disk first, not in the system's buffers.
    QStringList newFiles;
    for (const QFileInfo &file :
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        newFiles << file.absoluteFilePath();
    // The folder is synced along with its files, since on POSIX systems syncing a file need not
    // save its directory entry.
    if (!SyncToDisk(newFiles + QStringList { folder })) {
        backupFailure(problem,
            QStringLiteral("Cannot write the new advertisements in ") + folder
                + QStringLiteral(" to the disk"));
        return Drop::NotDropped;
    }
    // This rename is the turning point: until it succeeds putBack can still restore the old files,
    // and afterwards isPending is false.
    if (QFileInfo::exists(removal) || !QDir().rename(backup, removal)) {
        backupFailure(
            problem, QStringLiteral("Cannot move ") + backup + QStringLiteral(" to ") + removal);
        return Drop::NotDropped;
    }
    SyncToDisk({ removal });
    bool removed = false;
    // A failed deletion gives LeftBehind and not NotDropped, because the backup name is already
    // gone.
    return removeDropped(adsPath, &removed, problem) ? Drop::Dropped : Drop::LeftBehind;
}

// removed must not be null; problem may be.
bool removeDropped(const QString &adsPath, bool *removed, QString *problem)
{
    const QString removal = withoutTrailingSlash(removalFolderFor(adsPath));
    *removed = !removal.isEmpty() && QFileInfo::exists(removal);
    if (!*removed)
        return true;
    // A symbolic link is removed as a link, so the files in the folder it points to stay.
    if (QFileInfo(removal).isDir() && !QFileInfo(removal).isSymLink()
            ? QDir(removal).removeRecursively()
            : QFile::remove(removal))
        return true;
    return backupFailure(
        problem, QStringLiteral("Cannot delete the old advertisements in ") + removal);
}

} // namespace AdvertisementBackup
