#include "platform/InstanceLock.h"

#include <QByteArrayList>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A lock file is a few short lines; anything longer is not one of ours.
constexpr qint64 LockFileLimit = 4096;

// A start that finds the file removed or replaced between its open and its
// lock (a clean end, another start) looks again, a few times.
constexpr int Attempts = 8;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool somethingAt(const QByteArray &path)
{
    struct stat info = {};
    return ::lstat(path.constData(), &info) == 0 || errno != ENOENT;
}

// The failures of an open that say the path can never be read as it is.
bool isUnreadable(int error)
{
    return error == EACCES || error == EPERM || error == ELOOP || error == ENOENT || error == ENXIO;
}

enum class Locking { Locked, Held, Moved, Failed };

// Locks an open lock file without waiting. Moved: the path no longer leads to
// this file, which was removed or replaced before the lock was taken.
Locking lockOpenFile(int descriptor, const QByteArray &path, int *error)
{
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        *error = errno;
        return *error == EWOULDBLOCK ? Locking::Held : Locking::Failed;
    }
    struct stat opened = {};
    struct stat named = {};
    if (::fstat(descriptor, &opened) != 0 || ::stat(path.constData(), &named) != 0
        || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
        return Locking::Moved;
    return Locking::Locked;
}

QByteArray readLines(int descriptor)
{
    QByteArray content(LockFileLimit, '\0');
    const ssize_t read = ::pread(descriptor, content.data(), content.size(), 0);
    content.resize(read > 0 ? read : 0);
    return content;
}

// Who holds the lock now. The lock does not depend on the lines: a file
// that cannot be written still holds it.
void writeHolderLines(int descriptor)
{
    const QString program
        = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
    const QByteArray lines = QByteArray::number(qint64(::getpid())) + '\n' + program.toUtf8() + '\n'
        + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n'
        + QSysInfo::bootUniqueId() + '\n';
    if (::ftruncate(descriptor, 0) == 0
        && ::pwrite(descriptor, lines.constData(), lines.size(), 0) == lines.size())
        ::fdatasync(descriptor);
}

// What the lines of a lock file nobody holds name, for the message that the
// last run did not end cleanly.
QString leftoverReason(const QByteArray &content)
{
    const QByteArrayList lines = content.split('\n');
    bool isNumber = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&isNumber);
    if (!isNumber || pid <= 0)
        return QStringLiteral("it names no process");
    const QByteArray host = lines.value(2).trimmed();
    if (!host.isEmpty() && host != QSysInfo::machineHostName().toUtf8())
        return QStringLiteral("it names a process of machine ") + QString::fromUtf8(host);
    const QByteArray boot = lines.value(4).trimmed();
    if (!boot.isEmpty() && boot != QSysInfo::bootUniqueId())
        return QStringLiteral("it names process %1 of an earlier start of the machine").arg(pid);
    return QStringLiteral("process %1 no longer holds it").arg(pid);
}

} // namespace

InstanceLock::InstanceLock(const QString &fileName, int descriptor)
    : m_fileName(fileName)
    , m_descriptor(descriptor)
{ }

InstanceLock::~InstanceLock()
{
    // A clean end leaves no file; one that another start has put in the
    // place of ours is that start's.
    const QByteArray path = QFile::encodeName(m_fileName);
    struct stat opened = {};
    struct stat named = {};
    if (::fstat(m_descriptor, &opened) == 0 && ::stat(path.constData(), &named) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
        ::unlink(path.constData());
    ::close(m_descriptor);
}

std::unique_ptr<InstanceLock> InstanceLock::take(const QString &fileName, QString *leftBehind)
{
    leftBehind->clear();
    const QByteArray path = QFile::encodeName(fileName);
    const auto cannotTake = [&](int error) {
        *leftBehind = QFileInfo(fileName).fileName() + QStringLiteral(" cannot be taken: ")
            + systemError(error);
        return nullptr;
    };
    // Why what stood at the path was removed to make way for a lock file.
    QString removed;
    bool permissionsMended = false;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        int descriptor = ::open(path.constData(), O_RDWR | O_CLOEXEC);
        int openError = errno;
        bool created = false;
        if (descriptor < 0 && openError == ENOENT && !somethingAt(path)) {
            descriptor = ::open(
                path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
            openError = errno;
            created = descriptor >= 0;
        }
        if (descriptor < 0) {
            if (openError == EEXIST)
                continue;
            struct stat info = {};
            if (::lstat(path.constData(), &info) != 0) {
                if (errno == ENOENT)
                    continue;
                return cannotTake(errno);
            }
            // A file of ours that we may not read: its own lock still counts.
            if (openError == EACCES && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()
                && !permissionsMended) {
                permissionsMended = true;
                if (::chmod(path.constData(), S_IRUSR | S_IWUSR) == 0)
                    continue;
            }
            // A link that leads nowhere, a file of another user: no lock of
            // ours can be on it. Any other failure may pass and says nothing
            // of the lock.
            if (!isUnreadable(openError) || S_ISDIR(info.st_mode)
                || ::unlink(path.constData()) != 0)
                return cannotTake(openError);
            removed = QStringLiteral("it could not be read (%1)").arg(systemError(openError));
            continue;
        }
        int lockError = 0;
        switch (lockOpenFile(descriptor, path, &lockError)) {
        case Locking::Locked:
            break;
        case Locking::Held:
            ::close(descriptor);
            return nullptr;
        case Locking::Moved:
            ::close(descriptor);
            continue;
        case Locking::Failed:
            ::close(descriptor);
            return cannotTake(lockError);
        }
        if (!removed.isEmpty())
            *leftBehind = removed;
        else if (!created)
            *leftBehind = leftoverReason(readLines(descriptor));
        writeHolderLines(descriptor);
        return std::unique_ptr<InstanceLock>(new InstanceLock(fileName, descriptor));
    }
    return cannotTake(EAGAIN);
}
