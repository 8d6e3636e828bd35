#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QStringList>

class QIODevice;
class QSerialPort;
class QTcpSocket;

/*
 * ScannerLink: the kiosk's side of the cheque scanner link.
 *
 * It offers the operations the scanner driver uses (the comments give each
 * one's number in the scanner control's interface) and keeps the scanner's
 * message queue, the error queue and the image notices. It talks to the
 * scanner over TCP or a serial line in the line protocol below.
 *
 * Protocol
 * --------
 * One line per command or notice, UTF-8, ended by LF (a CR before it is
 * dropped). A line is a verb followed by its arguments, each argument after a
 * single blank and percent-encoded (RFC 3986), so an argument may be empty
 * and may hold blanks, "|" or any other character. Lines longer than
 * 64 KiB are discarded.
 *
 * Kiosk to scanner, settings (sent when they are put, and all of them again
 * whenever the link opens):
 *   SET FRONTNAME <path>        10: full path and base name of the front image
 *   SET REARNAME <path>         12: the same for the rear image
 *   SET OUTFLAGS <n>            11: 1 JPEG, 2 TIFF, 8 front dither, 16 rear dither
 *   SET TIFFFLAGS <n>           13: TIFF rotation and mirroring
 *   SET DITHERMETHOD <n>        14
 *   SET DITHERBRIGHTNESS <n>    15
 *   SET DITHERSIZE <n>          16: width of the dithered front image
 *   SET GAMMAFRONTON <0|1>      20, SET GAMMAREARON 21
 *   SET GAMMAFRONT <x>          22, SET GAMMAREAR 23
 *   SET BRIGHTFRONT <x>         24, SET BRIGHTREAR 25
 * Kiosk to scanner, commands:
 *   RAW <text>                  31: a raw scanner command such as "@S_TO,..."
 *   CLOSEGATE                   37
 *   PRINT <t1> .. <t5>          39: endorsement lines of the current document
 *   POCKETQUERY                 40
 *   FLUSH                       41
 *   SORT <pocket>               42
 *   STAMP <mm>                  43
 *   OPENGATE <documents>        44
 *   STATUS                      45
 *   RESETSYNTAX                 46
 *   ROUTE <E|R>                 48: escrow or back to the customer
 *   STORE                       53: store the current images under the names
 *                                   set; answered by REPLY STORE <1|0>
 *   TEMPPATH <folder>           58
 *   EXTRA <front> <rear>        60
 *   IMAGEFOLDER <folder>        63
 *   BACKTRACE                   67
 * Scanner to kiosk:
 *   MSG <text>                  a scanner message ("|", "!", "#", "*", "?"...)
 *   ERR <text>                  an error for the error queue
 *   STORED <code> <tag> <root>  a document's images are stored under <root>
 *                               in the image folder (code 0 = stored)
 *   DITHER <file>               the dithered front image is ready
 *   FTIFF <v>, RTIFF <v>        front or rear TIFF image ready
 *   BACKTRACE <flag> <file>     a back trace was stored (flag 0) or not
 *   RESET <code>                the scanner dropped the connection
 *   REPLY STORE <1|0>           answer to STORE
 * A line the kiosk cannot read is logged and ignored.
 */
class ScannerLink : public QObject
{
    Q_OBJECT

public:
    explicit ScannerLink(QObject *parent = nullptr);
    ~ScannerLink() override;

    static QByteArray encodeLine(const QString &verb, const QStringList &args = {});
    // Splits a line into verb and arguments; false for a line that is not one.
    static bool decodeLine(const QByteArray &line, QString &verb, QStringList &args);

    // How the link is made; not operations of the scanner.
    void setSocketMode(bool socket) { m_socketMode = socket; }
    // Device file of serial port n (1 for COM1); empty gives /dev/ttyS<n-1>.
    void setSerialDevice(const QString &device) { m_serialDevice = device; }
    void setConnectTimeoutMs(int ms) { m_connectTimeoutMs = ms; }
    void setReplyTimeoutMs(int ms) { m_replyTimeoutMs = ms; }
    QString socketAddress() const { return m_socketAddress; }
    int baudRate() const { return m_baudRate; }
    int serialPort() const { return m_serialPort; }
    bool isOpen() const;
    // Bytes as if they had come from the scanner, through the same line
    // handling as the link's own input; for tests and fuzzing.
    void feed(const QByteArray &bytes);

    // Settings put into the link.
    void setFrontImageName(const QString &name); // 10
    void setImageOutputFlags(int flags); // 11
    void setRearImageName(const QString &name); // 12
    void setTiffFlags(int flags); // 13
    void setDitherMethod(int method); // 14
    void setDitherBrightness(int brightness); // 15
    void setDitherSize(int size); // 16
    void setSocketAddress(const QString &address) { m_socketAddress = address; } // 17
    void setBaudRate(int baud) { m_baudRate = baud; } // 18
    void setSerialPort(int port) { m_serialPort = port; } // 19
    void setGammaFrontOn(int on); // 20
    void setGammaRearOn(int on); // 21
    void setGammaFront(double value); // 22
    void setGammaRear(double value); // 23
    void setBrightnessFront(double value); // 24
    void setBrightnessRear(double value); // 25

    // Operations.
    void ClearErrors(); // 27
    bool OpenSerial(); // 28: false when it opened
    QString Version() const; // 29
    QString NextMessage(); // 30
    void SendRaw(const QString &command); // 31
    int MessageCount() const; // 32
    void CloseLink(); // 33
    bool Reconnect(); // 34: true when it reconnected
    bool IsSocket() const { return m_socketMode; } // 36
    void CloseGate(); // 37
    void PrintEndorsement(const QString &t1, const QString &t2, const QString &t3, const QString &t4,
                          const QString &t5); // 39
    void PocketQuery(); // 40
    void Flush(); // 41
    void Sort(qint32 pocket); // 42
    void SetStamp(qint32 millimetres); // 43
    void OpenGate(qint32 documents); // 44
    void QueryStatus(); // 45
    void ResetSyntax(); // 46
    void Route(const QString &destination); // 48
    bool HasError() const; // 49
    QString NextError(); // 51
    qint32 ImageTag() const { return m_imageTag; } // 52
    bool StoreImages(); // 53: true when stored
    void SetTempPicPath(const QString &folder); // 58
    void ExtraProcessing(const QString &front, const QString &rear); // 60
    bool OpenSocket(); // 62: false when it opened
    void SetImageFolder(const QString &folder); // 63
    void RequestBackTrace(); // 67

signals:
    void ComMessageAvailable();
    void DocumentStored(qint32 code, const QString &rootName);
    void FrontDitherReady(const QString &fileName);
    void FrontTiffReady(const QString &value);
    void RearTiffReady(const QString &value);
    void ConnectionReset(qint32 code);
    void BackTraceStored(qint32 failed, const QString &fileName);

private:
    void put(const QString &name, const QString &value);
    void send(const QString &verb, const QStringList &args = {});
    void sendSettings();
    void attach(QIODevice *device);
    void readLines();
    // Reads what has come; true when a scanner message was queued.
    bool takeAvailableLines();
    // Handles the complete lines in the buffer; true when a scanner message was queued.
    bool takeBufferedLines();
    void handleLine(const QByteArray &line);
    void addError(const QString &text);
    void onDisconnected();
    bool openTcp();
    QString serialDeviceName() const;

    bool m_socketMode = true;
    QString m_serialDevice;
    int m_connectTimeoutMs = 5000;
    int m_replyTimeoutMs = 5000;
    QString m_socketAddress;
    int m_baudRate = 9600;
    int m_serialPort = 1;

    QPointer<QIODevice> m_device;
    QTcpSocket *m_socket = nullptr;
    QSerialPort *m_serial = nullptr;
    bool m_closing = false;
    QByteArray m_buffer;

    // Settings in the order they were first put, sent again on every open.
    QStringList m_settingNames;
    QStringList m_settingValues;

    QQueue<QString> m_messages;
    QQueue<QString> m_errors;
    qint32 m_imageTag = 0;

    // While a command waits for its reply, other lines wait too, so the
    // holder sees them in the order the scanner sent them.
    bool m_awaitingReply = false;
    QString m_replyVerb;
    QString m_replyValue;
    bool m_replied = false;
    QList<QByteArray> m_heldLines;
};
