/*
 * Runs the exchange with the card reader as a state machine held in m_hostState. SendFrame starts
 * an exchange, onByte moves it on with the received bytes, and the one timer m_timerB limits each
 * wait. replyComplete checks the CRC, acknowledges, hands the text to the owner and starts the
 * next waiting frame. Time-outs and bad replies share the counter m_sendTries, which ends the link
 * at MaxTries. The state starts as Dead and open() leaves it alone, so the owner must set Idle
 * before a frame can go out.
 */
#include "kiosk/devices/cardreader/CardReaderLink.h"

#include "kiosk/devices/cardreader/CardReaderFrames.h"
#include "kiosk/foundation/frmLogger.h"

namespace {
void warn(const QString &text)
{
    frmLogger::instance().Warn(text);
}
} // namespace

CardReaderLink::CardReaderLink(QObject *parent) : QObject(parent)
{
    m_timerB.setSingleShot(true);
    connect(&m_timerB, &QTimer::timeout, this, &CardReaderLink::onTimerB);
    connect(&m_port, &QSerialPort::readyRead, this, &CardReaderLink::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &CardReaderLink::onPortError);
}

bool CardReaderLink::open(const QString &device, QString *error)
{
    close();
    m_waiting.clear();
    m_port.setPortName(device);
    if (!m_port.open(QIODevice::ReadWrite)) {
        if (error)
            *error = m_port.errorString();
        return false;
    }
    // A pseudo-terminal standing in for the port has no parity or modem
    // lines; the link works without them.
    const auto tryTo = [&](bool done, const QString &what) {
        if (!done)
            warn(QStringLiteral("Card Reader: cannot set ") + what + QStringLiteral(" on ") + device
                 + QStringLiteral(": ") + m_port.errorString());
        m_port.clearError();
    };
    tryTo(m_port.setBaudRate(QSerialPort::Baud9600), QStringLiteral("9600 baud"));
    tryTo(m_port.setDataBits(QSerialPort::Data8), QStringLiteral("8 data bits"));
    tryTo(m_port.setParity(QSerialPort::EvenParity), QStringLiteral("even parity"));
    tryTo(m_port.setStopBits(QSerialPort::OneStop), QStringLiteral("1 stop bit"));
    tryTo(m_port.setFlowControl(QSerialPort::NoFlowControl), QStringLiteral("no handshaking"));
    tryTo(m_port.setDataTerminalReady(true), QStringLiteral("DTR"));
    tryTo(m_port.setRequestToSend(true), QStringLiteral("RTS"));
    // Whatever the line held before the port was opened belongs to no command.
    m_port.clear(QSerialPort::Input);
    return true;
}

bool CardReaderLink::reopen(QString *error)
{
    if (m_port.isOpen())
        return true;
    if (!m_port.open(QIODevice::ReadWrite)) {
        if (error)
            *error = m_port.errorString();
        return false;
    }
    return true;
}

void CardReaderLink::close()
{
    // Stopped even when the port is already closed, so that no time-out resends into a closed
    // port.
    m_timerB.stop();
    if (m_port.isOpen())
        m_port.close();
}

void CardReaderLink::SendFrame(const QByteArray &frame)
{
    if (m_hostState == Dead)
        return;
    if (m_hostState != Idle) {
        // A status request already waiting answers for this one too.
        if (frame == CardReaderFrames::StatusRequest && m_waiting.contains(frame))
            return;
        m_waiting.append(frame);
        return;
    }
    // Only a new frame starts from 0 here; a resend goes straight to transmit and keeps its count.
    m_sendTries = 0;
    transmit(frame);
}

// The acknowledgement wait starts even when the port is closed. Nothing is written then, and the
// frame fails through the time-outs.
void CardReaderLink::transmit(const QByteArray &frame)
{
    m_lastFrame = frame;
    m_hostState = WaitAck;
    restartTimer(m_timing.ackMs);
    if (m_port.isOpen())
        m_port.write(frame);
}

void CardReaderLink::sendNextWaiting()
{
    // Checked again because a replyReceived slot may have sent a frame of its own, ahead of the
    // queue, or ended the link.
    if (m_hostState == Idle && !m_waiting.isEmpty())
        SendFrame(m_waiting.takeFirst());
}

void CardReaderLink::SendAck()
{
    if (m_port.isOpen())
        m_port.write(QByteArray(1, CardReaderFrames::Ack));
}

void CardReaderLink::SendNak()
{
    if (m_port.isOpen())
        m_port.write(QByteArray(1, CardReaderFrames::Nak));
}

void CardReaderLink::markDead()
{
    m_timerB.stop();
    m_hostState = Dead;
    m_waiting.clear();
}

void CardReaderLink::onReadyRead()
{
    // One byte at a time: a reply handler may close or reset the port.
    char byte = 0;
    while (m_port.isOpen() && m_port.bytesAvailable() > 0 && m_port.getChar(&byte))
        onByte(quint8(byte));
}

void CardReaderLink::feed(const QByteArray &bytes)
{
    for (const char byte : bytes)
        onByte(quint8(byte));
}

void CardReaderLink::onByte(quint8 byte)
{
    switch (m_hostState) {
    case WaitAck:
        if (byte == quint8(CardReaderFrames::Ack)) {
            m_hostState = WaitReply;
            restartTimer(m_timing.replyMs);
        } else if (byte == quint8(CardReaderFrames::Nak)) {
            // Sent again when the acknowledgement wait runs out.
            restartTimer(m_timing.ackMs);
        }
        break;
    case WaitReply:
        // Anything before a start byte is dropped, which is also how the next frame is found after
        // a failed one.
        if (byte == quint8(CardReaderFrames::Start)) {
            m_frameBytes = QByteArray(1, char(byte));
            m_fieldBytes = 0;
            m_hostState = InLength;
            // One window covers both length bytes, as the later ones cover the whole text and both
            // CRC bytes; a byte inside a field does not restart it.
            restartTimer(m_timing.windowMs);
        }
        break;
    case InLength:
        m_frameBytes.append(char(byte));
        if (++m_fieldBytes < 2)
            break;
        // Byte 0 is the start byte and byte 1 the high half of the length: 01 then 02 give 258.
        m_expectedLength = (quint8(m_frameBytes.at(1)) << 8) | byte;
        if (m_expectedLength > MaxReplyLength) {
            failedExchange(QStringLiteral("Card Reader: reply length ") + QString::number(m_expectedLength)
                           + QStringLiteral(" out of range"));
            break;
        }
        m_replyText.clear();
        m_fieldBytes = 0;
        // An empty text has no byte that could complete InText, so it goes straight to the CRC.
        m_hostState = m_expectedLength == 0 ? InCrc : InText;
        restartTimer(m_timing.windowMs);
        break;
    case InText:
        m_frameBytes.append(char(byte));
        m_replyText.append(char(byte));
        if (m_replyText.size() >= m_expectedLength) {
            m_fieldBytes = 0;
            m_hostState = InCrc;
            restartTimer(m_timing.windowMs);
        }
        break;
    case InCrc:
        m_frameBytes.append(char(byte));
        if (++m_fieldBytes == 2)
            replyComplete();
        break;
    default:
        break; // idle or dead: nothing is expected
    }
}

void CardReaderLink::replyComplete()
{
    m_timerB.stop();
    // At least five bytes are here: start, two of length and two of CRC. The CRC covers all but
    // its own two.
    const QByteArray covered = m_frameBytes.left(m_frameBytes.size() - 2);
    const quint16 received = quint16((quint8(m_frameBytes.at(m_frameBytes.size() - 2)) << 8)
                                     | quint8(m_frameBytes.back()));
    if (CardReaderFrames::crc16(covered) != received) {
        failedExchange(QStringLiteral("Card Reader: reply with a bad CRC"));
        return;
    }
    // Idle before the signal lets a slot's SendFrame transmit at once. The acknowledgement is
    // written first so that it precedes such a frame on the line.
    m_hostState = Idle;
    m_sendTries = 0;
    SendAck();
    const QByteArray text = m_replyText;
    m_replyText.clear();
    emit replyReceived(text);
    sendNextWaiting();
}

// The command is not sent again here; the NAK asks only for the reply. The failure that reaches
// MaxTries still sends its NAK before the link is given up.
void CardReaderLink::failedExchange(const QString &why)
{
    warn(why + QStringLiteral(", NAK"));
    SendNak();
    if (++m_sendTries >= MaxTries) {
        giveUp();
        return;
    }
    m_hostState = WaitReply;
    restartTimer(m_timing.replyMs);
}

// For a reader that stays silent, with the default 300 ms, the frame goes out at 0, 300 and 600 ms
// and the link is given up at 900 ms.
void CardReaderLink::onTimerB()
{
    switch (m_hostState) {
    case WaitAck:
    case WaitReply:
        // An acknowledged frame whose reply never comes counts as well.
        if (++m_sendTries >= MaxTries) {
            giveUp();
            return;
        }
        m_hostState = Idle;
        transmit(m_lastFrame);
        break;
    case InLength:
    case InText:
    case InCrc:
        failedExchange(QStringLiteral("Card Reader: reply stalled"));
        break;
    default:
        break;
    }
}

void CardReaderLink::giveUp()
{
    // Dead before the signal, so that a slot sees the final state and the queue is already empty.
    markDead();
    emit failed(TooManyTries);
}

void CardReaderLink::onPortError(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::ResourceError:
        warn(QStringLiteral("Card Reader: port error: ") + m_port.errorString() + QStringLiteral(", port closed"));
        m_port.clearError();
        // A line that has hung up reports the same error on every turn of the
        // event loop while it stays open: closed, it is reported once, and
        // the next init opens it again.
        markDead();
        close();
        // Emitted last, so that a slot may open the port again without having it closed here
        // afterwards.
        emit failed(CommError);
        break;
    // Other errors do not end the link: a failed open is reported by its return value, and a
    // refused setting by a warning.
    default:
        break;
    }
}
