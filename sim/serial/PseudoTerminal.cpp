/*
 * Runs the master end of a pseudo-terminal pair inside the Qt event loop. Opening sets up both
 * ends and a notifier, which drains arriving bytes into a buffer that readAll() hands over.
 * Writing goes straight to the master and may block briefly while the buffer is full. Any failed
 * step of opening goes through one path that records the reason and closes whatever was already
 * open.
 */
#include "sim/serial/PseudoTerminal.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {
bool makeRaw(int fd)
{
    termios tio {};
    if (tcgetattr(fd, &tio) != 0)
        return false;
    cfmakeraw(&tio);
    // With VMIN 1 and VTIME 0, a blocking read returns as soon as one byte is there, with no
    // timeout.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}
} // namespace

PseudoTerminal::PseudoTerminal(QObject *parent) : QObject(parent) { }

PseudoTerminal::~PseudoTerminal()
{
    close();
}

bool PseudoTerminal::fail(const QString &what)
{
    // Call this right after the failing call: errno is read before close(), whose own system calls
    // may overwrite it.
    m_error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    close();
    return false;
}

bool PseudoTerminal::open()
{
    close();
    m_error.clear();
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0)
        return fail(QStringLiteral("posix_openpt"));
    if (grantpt(m_master) != 0)
        return fail(QStringLiteral("grantpt"));
    if (unlockpt(m_master) != 0)
        return fail(QStringLiteral("unlockpt"));
    char name[128] = {};
    if (ptsname_r(m_master, name, sizeof name) != 0)
        return fail(QStringLiteral("ptsname"));
    m_slavePath = QString::fromLocal8Bit(name);

    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0)
        return fail(QStringLiteral("open ") + m_slavePath);
    if (!makeRaw(m_slave) || !makeRaw(m_master))
        return fail(QStringLiteral("raw mode"));
    const int flags = fcntl(m_master, F_GETFL);
    if (flags < 0 || fcntl(m_master, F_SETFL, flags | O_NONBLOCK) != 0)
        return fail(QStringLiteral("non-blocking mode"));

    m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PseudoTerminal::onReadable);
    return true;
}

void PseudoTerminal::close()
{
    // The notifier goes before its descriptor is closed, so it never watches a closed or reused
    // number. Every step tolerates a pair that is only half open or already closed. Received bytes
    // not yet read stay in the buffer.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_slave = m_master = -1;
    if (!m_linkPath.isEmpty())
        QFile::remove(m_linkPath);
    m_linkPath.clear();
    m_slavePath.clear();
}

bool PseudoTerminal::createLink(const QString &linkPath)
{
    if (!isOpen())
        return false;
    // QFile::link() fails when the path already exists, so a link left by an earlier run must go
    // first.
    QFile::remove(linkPath);
    if (!QFile::link(m_slavePath, linkPath)) {
        m_error = QStringLiteral("cannot link ") + linkPath;
        return false;
    }
    m_linkPath = linkPath;
    return true;
}

bool PseudoTerminal::write(const QByteArray &bytes)
{
    if (!isOpen())
        return false;
    qsizetype done = 0;
    int stalls = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0) {
            done += n;
            stalls = 0;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A full buffer means nobody reads the slave; give up rather than hang.
        if (n < 0 && errno == EAGAIN && ++stalls < 100) {
            usleep(1000);
            continue;
        }
        m_error = QStringLiteral("write: ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

QByteArray PseudoTerminal::readAll()
{
    QByteArray bytes;
    bytes.swap(m_received);
    return bytes;
}

void PseudoTerminal::onReadable()
{
    char buffer[512];
    bool got = false;
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            m_received.append(buffer, n);
            got = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // EAGAIN: drained. EIO cannot happen while the slave is held open.
    }
    // Emitted once per drain, however many 512-byte reads it took.
    if (got)
        emit readyRead();
}
