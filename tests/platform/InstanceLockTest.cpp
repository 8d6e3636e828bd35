#include "platform/InstanceLock.h"
#include "platform/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The first line of a lock file: the process that holds it.
QByteArray holderLine(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readLine().trimmed();
}

void writeFile(const QString &fileName, const QByteArray &content)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(content), content.size());
}

// Another process that takes the lock and keeps it until it is killed. It may
// first start a program that outlives it, as the kiosk starts the uploader.
class Holder
{
public:
    Holder(const QString &fileName, bool startsAProgram)
    {
        int channel[2];
        if (::pipe(channel) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(channel[0]);
            QString leftBehind;
            const auto lock = InstanceLock::take(fileName, &leftBehind);
            pid_t program = 0;
            if (startsAProgram) {
                program = ::fork();
                if (program == 0) {
                    ::execlp("sleep", "sleep", "60", static_cast<char *>(nullptr));
                    ::_exit(127);
                }
            }
            const char taken = lock ? 1 : 0;
            if (::write(channel[1], &program, sizeof program) != sizeof program
                || ::write(channel[1], &taken, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(channel[1]);
        char taken = 0;
        m_ready = m_pid > 0 && ::read(channel[0], &m_program, sizeof m_program) == sizeof m_program
            && ::read(channel[0], &taken, 1) == 1 && taken == 1;
        ::close(channel[0]);
        // The program holds the lock from its fork until its own program runs.
        if (m_program > 0)
            m_ready = m_ready && waitUntil([this] { return programRuns(); }, 10000);
    }

    ~Holder()
    {
        for (const pid_t pid : { m_pid, m_program }) {
            if (pid > 0) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    }

    // Whether it took the lock.
    bool ready() const { return m_ready; }

    // Killed from outside; waits until it has died but leaves it unreaped
    // (its process id still in use, its program no longer to be seen).
    bool killWithoutReaping()
    {
        if (m_pid <= 0 || ::kill(m_pid, SIGKILL) != 0)
            return false;
        siginfo_t info {};
        return ::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOWAIT) == 0;
    }

    pid_t pid() const { return m_pid; }
    bool programRuns() const
    {
        return m_program > 0
            && QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(m_program)))
                   .fileName()
            == QLatin1String("sleep");
    }

private:
    pid_t m_pid = -1;
    pid_t m_program = 0;
    bool m_ready = false;
};

class InstanceLockTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QTemporaryDir folder;
    const QString lockFile = folder.filePath(QStringLiteral("ZarnKiosk.lock"));
};

} // namespace

// A lock file whose lock no live process holds is left over from a run that
// did not end cleanly, whatever it says and whatever stands at its path: the
// start goes on, says why, and the file names the new holder.
TEST_F(InstanceLockTest, ALockNoLiveProcessHoldsIsTakenOverWhateverTheFileSays)
{
    const QByteArray ownPid = QByteArray::number(QCoreApplication::applicationPid());
    const QByteArray ownLines = ownPid + '\n' + QCoreApplication::applicationName().toUtf8() + '\n'
        + QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n'
        + QSysInfo::bootUniqueId() + '\n';
    const struct
    {
        const char *name;
        std::function<void(const QString &)> leave;
        const char *reason; // nullptr: no file was there
    } cases[] = {
        { "no lock file", [](const QString &) {}, nullptr },
        { "empty: the power failed before the process id reached the disk",
            [](const QString &path) { writeFile(path, QByteArray()); }, "it names no process" },
        { "cut short to the number of a live process",
            [](const QString &path) { writeFile(path, "1"); }, "process 1 " },
        { "a process that is gone",
            [](const QString &path) { writeFile(path, "2147483000\nZarnKiosk\n\n"); },
            "process 2147483000 " },
        { "naming the starting program's own process",
            [&](const QString &path) { writeFile(path, ownLines); }, "process " },
        { "a file nobody may read",
            [](const QString &path) {
                writeFile(path, "1\n");
                QFile::setPermissions(path, QFileDevice::Permissions());
            },
            "process 1 " },
        { "a link that leads nowhere",
            [](const QString &path) {
                ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent/ZarnKiosk.lock"), path));
            },
            "could not be read" },
        { "a link that leads to itself",
            [](const QString &path) { ASSERT_TRUE(QFile::link(path, path)); },
            "could not be read" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(QFile::encodeName(lockFile).constData());
        c.leave(lockFile);
        QString leftBehind = QStringLiteral("not told");
        auto lock = InstanceLock::take(lockFile, &leftBehind);
        EXPECT_TRUE(lock) << "the start is refused";
        if (c.reason)
            EXPECT_TRUE(leftBehind.contains(QLatin1String(c.reason))) << leftBehind.toStdString();
        else
            EXPECT_TRUE(leftBehind.isEmpty()) << leftBehind.toStdString();
        EXPECT_TRUE(QFileInfo(lockFile).isFile() && !QFileInfo(lockFile).isSymLink());
        EXPECT_EQ(holderLine(lockFile), ownPid);
        // A clean end leaves nothing behind.
        lock.reset();
        EXPECT_FALSE(QFileInfo(lockFile).exists() || QFileInfo(lockFile).isSymLink());
    }
}

// A live holder stops a second start, of this process or of another one, and
// tells nothing left behind.
TEST_F(InstanceLockTest, ALiveHolderStopsASecondStart)
{
    QString leftBehind;
    {
        const auto held = InstanceLock::take(lockFile, &leftBehind);
        ASSERT_TRUE(held);
        EXPECT_FALSE(InstanceLock::take(lockFile, &leftBehind));
        EXPECT_TRUE(leftBehind.isEmpty()) << leftBehind.toStdString();
    }
    Holder other(lockFile, false);
    ASSERT_TRUE(other.ready());
    EXPECT_FALSE(InstanceLock::take(lockFile, &leftBehind));
    EXPECT_TRUE(leftBehind.isEmpty()) << leftBehind.toStdString();
    EXPECT_EQ(holderLine(lockFile), QByteArray::number(other.pid()));
}

// A holder killed from outside holds nothing from the moment it dies, before
// anyone reaps it, and a program it started does not hold its lock.
TEST_F(InstanceLockTest, AKilledHolderNoLongerHoldsTheLockBeforeItIsReaped)
{
    for (const bool startsAProgram : { false, true }) {
        SCOPED_TRACE(startsAProgram ? "it started a program that lives on" : "alone");
        QFile::remove(lockFile);
        Holder holder(lockFile, startsAProgram);
        ASSERT_TRUE(holder.ready());
        QString leftBehind;
        EXPECT_FALSE(InstanceLock::take(lockFile, &leftBehind));
        ASSERT_TRUE(holder.killWithoutReaping());
        ASSERT_TRUE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(holder.pid())))
            << "reaped too early";
        EXPECT_EQ(holder.programRuns(), startsAProgram);

        const auto lock = InstanceLock::take(lockFile, &leftBehind);
        EXPECT_TRUE(lock) << "the start is refused";
        EXPECT_TRUE(leftBehind.contains(QStringLiteral("process %1 ").arg(holder.pid())))
            << leftBehind.toStdString();
        EXPECT_EQ(holderLine(lockFile), QByteArray::number(QCoreApplication::applicationPid()));
    }
}

// What cannot be a lock file at all stops the start, saying why.
TEST_F(InstanceLockTest, AFolderInThePlaceOfTheLockStopsTheStartSayingWhy)
{
    ASSERT_TRUE(QDir().mkpath(lockFile));
    QString leftBehind;
    EXPECT_FALSE(InstanceLock::take(lockFile, &leftBehind));
    EXPECT_TRUE(leftBehind.contains(QStringLiteral("cannot be taken"))) << leftBehind.toStdString();
    EXPECT_TRUE(QFileInfo(lockFile).isDir()) << "nothing is removed";
}
