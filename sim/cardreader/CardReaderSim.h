#pragma once

#include "sim/serial/PseudoTerminal.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

// A motorised card reader at the far end of a pseudo-terminal. It speaks the
// reader's framed protocol byte for byte: acknowledges each good command
// frame, acts on it and answers with a positive or negative reply frame, and
// sends the reply again when the kiosk NAKs it. Faults are injected per
// command: a frame not acknowledged, NAKed, acknowledged without a reply, a
// reply that stops part way, a reply with a bad CRC, a negative or a jam reply.
class CardReaderSim : public QObject
{
    Q_OBJECT

public:
    enum class Command { Any, Initialize, Status, Enable, Disable, Eject, Capture, Retrieve,
                         LedsOff, GreenLed, RedLed, ReadTracks, Unknown };
    enum class Fault {
        NoAck, // the frame is ignored
        Nak, // the frame is refused
        AckNoReply, // acknowledged, never answered
        StallReply, // the reply stops after its first bytes
        BadCrc, // the reply's CRC is wrong
        Negative, // a negative reply, the command not carried out
        Jam, // a negative reply marking a jam, the card stuck where it is
    };
    enum Position { NoCard = 0, AtGate = 1, Inside = 2 };

    struct Tracks
    {
        QByteArray track1;
        QByteArray track2;
        QByteArray track3;
    };

    explicit CardReaderSim(QObject *parent = nullptr);

    bool open();
    QString devicePath() const { return m_pty.slavePath(); }
    QString errorString() const { return m_pty.errorString(); }
    PseudoTerminal &terminal() { return m_pty; }

    // The card world.
    void powerOnWithCard(Position position, const Tracks &tracks);
    // The customer pushes a card into the slot; the reader draws it in only
    // while entry is enabled. False when the slot is closed.
    bool insertCard(const Tracks &tracks);
    // A card pushed only as far as the gate.
    void placeCardAtGate(const Tracks &tracks);
    // The customer takes the card at the gate; false when there is none.
    bool takeCard();
    Position cardPosition() const { return m_position; }
    bool entryEnabled() const { return m_entryEnabled; }
    int capturedCards() const { return m_captured; }

    // The next `times` matching commands (or replies) meet the fault; a
    // negative count keeps it for good.
    void addFault(Fault fault, Command on = Command::Any, int times = 1);
    void clearFaults() { m_faults.clear(); }

    // What the kiosk sent.
    QList<QByteArray> receivedFrames() const { return m_frames; }
    QList<Command> receivedCommands() const { return m_commands; }
    int count(Command command) const { return int(m_commands.count(command)); }
    int acksReceived() const { return m_acks; }
    int naksReceived() const { return m_naks; }
    int badFramesReceived() const { return m_badFrames; }
    void clearRecord();

    static Command commandOf(const QByteArray &text);
    static QString nameOf(Command command);
    static Command commandNamed(const QString &name);
    static QByteArray frame(const QByteArray &text);
    static quint16 crc16(const QByteArray &bytes);

signals:
    void commandReceived(CardReaderSim::Command command);

private:
    struct Injected
    {
        Fault fault;
        Command on;
        int times;
    };

    void onReadyRead();
    void onByte(quint8 byte);
    void onFrame(const QByteArray &text);
    QByteArray carryOut(Command command, const QByteArray &text);
    QByteArray reply(bool positive, const QByteArray &text, char status, const QByteArray &data = {}) const;
    void sendReply(const QByteArray &replyText);
    bool takeFault(Fault fault, Command command);

    PseudoTerminal m_pty;
    Position m_position = NoCard;
    Tracks m_tracks;
    bool m_entryEnabled = false;
    int m_captured = 0;
    QList<Injected> m_faults;

    // Receiving.
    QByteArray m_inFrame;
    int m_expected = -1;
    // The last reply until it is acknowledged, for a NAK to have it again.
    QByteArray m_lastReplyText;
    Command m_lastCommand = Command::Unknown;

    QList<QByteArray> m_frames;
    QList<Command> m_commands;
    int m_acks = 0;
    int m_naks = 0;
    int m_badFrames = 0;
};
