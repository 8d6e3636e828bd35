/*
 * Copies a file to a removable medium through a hidden partial file and accepts it only when its
 * bytes read back the same as the source. The order in copyFile matters: the sync comes before the
 * comparison because only clean pages can be dropped from the cache, and the mount is checked
 * again just before the rename. A failure between the start of the copy and the rename removes the
 * partial file.
 */
#include "kiosk/reports/MediumCopy.h"

#include "kiosk/foundation/FileFunctions.h"
#include "platform/RemovableMedia.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The file's pages leave the system's cache, so that reading it next reads
// the medium. Clean pages only: the file has been synced before.
void dropCachedPages(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// The SHA-256 of the whole file; empty when it cannot be read to its end.
QByteArray digestOf(const QString &path, qint64 *length)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    *length = 0;
    // Reading in blocks of 64 KiB keeps memory use the same for a file of any size. The buffer may
    // start uninitialised because only the bytes just read are hashed.
    QByteArray block(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(block.data(), block.size());
        if (read < 0)
            return QByteArray();
        if (read == 0)
            break;
        hash.addData(QByteArrayView(block.constData(), read));
        *length += read;
    }
    // An empty file still has a digest of 32 bytes, so an empty result can only mean a failed
    // read.
    return hash.result();
}

bool refuse(QString *why, const QString &reason)
{
    if (why)
        *why = reason;
    return false;
}

} // namespace

namespace MediumCopy {

QString onMedium(const QString &drivePath, const QString &file)
{
    return QDir(drivePath).filePath(QFileInfo(file).fileName());
}

bool sameContent(const QString &source, const QString &copy)
{
    dropCachedPages(copy);
    // The starting lengths differ so that two files that cannot be opened do not appear equally
    // long.
    qint64 sourceLength = -1;
    qint64 copyLength = -2;
    const QByteArray sourceDigest = digestOf(source, &sourceLength);
    const QByteArray copyDigest = digestOf(copy, &copyLength);
    // Two failed reads would give equal empty digests, hence the test for empty. The last
    // comparison catches a source whose size changed after it was read.
    return !sourceDigest.isEmpty() && sourceDigest == copyDigest && sourceLength == copyLength
        && QFileInfo(source).size() == sourceLength;
}

bool copyFile(const QString &file, const QString &drivePath, QString *why)
{
    const auto gone = [&drivePath] {
        return drivePath + QStringLiteral(" is no longer a mounted removable medium");
    };
    if (!RemovableMedia::isMountedRemovable(drivePath))
        return refuse(why, gone());
    const QString target = onMedium(drivePath, file);
    // The partial file sits in the same folder as the target because a rename cannot cross file
    // systems; "a.txt" is written as ".a.txt.partial".
    const QString partial = QDir(drivePath).filePath(QLatin1Char('.') + QFileInfo(file).fileName()
                                                     + QStringLiteral(".partial"));
    // QFile::copy does not overwrite, so a partial file left by an interrupted run would block
    // this one.
    QFile::remove(partial);
    if (!QFile::copy(file, partial)) {
        QFile::remove(partial);
        return refuse(why, QStringLiteral("cannot write ") + partial);
    }
    if (!SyncToDisk({ partial }) || !sameContent(file, partial)) {
        QFile::remove(partial);
        return refuse(why, partial + QStringLiteral(" does not read back as ") + file);
    }
    // The old copy goes only now, in one step, and only onto the medium.
    if (!RemovableMedia::isMountedRemovable(drivePath)) {
        QFile::remove(partial);
        return refuse(why, gone());
    }
    // On POSIX, std::rename replaces an existing target in one step, whereas QFile::rename refuses
    // to.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(partial);
        return refuse(why, QStringLiteral("cannot rename ") + partial + QStringLiteral(" to ") + target);
    }
    if (!SyncToDisk({ target }))
        return refuse(why, QStringLiteral("cannot sync ") + target);
    return true;
}

} // namespace MediumCopy
