#include "kiosk/foundation/AdvertisementBackup.h"

#include "platform/SiteFolder.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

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
    return folder.isEmpty() ? QString() : withTrailingSlash(folder + QStringLiteral(".backup"));
}

bool isPending(const QString &adsPath)
{
    const QString backup = folderFor(adsPath);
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
    if (!QDir().rename(folder, backup))
        return backupFailure(problem, QStringLiteral("Cannot move ") + folder + QStringLiteral(" to ") + backup);
    if (!QDir().mkdir(folder)) {
        QDir().rename(backup, folder);
        return backupFailure(problem, QStringLiteral("Cannot make a new ") + folder);
    }
    return true;
}

bool putBack(const QString &adsPath, QString *problem)
{
    const QString folder = withoutTrailingSlash(normalisePath(adsPath));
    const QString backup = withoutTrailingSlash(folderFor(adsPath));
    if (backup.isEmpty() || !QFileInfo(backup).isDir())
        return backupFailure(problem, QStringLiteral("No backup of advertisements in ") + backup);
    // Only a folder of new files goes; anything else in the way stays, and so
    // does the backup.
    if (QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink() && !QDir(folder).removeRecursively())
        return backupFailure(problem, QStringLiteral("Cannot delete the new advertisements in ") + folder);
    if (!QDir().rename(backup, folder))
        return backupFailure(problem, QStringLiteral("Cannot move ") + backup + QStringLiteral(" back to ") + folder);
    return true;
}

bool drop(const QString &adsPath)
{
    const QString backup = folderFor(adsPath);
    return backup.isEmpty() || !QFileInfo::exists(backup) || QDir(backup).removeRecursively();
}

} // namespace AdvertisementBackup
