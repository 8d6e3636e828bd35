/*
 * Speaks the scanner's line protocol over a TCP socket or a serial port, and m_device points to
 * whichever of the two is open. Outgoing calls go through send, which encodes one line and drops
 * it with a warning while the link is closed; settings also pass through put, which remembers them
 * for the next opening. Incoming bytes collect in m_buffer, are cut at each LF and reach
 * handleLine, which fills the message and error queues or emits a signal. StoreImages is the one
 * command that waits for an answer, and it holds back other lines until the wait ends.
 */
#include "kiosk/devices/scanner/ScannerLink.h"

#include "kiosk/foundation/frmLogger.h"
#include "platform/WaitUntil.h"

#include <QSerialPort>
#include <QTcpSocket>
#include <QUrl>

namespace {

// Counted with the closing LF. The limit applies to complete lines and also to an unfinished one,
// so a sender that never ends its line cannot make the buffer grow without bound.
constexpr qsizetype MaxLineLength = 64 * 1024;
const QString LinkVersion = QStringLiteral("ScannerLink 1.0");

// The whole text must be a decimal number that fits 32 bits. On failure value is set to 0, so
// callers must go by the result and not by the number.
bool readInt(const QString &text, qint32 &value)
{
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

} // namespace

ScannerLink::ScannerLink(QObject *parent) : QObject(parent) { }

ScannerLink::~ScannerLink()
{
    // From here on onDisconnected returns at once, so a socket that goes down during destruction
    // raises no ConnectionReset.
    m_closing = true;
}

// Arguments are percent-encoded, so a blank or line end inside one cannot be taken for a
// separator: "@N, 1\r\n" under RAW becomes "RAW %40N%2C%201%0D%0A". The verb goes out as it is and
// must not hold blanks.
QByteArray ScannerLink::encodeLine(const QString &verb, const QStringList &args)
{
    QByteArray line = verb.toUtf8();
    for (const QString &arg : args) {
        line += ' ';
        line += QUrl::toPercentEncoding(arg);
    }
    line += '\n';
    return line;
}

bool ScannerLink::decodeLine(const QByteArray &line, QString &verb, QStringList &args)
{
    QByteArray text = line;
    // Only line ends are cut, never blanks: a trailing blank stands for an empty last argument, so
    // "FTIFF " gives one empty argument and not none.
    while (text.endsWith('\n') || text.endsWith('\r'))
        text.chop(1);
    if (text.isEmpty())
        return false;
    const QList<QByteArray> parts = text.split(' ');
    verb = QString::fromUtf8(parts.first());
    // A line that starts with a blank has an empty first part and is refused. args still holds its
    // former content then.
    if (verb.isEmpty())
        return false;
    args.clear();
    for (qsizetype i = 1; i < parts.size(); ++i)
        args << QString::fromUtf8(QByteArray::fromPercentEncoding(parts.at(i)));
    return true;
}

bool ScannerLink::isOpen() const
{
    // A socket that exists but has lost its connection counts as closed, and the serial port is
    // not asked while a socket is held.
    if (m_socket)
        return m_socket->state() == QAbstractSocket::ConnectedState;
    return m_serial && m_serial->isOpen();
}

// ---------------------------------------------------------------- settings

void ScannerLink::put(const QString &name, const QString &value)
{
    // The two lists run in parallel, so name and value must be added together. Putting a name
    // again replaces the value but keeps its place, which keeps the order sent on opening stable.
    const qsizetype at = m_settingNames.indexOf(name);
    if (at < 0) {
        m_settingNames << name;
        m_settingValues << value;
    } else {
        m_settingValues[at] = value;
    }
    // While the link is closed the value is only remembered; sendSettings delivers it once the
    // link opens.
    if (isOpen())
        send(QStringLiteral("SET"), { name, value });
}

void ScannerLink::sendSettings()
{
    for (qsizetype i = 0; i < m_settingNames.size(); ++i)
        send(QStringLiteral("SET"), { m_settingNames.at(i), m_settingValues.at(i) });
}

void ScannerLink::setFrontImageName(const QString &name) { put(QStringLiteral("FRONTNAME"), name); }
void ScannerLink::setImageOutputFlags(int flags) { put(QStringLiteral("OUTFLAGS"), QString::number(flags)); }
void ScannerLink::setRearImageName(const QString &name) { put(QStringLiteral("REARNAME"), name); }
void ScannerLink::setTiffFlags(int flags) { put(QStringLiteral("TIFFFLAGS"), QString::number(flags)); }
void ScannerLink::setDitherMethod(int method) { put(QStringLiteral("DITHERMETHOD"), QString::number(method)); }
void ScannerLink::setDitherBrightness(int brightness)
{
    put(QStringLiteral("DITHERBRIGHTNESS"), QString::number(brightness));
}
void ScannerLink::setDitherSize(int size) { put(QStringLiteral("DITHERSIZE"), QString::number(size)); }
void ScannerLink::setGammaFrontOn(int on) { put(QStringLiteral("GAMMAFRONTON"), QString::number(on)); }
void ScannerLink::setGammaRearOn(int on) { put(QStringLiteral("GAMMAREARON"), QString::number(on)); }
void ScannerLink::setGammaFront(double value) { put(QStringLiteral("GAMMAFRONT"), QString::number(value)); }
void ScannerLink::setGammaRear(double value) { put(QStringLiteral("GAMMAREAR"), QString::number(value)); }
void ScannerLink::setBrightnessFront(double value) { put(QStringLiteral("BRIGHTFRONT"), QString::number(value)); }
void ScannerLink::setBrightnessRear(double value) { put(QStringLiteral("BRIGHTREAR"), QString::number(value)); }

// ---------------------------------------------------------------- link

QString ScannerLink::serialDeviceName() const
{
    if (!m_serialDevice.isEmpty())
        return m_serialDevice;
    // Ports count from 1 and device files from 0: port 2 gives /dev/ttyS1. Port 0 or a negative
    // one gives /dev/ttyS0.
    return QStringLiteral("/dev/ttyS%1").arg(qMax(0, m_serialPort - 1));
}

void ScannerLink::attach(QIODevice *device)
{
    m_device = device;
    // Half a line left from the former connection must not be joined to the first line of the new
    // one.
    m_buffer.clear();
    connect(device, &QIODevice::readyRead, this, &ScannerLink::readLines);
}

bool ScannerLink::openTcp()
{
    // The last colon parts host and port, so "scanner:9100" gives "scanner" and 9100. Without a
    // colon, or with nothing before it, the port stays 0 and the address is refused.
    const qsizetype colon = m_socketAddress.lastIndexOf(QLatin1Char(':'));
    bool portOk = false;
    const int port = colon > 0 ? m_socketAddress.mid(colon + 1).toInt(&portOk) : 0;
    if (!portOk || port <= 0 || port > 65535) {
        addError(QStringLiteral("Invalid socket address: ") + m_socketAddress);
        return false;
    }
    auto *socket = new QTcpSocket(this);
    socket->connectToHost(m_socketAddress.left(colon), quint16(port));
    // The wait also ends when the socket falls back to unconnected, so a refused connection does
    // not use up the whole time-out. That is why the state is tested again below.
    const bool connected = waitUntil(
        [socket] {
            return socket->state() == QAbstractSocket::ConnectedState
                || socket->state() == QAbstractSocket::UnconnectedState;
        },
        m_connectTimeoutMs);
    if (!connected || socket->state() != QAbstractSocket::ConnectedState) {
        addError(QStringLiteral("Cannot connect to ") + m_socketAddress + QStringLiteral(": ") + socket->errorString());
        socket->abort();
        socket->deleteLater();
        return false;
    }
    m_socket = socket;
    // Connected only after success, so a failed attempt shows in the error queue and raises no
    // ConnectionReset.
    connect(socket, &QTcpSocket::disconnected, this, &ScannerLink::onDisconnected);
    // attach must come before sendSettings, because send writes nothing while m_device is null.
    attach(socket);
    sendSettings();
    return true;
}

bool ScannerLink::OpenSocket()
{
    CloseLink();
    m_socketMode = true;
    // openTcp gives true on success, while this operation and OpenSerial give false on success.
    return !openTcp();
}

bool ScannerLink::OpenSerial()
{
    CloseLink();
    auto *serial = new QSerialPort(serialDeviceName(), this);
    if (!serial->open(QIODevice::ReadWrite)) {
        addError(QStringLiteral("Cannot open ") + serialDeviceName() + QStringLiteral(": ") + serial->errorString());
        serial->deleteLater();
        return true;
    }
    // A pseudo-terminal takes no line settings: go on with what it has.
    if (!serial->setBaudRate(m_baudRate) || !serial->setDataBits(QSerialPort::Data8)
        || !serial->setParity(QSerialPort::NoParity) || !serial->setStopBits(QSerialPort::OneStop)) {
        frmLogger::instance().Warn(QStringLiteral("Scanner serial line settings not taken: ") + serial->errorString());
        serial->clearError();
    }
    // Set before the settings are sent, since isOpen looks at this pointer.
    m_serial = serial;
    attach(serial);
    sendSettings();
    return false;
}

void ScannerLink::CloseLink()
{
    m_closing = true;
    if (m_socket) {
        // abort can emit disconnected at once, so our slots are taken off first; otherwise a
        // wanted close would be reported as a lost connection. deleteLater lets this be called
        // from a slot of the socket itself.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    if (m_serial) {
        m_serial->disconnect(this);
        m_serial->close();
        m_serial->deleteLater();
        m_serial = nullptr;
    }
    m_device = nullptr;
    m_buffer.clear();
    // Cleared again so that the next connection's loss is reported. Queued messages, errors and
    // remembered settings outlive the close.
    m_closing = false;
}

bool ScannerLink::Reconnect()
{
    // Only a socket can be reconnected this way; a serial link gets false and is left as it is.
    if (!m_socketMode)
        return false;
    CloseLink();
    return openTcp();
}

void ScannerLink::onDisconnected()
{
    if (m_closing || !m_socket)
        return;
    // The error code is read before the socket is given up. The pointers are cleared before the
    // signal, so a slot that asks isOpen already sees the link closed.
    const qint32 code = qint32(m_socket->error());
    m_socket->deleteLater();
    m_socket = nullptr;
    m_device = nullptr;
    emit ConnectionReset(code);
}

void ScannerLink::send(const QString &verb, const QStringList &args)
{
    if (!isOpen() || !m_device) {
        frmLogger::instance().Warn(QStringLiteral("Scanner link closed, command not sent: ") + verb);
        return;
    }
    m_device->write(encodeLine(verb, args));
}

// ---------------------------------------------------------------- commands

void ScannerLink::SendRaw(const QString &command) { send(QStringLiteral("RAW"), { command }); }
void ScannerLink::CloseGate() { send(QStringLiteral("CLOSEGATE")); }
void ScannerLink::PrintEndorsement(const QString &t1, const QString &t2, const QString &t3, const QString &t4,
                                   const QString &t5)
{
    send(QStringLiteral("PRINT"), { t1, t2, t3, t4, t5 });
}
void ScannerLink::PocketQuery() { send(QStringLiteral("POCKETQUERY")); }
void ScannerLink::Flush() { send(QStringLiteral("FLUSH")); }
void ScannerLink::Sort(qint32 pocket) { send(QStringLiteral("SORT"), { QString::number(pocket) }); }
void ScannerLink::SetStamp(qint32 millimetres) { send(QStringLiteral("STAMP"), { QString::number(millimetres) }); }
void ScannerLink::OpenGate(qint32 documents) { send(QStringLiteral("OPENGATE"), { QString::number(documents) }); }
void ScannerLink::QueryStatus() { send(QStringLiteral("STATUS")); }
void ScannerLink::ResetSyntax() { send(QStringLiteral("RESETSYNTAX")); }
void ScannerLink::Route(const QString &destination) { send(QStringLiteral("ROUTE"), { destination }); }
void ScannerLink::SetTempPicPath(const QString &folder) { send(QStringLiteral("TEMPPATH"), { folder }); }
void ScannerLink::ExtraProcessing(const QString &front, const QString &rear)
{
    send(QStringLiteral("EXTRA"), { front, rear });
}
void ScannerLink::SetImageFolder(const QString &folder) { send(QStringLiteral("IMAGEFOLDER"), { folder }); }
void ScannerLink::RequestBackTrace() { send(QStringLiteral("BACKTRACE")); }

QString ScannerLink::Version() const
{
    return LinkVersion;
}

bool ScannerLink::StoreImages()
{
    if (!isOpen()) {
        addError(QStringLiteral("Scanner link closed: images not stored"));
        return false;
    }
    // Set before the command goes out, so that from then on lines other than replies are held, and
    // an earlier reply cannot count for this command.
    m_awaitingReply = true;
    m_replied = false;
    m_replyVerb = QStringLiteral("STORE");
    send(QStringLiteral("STORE"));
    const bool answered = waitUntil(
                              [this] {
                                  // The answer may come while the device is busy announcing
                                  // other data, so it is read here directly.
                                  takeAvailableLines();
                                  // A closed link ends the wait early; the test of m_replied after
                                  // it then turns that into no answer.
                                  return m_replied || !isOpen();
                              },
                              m_replyTimeoutMs)
        && m_replied;
    // Must be false before the held lines are handled, or lines that arrive meanwhile would be
    // held with nobody left to release them.
    m_awaitingReply = false;

    // The lines that came meanwhile, in their order.
    const QList<QByteArray> held = std::exchange(m_heldLines, {});
    const qsizetype queued = m_messages.size();
    // Image notices among the held lines are emitted here, before StoreImages returns to its
    // caller. Messages are only queued and announced once for all of them.
    for (const QByteArray &line : held)
        handleLine(line);
    if (m_messages.size() > queued)
        emit ComMessageAvailable();

    if (!answered) {
        addError(QStringLiteral("No answer from the scanner to STORE"));
        return false;
    }
    return m_replyValue == QLatin1String("1");
}

// ---------------------------------------------------------------- queues

QString ScannerLink::NextMessage()
{
    // An empty text can also be a real, empty message; MessageCount tells the two apart.
    return m_messages.isEmpty() ? QString() : m_messages.dequeue();
}

int ScannerLink::MessageCount() const
{
    return int(m_messages.size());
}

bool ScannerLink::HasError() const
{
    return !m_errors.isEmpty();
}

QString ScannerLink::NextError()
{
    return m_errors.isEmpty() ? QString() : m_errors.dequeue();
}

void ScannerLink::ClearErrors()
{
    m_errors.clear();
}

void ScannerLink::addError(const QString &text)
{
    m_errors.enqueue(text);
}

// ---------------------------------------------------------------- input

void ScannerLink::readLines()
{
    // The device does not announce data that came while one of its
    // announcements was being handled, so look again before leaving.
    do {
        if (takeAvailableLines())
            emit ComMessageAvailable();
    } while (m_device && m_device->bytesAvailable() > 0);
}

bool ScannerLink::takeAvailableLines()
{
    if (!m_device)
        return false;
    // What was read may end in the middle of a line; the rest waits in the buffer for the next
    // read.
    m_buffer += m_device->readAll();
    return takeBufferedLines();
}

void ScannerLink::feed(const QByteArray &bytes)
{
    m_buffer += bytes;
    if (takeBufferedLines())
        emit ComMessageAvailable();
}

bool ScannerLink::takeBufferedLines()
{
    bool messages = false;
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n');
        if (end < 0)
            break;
        const QByteArray line = m_buffer.left(end + 1);
        // Removed before it is handled: a slot called from handleLine may read from the link again
        // and must not meet the same line twice.
        m_buffer.remove(0, end + 1);
        if (line.size() > MaxLineLength) {
            frmLogger::instance().Warn(QStringLiteral("Scanner line too long, discarded"));
            continue;
        }
        // During a wait replies go through at once and everything else is kept for StoreImages to
        // handle afterwards, in order of arrival.
        if (m_awaitingReply && !line.startsWith("REPLY ")) {
            m_heldLines << line;
            continue;
        }
        const qsizetype queued = m_messages.size();
        handleLine(line);
        // Only MSG lines lengthen this queue, so the result stays false for notices that emit
        // their own signals.
        messages = messages || m_messages.size() > queued;
    }
    if (m_buffer.size() > MaxLineLength) {
        frmLogger::instance().Warn(QStringLiteral("Scanner line too long, discarded"));
        m_buffer.clear();
    }
    return messages;
}

void ScannerLink::handleLine(const QByteArray &line)
{
    QString verb;
    QStringList args;
    auto unreadable = [&line] {
        frmLogger::instance().Warn(QStringLiteral("Unreadable line from the scanner: '")
                                   + QString::fromUtf8(line).trimmed() + QStringLiteral("'"));
    };
    if (!decodeLine(line, verb, args)) {
        unreadable();
        return;
    }
    qint32 number = 0;
    if (verb == QLatin1String("MSG") && args.size() == 1) {
        m_messages.enqueue(args.at(0));
    } else if (verb == QLatin1String("ERR") && args.size() == 1) {
        addError(args.at(0));
    } else if (verb == QLatin1String("REPLY") && args.size() == 2) {
        // A reply counts only while one is awaited and only for the awaited verb; a late one,
        // after the time-out, is logged and dropped.
        if (m_awaitingReply && args.at(0) == m_replyVerb) {
            m_replyValue = args.at(1);
            m_replied = true;
        } else {
            unreadable();
        }
    } else if (verb == QLatin1String("STORED") && args.size() == 3 && readInt(args.at(0), number)) {
        qint32 tag = 0;
        if (!readInt(args.at(1), tag)) {
            unreadable();
            return;
        }
        // Stored before the signal so that a slot which calls ImageTag gets this document's tag:
        // "STORED 0 17 abc" sets 17 and then emits code 0 with "abc".
        m_imageTag = tag;
        emit DocumentStored(number, args.at(2));
    } else if (verb == QLatin1String("DITHER") && args.size() == 1) {
        emit FrontDitherReady(args.at(0));
    } else if (verb == QLatin1String("FTIFF") && args.size() == 1) {
        emit FrontTiffReady(args.at(0));
    } else if (verb == QLatin1String("RTIFF") && args.size() == 1) {
        emit RearTiffReady(args.at(0));
    } else if (verb == QLatin1String("BACKTRACE") && args.size() == 2 && readInt(args.at(0), number)) {
        emit BackTraceStored(number, args.at(1));
    } else if (verb == QLatin1String("RESET") && args.size() == 1 && readInt(args.at(0), number)) {
        // Only reports the scanner's notice; the link itself is not closed here.
        emit ConnectionReset(number);
    } else {
        unreadable();
    }
}
