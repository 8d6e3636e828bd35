#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>

// The card reader's link layer: one frame in flight, acknowledged by the
// reader and answered with a reply frame, which is acknowledged in turn.
// Commands issued while a frame is in flight wait their turn; when the link
// dies they are dropped.
class CardReaderLink : public QObject
{
    Q_OBJECT

public:
    enum HostState { Dead = -1, Idle = 0, WaitAck = 1, WaitReply = 2, InLength = 3, InText = 4, InCrc = 5 };
    enum Failure { TooManyTries, CommError };

    struct Timing
    {
        int ackMs = 300; // the reader's acknowledgement of a frame
        int replyMs = 20000; // the start of the reply after the acknowledgement
        int windowMs = 250; // each of the three windows inside a reply
    };

    // Failed exchanges of one frame (time-outs, stalled or corrupt replies)
    // after which the link is given up.
    static constexpr int MaxTries = 3;
    // Longest reply text accepted; the reader's replies are far shorter.
    static constexpr int MaxReplyLength = 512;

    explicit CardReaderLink(QObject *parent = nullptr);

    void setTiming(const Timing &timing) { m_timing = timing; }
    Timing timing() const { return m_timing; }

    int hostState() const { return m_hostState; }
    void setHostState(int state) { m_hostState = state; }

    // Sets up the port ("9600,E,8,1", DTR and RTS on, no handshaking) and opens
    // it. Settings a pseudo-terminal cannot take are warned about and skipped.
    bool open(const QString &device, QString *error);
    // Opens the port again with the settings it already has.
    bool reopen(QString *error);
    void close();
    bool isOpen() const { return m_port.isOpen(); }
    QString portName() const { return m_port.portName(); }

    // Sends the frame now when the link is idle, queues it while a frame is in
    // flight and drops it when the link is dead.
    void SendFrame(const QByteArray &frame);
    void SendAck();
    void SendNak();

    // Bytes as if they had come from the reader's port, in order, through the
    // same reply parsing; for tests and fuzzing, which have no port.
    void feed(const QByteArray &bytes);

    // Ends the link after a reply could not be understood.
    void markDead();
    void stopTimer() { m_timerB.stop(); }
    bool timerActive() const { return m_timerB.isActive(); }

signals:
    void replyReceived(const QByteArray &text);
    void failed(CardReaderLink::Failure failure);

private:
    void transmit(const QByteArray &frame);
    void sendNextWaiting();
    void onReadyRead();
    void onByte(quint8 byte);
    void onTimerB();
    void onPortError(QSerialPort::SerialPortError error);
    void replyComplete();
    // A reply that stalled or arrived corrupted: NAK and wait for it again,
    // counted against the frame so that a reader that never gets it right is
    // reported rather than asked forever.
    void failedExchange(const QString &why);
    void giveUp();
    void restartTimer(int ms) { m_timerB.start(ms); }

    QSerialPort m_port;
    QTimer m_timerB;
    Timing m_timing;
    int m_hostState = Dead;
    int m_sendTries = 0;
    QByteArray m_lastFrame;
    QList<QByteArray> m_waiting;

    QByteArray m_frameBytes; // the reply frame as received, for its CRC
    QByteArray m_replyText;
    int m_expectedLength = 0;
    int m_fieldBytes = 0; // bytes of the current two-byte field seen so far
};
