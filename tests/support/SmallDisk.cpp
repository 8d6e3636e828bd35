/*
 * Mounts a tmpfs of limited size on a folder, fills it with one file and empties it again by
 * removing that file. The constructor's outcome decides the rest: the destructor unmounts only
 * what was really mounted.
 */
#include "tests/support/SmallDisk.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const char *const FillerName = "disk-filler";

} // namespace

SmallDisk::SmallDisk(const QString &folder, int megabytes)
    : m_folder(QDir(folder).absolutePath())
{
    if (::geteuid() != 0) {
        m_error = QStringLiteral("a full disk is made with a tmpfs mount, which needs root");
        return;
    }
    QDir().mkpath(m_folder);
    // With megabytes = 2 this reads "size=2m,mode=0700".
    const QByteArray options = "size=" + QByteArray::number(megabytes) + "m,mode=0700";
    if (::mount("tmpfs", QFile::encodeName(m_folder).constData(), "tmpfs", 0, options.constData())
        != 0) {
        m_error = QStringLiteral("cannot mount a tmpfs on %1: %2")
                      .arg(m_folder, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH takes the mount off the folder even while a file on it is still open.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}

bool SmallDisk::fill()
{
    const QByteArray path
        = QFile::encodeName(m_folder + QLatin1Char('/') + QLatin1String(FillerName));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return false;
    // Large pieces first, then single bytes for the last page's rest.
    const QByteArray chunk(64 * 1024, '\0');
    // A short or failed write ends each round, so the last 64 KiB piece may fit in part; the
    // single bytes then use up what is left.
    for (const qsizetype piece : { chunk.size(), qsizetype(1) })
        while (::write(fd, chunk.constData(), size_t(piece)) == piece) { }
    ::close(fd);
    struct statvfs room = {};
    return ::statvfs(QFile::encodeName(m_folder).constData(), &room) == 0 && room.f_bavail == 0;
}

void SmallDisk::makeRoom()
{
    QFile::remove(m_folder + QLatin1Char('/') + QLatin1String(FillerName));
}
