#include "platform/InstanceLock.h"

#include <QByteArrayList>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <csignal>

namespace {

// A lock file is a few short lines: process id, program, host name, machine
// id and boot id. Anything longer is not one of ours.
constexpr qint64 LockFileLimit = 4096;

// Whether the process runs and, when the lock names its program, is that
// program: after a restart of the machine its number may belong to another.
bool processRuns(qint64 pid, const QByteArray &program)
{
    if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
        return false;
    if (program.isEmpty())
        return true;
    QByteArray executable = QFile::encodeName(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)));
    // A program of another user cannot be looked at: it runs.
    if (executable.isEmpty())
        return true;
    const QByteArray deleted(" (deleted)");
    if (executable.endsWith(deleted))
        executable.chop(deleted.size());
    return QFileInfo(QFile::decodeName(executable)).fileName().toUtf8() == program;
}

} // namespace

QString InstanceLock::leftoverReason(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArrayList lines = file.read(LockFileLimit).split('\n');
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
    if (!processRuns(pid, lines.value(1).trimmed()))
        return QStringLiteral("process %1 is gone").arg(pid);
    return QString();
}

std::unique_ptr<QLockFile> InstanceLock::take(const QString &fileName, QString *leftBehind)
{
    leftBehind->clear();
    if (QFileInfo::exists(fileName)) {
        *leftBehind = leftoverReason(fileName);
        if (leftBehind->isEmpty())
            return nullptr;
    }
    auto lock = std::make_unique<QLockFile>(fileName);
    // No age makes a lock stale: a kiosk runs for months.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        return lock;
    // Between the look and the try another start may have taken it.
    const QString reason = leftoverReason(fileName);
    if (reason.isEmpty() || !lock->removeStaleLockFile() || !lock->tryLock(0))
        return nullptr;
    *leftBehind = reason;
    return lock;
}
