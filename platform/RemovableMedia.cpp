/*
 * Lists the machine's drives from two sources: the mounted volumes whose device is below /dev/,
 * then the removable block devices in /sys/block that none of those volumes uses. Partitions are
 * traced to their whole disk first, since the removable flag is looked up there. The mount check
 * asks instance(), so an installed source answers it in place of the system one.
 */
#include "platform/RemovableMedia.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStorageInfo>

namespace {

// Not owned: whoever installs a source keeps it alive until another one or nullptr is installed.
RemovableMedia *installed = nullptr;

QString blockDeviceOf(const QString &device)
{
    // /dev/sdb1 -> sdb, /dev/mmcblk0p1 -> mmcblk0, /dev/sr0 -> sr0
    QString name = device.section(QLatin1Char('/'), -1);
    for (const QString &parent : QDir(QStringLiteral("/sys/block")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // A matching prefix alone is not enough: sdaa starts with sda, but /sys/block/sda/sdaa
        // does not exist, so the search goes on to sdaa itself.
        if (name == parent || (name.startsWith(parent) && QFile::exists(QStringLiteral("/sys/block/") + parent + QLatin1Char('/') + name)))
            return parent;
    }
    return name;
}

bool isRemovable(const QString &block)
{
    QFile flag(QStringLiteral("/sys/block/") + block + QStringLiteral("/removable"));
    // A block device without the flag file counts as not removable. The file's text ends in a
    // newline, hence the trim.
    return flag.open(QIODevice::ReadOnly) && flag.readAll().trimmed() == "1";
}

int typeOf(const QStorageInfo &volume)
{
    const QByteArray fs = volume.fileSystemType();
    if (fs == "nfs" || fs == "nfs4" || fs == "cifs" || fs == "smb3" || fs.startsWith("fuse.sshfs"))
        return 3;
    if (fs == "tmpfs" || fs == "ramfs")
        return 5;
    const QString block = blockDeviceOf(QString::fromLocal8Bit(volume.device()));
    // Tested before the removable flag, which optical drives usually set too.
    if (block.startsWith(QLatin1String("sr")))
        return 4;
    return isRemovable(block) ? 1 : 2;
}

} // namespace

RemovableMedia &RemovableMedia::instance()
{
    static SystemRemovableMedia system;
    return installed ? *installed : system;
}

void RemovableMedia::setInstance(RemovableMedia *media)
{
    installed = media;
}

bool RemovableMedia::isMountedRemovable(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString wanted = QDir::cleanPath(path);
    for (const Drive &drive : instance().drives()) {
        if (drive.type == 1 && drive.ready && !drive.path.isEmpty() && QDir::cleanPath(drive.path) == wanted)
            return true;
    }
    return false;
}

QList<RemovableMedia::Drive> SystemRemovableMedia::drives() const
{
    QList<Drive> result;
    QSet<QString> mountedBlocks;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.device().startsWith("/dev/"))
            continue;
        mountedBlocks.insert(blockDeviceOf(QString::fromLocal8Bit(volume.device())));
        // Ready also means writable here: a read-only volume is listed with its path but as not
        // ready.
        result.append({ typeOf(volume), volume.rootPath(), volume.isReady() && !volume.isReadOnly(),
                        volume.bytesAvailable() });
    }
    // A removable drive without a mounted medium is there but not ready.
    for (const QString &block : QDir(QStringLiteral("/sys/block")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!mountedBlocks.contains(block) && isRemovable(block))
            result.append({ block.startsWith(QLatin1String("sr")) ? 4 : 1, QString(), false, 0 });
    }
    return result;
}
