#include "kiosk/devices/printing/SerialPrinterEngine.h"

#include "kiosk/devices/printing/EscPos.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/ComPorts.h"
#include "platform/WaitUntil.h"

#include <QImage>
#include <QImageReader>

SerialPrinterEngine::SerialPrinterEngine(int replyLimitMs, QObject *parent)
    : QObject(parent), m_replyLimitMs(replyLimitMs)
{
    connect(&m_port, &QSerialPort::readyRead, this, &SerialPrinterEngine::readReplies);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialPrinterEngine::onPortError);
}

SerialPrinterEngine::~SerialPrinterEngine()
{
    StopEngine();
}

int SerialPrinterEngine::StartEngine(int portNumber, int baudRate)
{
    StopEngine();
    m_port.setPortName(ComPorts::deviceFor(portNumber));
    if (!m_port.open(QIODevice::ReadWrite)) {
        frmLogger::instance().Warn(QStringLiteral("Printer port ") + m_port.portName()
                                   + QStringLiteral(" not opened: ") + m_port.errorString());
        m_port.clearError();
        return PortNotOpened;
    }
    // A pseudo-terminal refuses some line settings; the link works without them.
    if (!m_port.setBaudRate(baudRate) || !m_port.setDataBits(QSerialPort::Data8)
        || !m_port.setParity(QSerialPort::NoParity) || !m_port.setStopBits(QSerialPort::OneStop)
        || !m_port.setFlowControl(QSerialPort::NoFlowControl))
        frmLogger::instance().Warn(QStringLiteral("Printer port settings not applied: ") + m_port.errorString());

    // The first status is read before the engine reports itself open, so the
    // driver starts from the printer's real state.
    m_lastStatus = NoAnswer;
    sendStatusRequests();
    waitUntil([this] { return !m_requestPending || !m_port.isOpen(); }, m_replyLimitMs);
    if (m_requestPending) {
        m_requestPending = false;
        m_lastStatus = NoAnswer;
    }
    return Ok;
}

void SerialPrinterEngine::StopEngine()
{
    if (m_port.isOpen())
        m_port.close();
    m_requestPending = false;
    m_replies.clear();
}

int SerialPrinterEngine::StrSend(const QByteArray &data)
{
    if (!m_port.isOpen())
        return EngineNotStarted;
    if (m_lastStatus == NoAnswer)
        return NotResponding;
    return write(data);
}

int SerialPrinterEngine::ImgPrint(const QString &imageFile)
{
    if (!m_port.isOpen())
        return EngineNotStarted;
    if (m_lastStatus == NoAnswer)
        return NotResponding;
    QImageReader reader(imageFile);
    const QImage image = reader.read();
    if (image.isNull()) {
        frmLogger::instance().Warn(QStringLiteral("Image not printable: ") + imageFile + QStringLiteral(" (")
                                   + reader.errorString() + QLatin1Char(')'));
        return ImageNotReadable;
    }
    return write(EscPos::rasterImage(image));
}

qint32 SerialPrinterEngine::GetLastStatus()
{
    if (!m_port.isOpen())
        return NoAnswer;
    if (m_requestPending && m_requestAge.elapsed() > m_replyLimitMs) {
        m_requestPending = false;
        m_replies.clear();
        m_lastStatus = NoAnswer;
    }
    if (!m_requestPending)
        sendStatusRequests();
    // The requests may have found the line gone.
    return m_port.isOpen() ? m_lastStatus : NoAnswer;
}

void SerialPrinterEngine::sendStatusRequests()
{
    m_replies.clear();
    m_requestPending = true;
    m_requestAge.start();
    if (write(EscPos::statusRequests()) != Ok)
        m_requestPending = false;
}

int SerialPrinterEngine::write(const QByteArray &bytes)
{
    if (m_port.write(bytes) != bytes.size())
        return WriteFailed;
    m_port.flush();
    // A line that failed under the write has closed the port: the bytes are
    // not on paper.
    return m_port.isOpen() ? Ok : WriteFailed;
}

void SerialPrinterEngine::readReplies()
{
    const StatusReplies::Outcome outcome = m_replies.take(m_port.readAll());
    if (!m_requestPending) {
        frmLogger::instance().Warn(QStringLiteral("Printer sent unasked bytes: ")
                                   + QString::fromLatin1(m_replies.bytes().toHex(' ').toUpper()));
        m_replies.clear();
        return;
    }
    if (outcome == StatusReplies::Outcome::NotUnderstood) {
        // The round stays unanswered and runs into the reply limit.
        frmLogger::instance().Warn(QStringLiteral("Printer status reply not understood: ")
                                   + QString::fromLatin1(m_replies.bytes().toHex(' ').toUpper()));
        m_replies.clear();
        return;
    }
    if (outcome == StatusReplies::Outcome::Waiting)
        return;
    m_lastStatus = qint32(m_replies.statusWord());
    m_replies.clear();
    m_requestPending = false;
}

void SerialPrinterEngine::onPortError(QSerialPort::SerialPortError error)
{
    frmLogger &log = frmLogger::instance();
    switch (error) {
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::ResourceError:
        log.Error(QStringLiteral("Printer port error: ") + m_port.errorString() + QStringLiteral(", port closed"));
        m_port.clearError();
        // A line that has hung up reports the same error on every turn of the
        // event loop while it stays open: closed, it is reported once, and
        // the printer reads as not responding until the next start.
        StopEngine();
        m_lastStatus = NoAnswer;
        break;
    case QSerialPort::UnknownError:
        log.Error(QStringLiteral("Printer port error: ") + m_port.errorString());
        m_port.clearError();
        break;
    default:
        break; // the failures of opening and setting up the port are met where they happen
    }
}
