#pragma once

#include "sim/scanner/ScannerScenario.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>

class PseudoTerminal;
class QTcpServer;
class QTcpSocket;
class QTimer;

// A cheque scanner that speaks the kiosk's scanner link protocol (see
// kiosk/devices/scanner/ScannerLink.h) over TCP or a pseudo-terminal. It
// feeds the cheques of its scenario when the gate opens, sends their code
// lines, waits for the kiosk to park or return each one, writes real JPEG,
// TIFF and BMP files where the kiosk asked, and reports the end of a batch
// with a status word.
class ScannerSimulator : public QObject
{
    Q_OBJECT

public:
    explicit ScannerSimulator(QObject *parent = nullptr);
    ~ScannerSimulator() override;

    void setScenario(const ScannerScenario &scenario);

    bool listen(const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0);
    quint16 port() const;
    // A serial line: the kiosk opens serialPath().
    bool openSerial();
    QString serialPath() const;
    // Makes a symbolic link to the serial line, for a fixed device name.
    bool linkSerial(const QString &linkPath);
    bool hasClient() const;

    // Sends a scanner message or any raw line to the kiosk.
    void sendMessage(const QString &message);
    void sendLine(const QByteArray &line);
    void sendStatus(quint32 word);
    // The status word a scanner reports when it is idle, as the scenario
    // has it (pockets, 24 V, feeder).
    void sendIdleStatus() { sendStatus(endStatus()); }
    // Drops the kiosk's connection, as a scanner reset would.
    void dropClient();

    // What the kiosk sent: every command line decoded as "VERB arg arg".
    QStringList received() const { return m_received; }
    QMap<QString, QString> settings() const { return m_settings; }
    // Raw scanner commands: those of RAW lines as sent, and "@/F" when it came
    // straight down a serial line.
    QStringList rawCommands() const { return m_rawCommands; }
    // Pocket of each sorted document, by document number.
    QMap<int, int> sortedPockets() const { return m_sorted; }
    QStringList writtenFiles() const { return m_written; }
    QString imageFolder() const { return m_imageFolder; }
    bool gateOpen() const { return m_gateOpen; }

    static constexpr quint32 IdleStatus = 0x0000000A; // SYSTEMHALTED | FEEDER_EMPTY

signals:
    void commandReceived(const QString &verb);
    void clientConnected();
    // A batch has ended: its documents, and how long the scanner waited on
    // the kiosk in it (from a code line to the kiosk's route order, from the
    // stored images to its sort order), which is the kiosk's own time on
    // the cheques as the scanner link sees it.
    void batchEnded(int documents, qint64 kioskTurnsNs);

private:
    enum class Stage { Idle, WaitingRoute, WaitingStore, WaitingSort };

    void onNewConnection();
    void onBytes(const QByteArray &bytes);
    void handleCommand(const QString &verb, const QStringList &args);
    void write(const QByteArray &bytes);
    void notice(int code, int parameter);
    void later(const std::function<void()> &step);

    void openGate(int documents);
    void feedNext();
    void endBatch();
    void parkCheque();
    void storeByName(bool succeed);
    void documentDone();
    void kioskAnswered();
    void returnCheque();
    // "@/F": the document left in the track goes out, and the scanner reports
    // its idle status and announces itself ready (MACHOK).
    void removeJammedDocument();
    quint32 endStatus() const;
    bool writeImage(const QImage &image, const QString &fileName);
    void writeDither(const QImage &front, const QString &baseName);

    ScannerScenario m_scenario;
    QTcpServer *m_server = nullptr;
    QPointer<QTcpSocket> m_client;
    PseudoTerminal *m_pty = nullptr;
    QByteArray m_buffer;

    QStringList m_received;
    QMap<QString, QString> m_settings;
    QStringList m_rawCommands;
    QMap<int, int> m_sorted;
    QStringList m_written;
    QString m_imageFolder;
    QString m_tempFolder;

    Stage m_stage = Stage::Idle;
    bool m_gateOpen = false;
    int m_documentsAllowed = 0;
    int m_batch = 0;
    int m_inBatch = 0;
    int m_nextDocument = 1;
    int m_document = 0;
    int m_rootSerial = 0;
    // The kiosk's wait for the first document after the gate opens.
    int m_insertTimeoutMs = 0;
    ScannerScenario::Cheque m_cheque;
    QTimer *m_sortTimer = nullptr;
    QElapsedTimer m_kioskTurn;
    qint64 m_kioskTurnsNs = 0;
};
