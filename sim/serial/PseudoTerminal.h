#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

// The device end of a simulated serial line: the master side of a
// pseudo-terminal pair. The program under test opens slavePath() as its
// serial port; what it writes arrives here through readyRead(), and what is
// written here arrives at its port.
//
// The slave side is held open as well, so that the program under test may
// close and reopen its port without the master seeing a hang-up.
class PseudoTerminal : public QObject
{
    Q_OBJECT

public:
    explicit PseudoTerminal(QObject *parent = nullptr);
    ~PseudoTerminal() override;

    // Creates the pair, raw and non-blocking. False with errorString() on failure.
    bool open();
    void close();
    bool isOpen() const { return m_master >= 0; }

    // The device file for the program under test, such as /dev/pts/7.
    QString slavePath() const { return m_slavePath; }
    QString errorString() const { return m_error; }

    // Writes all of the bytes (the pty buffer is large; a short write is retried).
    bool write(const QByteArray &bytes);
    // Everything received since the last call.
    QByteArray readAll();

    // Makes `linkPath` a symbolic link to the slave, replacing an old link there.
    bool createLink(const QString &linkPath);

signals:
    void readyRead();

private:
    void onReadable();
    bool fail(const QString &what);

    int m_master = -1;
    int m_slave = -1;
    QSocketNotifier *m_notifier = nullptr;
    QString m_slavePath;
    QString m_linkPath;
    QString m_error;
    QByteArray m_received;
};
