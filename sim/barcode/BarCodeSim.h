#pragma once

#include "sim/serial/PseudoTerminal.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

// A barcode reader with a software trigger at the far end of a
// pseudo-terminal. Trigger on (SYN "T" CR) starts a scan and trigger off
// (SYN "U" CR) stops it; a scan reads the label in front of the reader, if
// any, and sends it. A label is the bytes the reader sends for it, as one or
// more writes a short while apart, so that a code can arrive split, with
// the reader's ACK, NAK or ENQ in the middle, or without its LF. Triggers can
// be made to go unheard.
class BarCodeSim : public QObject
{
    Q_OBJECT

public:
    enum class Command { TriggerOn, TriggerOff, Unknown };

    static inline const QByteArray TriggerOnCommand = QByteArrayLiteral("\x16T\x0D");
    static inline const QByteArray TriggerOffCommand = QByteArrayLiteral("\x16U\x0D");

    explicit BarCodeSim(QObject *parent = nullptr);

    bool open();
    void close() { m_pty.close(); }
    QString devicePath() const { return m_pty.slavePath(); }
    QString errorString() const { return m_pty.errorString(); }

    // A label in front of the reader, read at the next scan: the code with
    // CR LF in one write.
    void presentCode(const QByteArray &code);
    // A label that reaches the line as these writes, in order.
    void presentWrites(const QList<QByteArray> &writes);
    // The next `count` trigger-on commands are not acted on.
    void ignoreTriggers(int count) { m_triggersToIgnore = count; }
    // Bytes sent at once, scan or not: noise on the line.
    bool send(const QByteArray &bytes);

    bool scanning() const { return m_scanning; }
    // Whether every write of the labels read so far has gone out.
    bool idle() const { return m_pendingWrites.isEmpty(); }
    int labelsWaiting() const { return int(m_labels.size()); }

    // What the kiosk sent.
    QList<Command> receivedCommands() const { return m_commands; }
    int count(Command command) const { return int(m_commands.count(command)); }
    QByteArray receivedBytes() const { return m_received; }
    void clearRecord();

    // The gap between the writes of one label.
    void setWriteGapMs(int ms) { m_writeGapMs = ms; }

signals:
    void commandReceived(BarCodeSim::Command command);

private:
    void onReadyRead();
    void onCommand(const QByteArray &command);
    void scan();
    void writeNext();

    PseudoTerminal m_pty;
    QList<QList<QByteArray>> m_labels;
    QList<QByteArray> m_pendingWrites;
    bool m_scanning = false;
    int m_triggersToIgnore = 0;
    int m_writeGapMs = 20;

    QByteArray m_inCommand;
    QByteArray m_received;
    QList<Command> m_commands;
};
