/*
 * Simulates the reader's side of a serial line, together with the card in it. Bytes from the
 * pseudo-terminal pass through onByte, which gathers them into a frame and checks its CRC; onFrame
 * then names the command, acknowledges it, lets carryOut change the card and entry state, and
 * sends the reply. That reply is kept until an ACK comes, so a NAK can have it again. Injected
 * faults are looked up at fixed points along this path, and each lookup that matches uses up one
 * of the fault's counts.
 */
#include "sim/cardreader/CardReaderSim.h"

namespace {
constexpr quint8 Start = 0xF2;
constexpr quint8 Ack = 0x06;
constexpr quint8 Nak = 0x15;
// Frames longer than any command are noise.
constexpr int MaxFrameText = 1024;

struct CommandName
{
    CardReaderSim::Command command;
    const char *name;
};

// Read in both directions, by nameOf for progress text and by commandNamed for text to command; a
// command without an entry here shows as "unknown".
constexpr CommandName commandNames[] = {
    { CardReaderSim::Command::Any, "any" },
    { CardReaderSim::Command::Initialize, "init" },
    { CardReaderSim::Command::Status, "status" },
    { CardReaderSim::Command::Enable, "enable" },
    { CardReaderSim::Command::Disable, "disable" },
    { CardReaderSim::Command::Eject, "eject" },
    { CardReaderSim::Command::Capture, "capture" },
    { CardReaderSim::Command::Retrieve, "retrieve" },
    { CardReaderSim::Command::LedsOff, "leds-off" },
    { CardReaderSim::Command::GreenLed, "green" },
    { CardReaderSim::Command::RedLed, "red" },
    { CardReaderSim::Command::ReadTracks, "read" },
    { CardReaderSim::Command::Unknown, "unknown" },
};
} // namespace

CardReaderSim::CardReaderSim(QObject *parent) : QObject(parent)
{
    connect(&m_pty, &PseudoTerminal::readyRead, this, &CardReaderSim::onReadyRead);
}

bool CardReaderSim::open()
{
    return m_pty.open();
}

// Bitwise CRC with polynomial 0x1021, high bit first, starting from 0. The single byte 0x01 enters
// as 0x0100, reaches 0x8000 after seven shifts, and the eighth drops the top bit and leaves
// 0x1021.
quint16 CardReaderSim::crc16(const QByteArray &bytes)
{
    quint16 crc = 0;
    for (const char byte : bytes) {
        crc ^= quint16(quint8(byte)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

// Start byte, text length in two bytes with the high one first, text, then the CRC over all of
// that, also high byte first. "C10" becomes F2 00 03 43 31 30 and two CRC bytes, 8 in all.
QByteArray CardReaderSim::frame(const QByteArray &text)
{
    QByteArray bytes;
    bytes.append(char(Start));
    bytes.append(char((text.size() >> 8) & 0xFF));
    bytes.append(char(text.size() & 0xFF));
    bytes.append(text);
    const quint16 crc = crc16(bytes);
    bytes.append(char(crc >> 8));
    bytes.append(char(crc & 0xFF));
    return bytes;
}

CardReaderSim::Command CardReaderSim::commandOf(const QByteArray &text)
{
    if (text.size() < 3 || text.at(0) != 'C')
        return Command::Unknown;
    const char code = text.at(1);
    const char parameter = text.at(2);
    switch (code) {
    case '0': return Command::Initialize;
    case '1': return Command::Status;
    // Any parameter other than '0' disables, and for code '3' below any other captures, whereas
    // '5' and '6' turn down parameters they do not know.
    case ':': return parameter == '0' ? Command::Enable : Command::Disable;
    case '3': return parameter == '0' ? Command::Eject : Command::Capture;
    case '4': return Command::Retrieve;
    case '5':
        return parameter == '0' ? Command::LedsOff : parameter == '1' ? Command::GreenLed
            : parameter == '2'                    ? Command::RedLed
                                                  : Command::Unknown;
    case '6': return parameter == '5' ? Command::ReadTracks : Command::Unknown;
    default: return Command::Unknown;
    }
}

QString CardReaderSim::nameOf(Command command)
{
    for (const CommandName &entry : commandNames)
        if (entry.command == command)
            return QString::fromLatin1(entry.name);
    return QStringLiteral("unknown");
}

CardReaderSim::Command CardReaderSim::commandNamed(const QString &name)
{
    for (const CommandName &entry : commandNames)
        if (name == QLatin1String(entry.name))
            return entry.command;
    return Command::Unknown;
}

// A restart forgets a half-received frame and the unacknowledged reply, and closes the slot until
// the next Enable. Faults, counters and the record of commands stay.
void CardReaderSim::powerOnWithCard(Position position, const Tracks &tracks)
{
    m_position = position;
    m_tracks = tracks;
    m_entryEnabled = false;
    m_inFrame.clear();
    m_lastReplyText.clear();
}

bool CardReaderSim::insertCard(const Tracks &tracks)
{
    if (!m_entryEnabled || m_position != NoCard)
        return false;
    m_tracks = tracks;
    m_position = Inside;
    return true;
}

// Unlike insertCard this needs no enabled entry, and it replaces whatever card was there.
void CardReaderSim::placeCardAtGate(const Tracks &tracks)
{
    m_tracks = tracks;
    m_position = AtGate;
}

bool CardReaderSim::takeCard()
{
    if (m_position != AtGate)
        return false;
    m_position = NoCard;
    m_tracks = {};
    return true;
}

void CardReaderSim::addFault(Fault fault, Command on, int times)
{
    // A count of 0 must not get into the list: takeFault counts down positive values only, so a 0
    // would stay for good like a negative one.
    if (times != 0)
        m_faults.append({ fault, on, times });
}

// Finds the first entry, in the order added, that fits both fault and command, and uses up one of
// its counts. An entry with times 2 matches twice and is removed on the second match; a negative
// one is never removed.
bool CardReaderSim::takeFault(Fault fault, Command command)
{
    for (qsizetype i = 0; i < m_faults.size(); ++i) {
        Injected &injected = m_faults[i];
        if (injected.fault != fault || (injected.on != Command::Any && injected.on != command))
            continue;
        if (injected.times > 0 && --injected.times == 0)
            m_faults.removeAt(i);
        return true;
    }
    return false;
}

void CardReaderSim::clearRecord()
{
    m_frames.clear();
    m_commands.clear();
    m_acks = m_naks = m_badFrames = 0;
}

void CardReaderSim::onReadyRead()
{
    const QByteArray bytes = m_pty.readAll();
    for (const char byte : bytes)
        onByte(quint8(byte));
}

void CardReaderSim::onByte(quint8 byte)
{
    // ACK, NAK and the start byte have their meaning only between frames. Inside one the same
    // values are length, text or CRC, and other bytes between frames are dropped.
    if (m_inFrame.isEmpty()) {
        if (byte == Ack) {
            ++m_acks;
            m_lastReplyText.clear(); // delivered: nothing to send again
        } else if (byte == Nak) {
            ++m_naks;
            if (!m_lastReplyText.isEmpty())
                sendReply(m_lastReplyText);
        } else if (byte == Start) {
            m_inFrame.append(char(byte));
            // The length is unknown until three bytes are in; -1 keeps the completeness check
            // below from using the size of the previous frame.
            m_expected = -1;
        }
        return;
    }
    m_inFrame.append(char(byte));
    if (m_inFrame.size() == 3) {
        const int length = (quint8(m_inFrame.at(1)) << 8) | quint8(m_inFrame.at(2));
        if (length > MaxFrameText) {
            ++m_badFrames;
            m_inFrame.clear();
            return;
        }
        // Three header bytes, the text and two CRC bytes: a length of 00 03 makes 8.
        m_expected = 3 + length + 2;
    }
    if (m_expected < 0 || m_inFrame.size() < m_expected)
        return;

    // Copied and cleared before the frame is handled, so the next byte is read as one between
    // frames, whether this one turns out good or bad.
    const QByteArray bytes = m_inFrame;
    m_inFrame.clear();
    const QByteArray covered = bytes.left(bytes.size() - 2);
    const quint16 crc = quint16((quint8(bytes.at(bytes.size() - 2)) << 8) | quint8(bytes.back()));
    if (crc16(covered) != crc) {
        ++m_badFrames;
        m_pty.write(QByteArray(1, char(Nak)));
        return;
    }
    m_frames.append(bytes);
    onFrame(covered.mid(3));
}

// The fault checks follow the order of the exchange, and the first three return before carryOut,
// so the card and the slot stay as they were. commandReceived comes last on each path: a listener
// sees the state after the command, with the answer already written.
void CardReaderSim::onFrame(const QByteArray &text)
{
    const Command command = commandOf(text);
    m_commands.append(command);
    if (takeFault(Fault::NoAck, command)) {
        emit commandReceived(command);
        return;
    }
    if (takeFault(Fault::Nak, command)) {
        m_pty.write(QByteArray(1, char(Nak)));
        emit commandReceived(command);
        return;
    }
    m_pty.write(QByteArray(1, char(Ack)));
    if (takeFault(Fault::AckNoReply, command)) {
        emit commandReceived(command);
        return;
    }
    // Set before sendReply, which matches the reply faults against it, also when a later NAK has
    // the reply sent again.
    m_lastCommand = command;
    m_lastReplyText = carryOut(command, text);
    sendReply(m_lastReplyText);
    emit commandReceived(command);
}

// The reply repeats the command's code and parameter, then gives the status and the card position
// as a digit. The position is read here, so carryOut must move the card first: a good Eject,
// "C30", answers "P3001", with the card at the gate.
QByteArray CardReaderSim::reply(bool positive, const QByteArray &text, char status, const QByteArray &data) const
{
    QByteArray answer(1, positive ? 'P' : 'N');
    answer.append(text.mid(1, 2));
    answer.append(status);
    answer.append(char('0' + int(m_position)));
    answer.append(data);
    return answer;
}

QByteArray CardReaderSim::carryOut(Command command, const QByteArray &text)
{
    // Checked before the switch, so a command that meets either fault changes nothing; status '1'
    // sets the jam apart from a plain refusal.
    if (takeFault(Fault::Jam, command))
        return reply(false, text, '1');
    if (takeFault(Fault::Negative, command))
        return reply(false, text, '0');

    switch (command) {
    case Command::Initialize:
    case Command::Status:
    case Command::LedsOff:
    case Command::GreenLed:
    case Command::RedLed:
        return reply(true, text, '0');
    case Command::Enable:
        m_entryEnabled = true;
        return reply(true, text, '0');
    case Command::Disable:
        m_entryEnabled = false;
        return reply(true, text, '0');
    case Command::Eject:
        if (m_position != Inside)
            return reply(false, text, '0');
        m_position = AtGate;
        return reply(true, text, '0');
    case Command::Capture:
        if (m_position == NoCard)
            return reply(false, text, '0');
        m_position = NoCard;
        m_tracks = {};
        ++m_captured;
        return reply(true, text, '0');
    case Command::Retrieve:
        if (m_position != AtGate)
            return reply(false, text, '0');
        m_position = Inside;
        return reply(true, text, '0');
    case Command::ReadTracks:
        if (m_position != Inside)
            return reply(false, text, '0');
        return reply(true, text, '0', m_tracks.track1 + '~' + m_tracks.track2 + '~' + m_tracks.track3);
    default:
        return reply(false, text, '0');
    }
}

void CardReaderSim::sendReply(const QByteArray &replyText)
{
    QByteArray bytes = frame(replyText);
    // Framed anew for each send, so a fault with count 1 spoils the first copy and the one sent
    // after a NAK is good. XOR with a value other than 0 is sure to change the byte.
    if (takeFault(Fault::BadCrc, m_lastCommand))
        bytes[bytes.size() - 1] = char(bytes.back() ^ 0x5A);
    // Four bytes are the header and the first character of the text, so the receiver knows the
    // length but waits in vain for the rest.
    if (takeFault(Fault::StallReply, m_lastCommand))
        bytes = bytes.left(4);
    m_pty.write(bytes);
}
