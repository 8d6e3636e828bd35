/*
 * Ends processes that a started program left behind, even those that moved to another group or
 * session. The constructor makes this process the one that orphans fall to and notes the children
 * it already has. endAdopted then rescans /proc, killing and reaping whatever else has become a
 * child, until a scan finds nothing. The object must therefore exist before the program whose
 * orphans it should catch is started.
 */
#include "kiosk/foundation/DescendantReaper.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QThread>

#include <csignal>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every process of the system with its parent, as /proc tells them.
QHash<pid_t, pid_t> parentsOfAll()
{
    QHash<pid_t, pid_t> parents;
    const QStringList entries
        = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isProcess = false;
        const pid_t pid = pid_t(entry.toInt(&isProcess));
        if (!isProcess)
            continue;
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        // A process can end between the listing and this open; it is then left out.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and ")".
        const QByteArray line = stat.readAll();
        // For "12 (a) b) S 7 ..." the last ")" is the one before " S", so skipping two characters
        // leaves "S 7 ..." and field 1 is the parent, 7.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parents.insert(pid, pid_t(fields.at(1).toInt()));
    }
    return parents;
}

// The processes below one of the roots, the roots included.
QList<pid_t> withDescendants(const QList<pid_t> &roots, const QHash<pid_t, pid_t> &parents)
{
    QList<pid_t> found = roots;
    // The list grows while it is walked, so children of children are found too. The contains check
    // keeps each process single and lets the loop end.
    for (qsizetype i = 0; i < found.size(); ++i) {
        for (auto process = parents.cbegin(); process != parents.cend(); ++process) {
            if (process.value() == found.at(i) && !found.contains(process.key()))
                found << process.key();
        }
    }
    return found;
}

} // namespace

DescendantReaper::DescendantReaper()
{
    int subreaper = 0;
    // The earlier setting is remembered so that the destructor does not switch off a role that was
    // on before this object.
    m_wasSubreaper = ::prctl(PR_GET_CHILD_SUBREAPER, &subreaper) == 0 && subreaper != 0;
    const pid_t self = ::getpid();
    const QHash<pid_t, pid_t> parents = parentsOfAll();
    for (auto process = parents.cbegin(); process != parents.cend(); ++process) {
        if (process.value() == self)
            m_childrenBefore.insert(process.key());
    }
    if (!m_wasSubreaper)
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
}

DescendantReaper::~DescendantReaper()
{
    if (!m_wasSubreaper)
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

bool DescendantReaper::endAdopted(int limitMs)
{
    const pid_t self = ::getpid();
    const QDeadlineTimer deadline(limitMs);
    while (true) {
        const QHash<pid_t, pid_t> parents = parentsOfAll();
        QList<pid_t> adopted;
        for (auto process = parents.cbegin(); process != parents.cend(); ++process) {
            if (process.value() == self && !m_childrenBefore.contains(process.key()))
                adopted << process.key();
        }
        // The children of a process killed now come to this one, and are
        // found again on the next round: nothing escapes by forking.
        const QList<pid_t> targets = withDescendants(adopted, parents);
        if (targets.isEmpty())
            return true;
        for (const pid_t target : targets)
            ::kill(target, SIGKILL);
        // WNOHANG keeps this from blocking on a child that is still dying. Until it is reaped it
        // stays in /proc, so the next round finds it again and true is not returned too early.
        for (const pid_t child : adopted)
            ::waitpid(child, nullptr, WNOHANG);
        // Tested after the kill, so even a limit of 0 gets one full round.
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
}
