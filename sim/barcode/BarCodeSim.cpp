/*
 * Plays a triggered reader by joining two inputs in scan(): trigger commands from the
 * pseudo-terminal set m_scanning, and presented labels queue in m_labels. Whichever comes second
 * starts the read, so a label may be presented before or after the trigger. A read moves one
 * label's writes to m_pendingWrites, which writeNext() sends one at a time with a timer between
 * them.
 */
#include "sim/barcode/BarCodeSim.h"

#include <QTimer>

namespace {
constexpr char Syn = '\x16';
constexpr char Cr = '\x0D';
// Longer than any trigger command: noise.
constexpr qsizetype MaxCommandLength = 8;
} // namespace

BarCodeSim::BarCodeSim(QObject *parent)
    : QObject(parent)
{
    connect(&m_pty, &PseudoTerminal::readyRead, this, &BarCodeSim::onReadyRead);
}

bool BarCodeSim::open()
{
    // Only a half-received command and a running scan are dropped; waiting labels, pending writes
    // and the record are kept.
    m_inCommand.clear();
    m_scanning = false;
    return m_pty.open();
}

void BarCodeSim::presentCode(const QByteArray &code)
{
    presentWrites({ code + "\r\n" });
}

void BarCodeSim::presentWrites(const QList<QByteArray> &writes)
{
    m_labels.append(writes);
    scan();
}

bool BarCodeSim::send(const QByteArray &bytes)
{
    return m_pty.write(bytes);
}

void BarCodeSim::clearRecord()
{
    m_commands.clear();
    m_received.clear();
}

void BarCodeSim::onReadyRead()
{
    const QByteArray bytes = m_pty.readAll();
    m_received += bytes;
    for (const char byte : bytes) {
        // The buffer outlives the call, so a command may arrive in pieces; empty means that no SYN
        // has been seen yet.
        if (m_inCommand.isEmpty()) {
            if (byte == Syn)
                m_inCommand.append(byte);
            continue; // anything else outside a command is not listened to
        }
        m_inCommand.append(byte);
        if (byte == Cr) {
            const QByteArray command = m_inCommand;
            m_inCommand.clear();
            onCommand(command);
        } else if (m_inCommand.size() >= MaxCommandLength) {
            // Eight bytes, SYN included, without a CR: recorded once as unknown, and what follows
            // is passed over until the next SYN.
            m_inCommand.clear();
            m_commands.append(Command::Unknown);
            emit commandReceived(Command::Unknown);
        }
    }
}

void BarCodeSim::onCommand(const QByteArray &command)
{
    Command kind = Command::Unknown;
    if (command == TriggerOnCommand)
        kind = Command::TriggerOn;
    else if (command == TriggerOffCommand)
        kind = Command::TriggerOff;
    // Recorded before it is acted on, so triggers that are ignored are counted too.
    m_commands.append(kind);

    if (kind == Command::TriggerOn) {
        if (m_triggersToIgnore > 0)
            --m_triggersToIgnore;
        else {
            m_scanning = true;
            scan();
        }
    } else if (kind == Command::TriggerOff) {
        m_scanning = false;
    }
    emit commandReceived(kind);
}

void BarCodeSim::scan()
{
    if (!m_scanning || m_labels.isEmpty())
        return;
    // A label read ends the scan, as the reader's trigger mode does.
    m_scanning = false;
    // Pending writes mean that a timer for writeNext() is already set, so the new ones just join
    // the queue. A second call would start a second chain of timers and break the gaps.
    const bool writing = !m_pendingWrites.isEmpty();
    m_pendingWrites += m_labels.takeFirst();
    if (!writing)
        writeNext();
}

void BarCodeSim::writeNext()
{
    if (m_pendingWrites.isEmpty())
        return;
    m_pty.write(m_pendingWrites.takeFirst());
    if (!m_pendingWrites.isEmpty())
        QTimer::singleShot(m_writeGapMs, this, &BarCodeSim::writeNext);
}
