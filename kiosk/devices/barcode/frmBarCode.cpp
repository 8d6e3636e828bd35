#include "kiosk/devices/barcode/frmBarCode.h"

#include "kiosk/devices/barcode/frmBarCodeDialog.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/Clock.h"

frmBarCode::frmBarCode(QObject *parent)
    : QObject(parent)
{
    connect(&m_port, &QSerialPort::readyRead, this, &frmBarCode::SerialBarCode_OnComm);
    connect(&m_port, &QSerialPort::errorOccurred, this, &frmBarCode::onPortError);
    LoadPortSetting(StartUpSection);
}

frmBarCode::~frmBarCode()
{
    delete m_dialog;
}

// --- settings -------------------------------------------------------------

void frmBarCode::LoadPortSetting(const QString &section)
{
    m_storedPort.load(section);
}

void frmBarCode::SavePortSetting(const QString &section)
{
    m_storedPort.save(section);
}

QString frmBarCode::portDevice() const
{
    return m_storedPort.device();
}

frmBarCodeDialog *frmBarCode::settingsDialog(QWidget *parent)
{
    if (!m_dialog)
        m_dialog = new frmBarCodeDialog(*this, parent);
    return m_dialog;
}

void frmBarCode::showSettings(QWidget *parent)
{
    frmBarCodeDialog *dialog = settingsDialog(parent);
    dialog->ShowPortSetting();
    dialog->show();
    dialog->raise();
}

// --- public operations ----------------------------------------------------

void frmBarCode::TriggerOn()
{
    writeCommand(TriggerOnCommand);
}

void frmBarCode::TriggerOff()
{
    writeCommand(TriggerOffCommand);
}

bool frmBarCode::writeCommand(const QByteArray &command)
{
    // A trigger that does not reach the reader is not worth a failure: the
    // owner triggers again when no code comes.
    if (!m_port.isOpen())
        return false;
    const bool written = m_port.write(command) == command.size();
    m_port.clearError();
    return written;
}

bool frmBarCode::DeviceClose()
{
    // Half a code left from before belongs to no later read.
    m_parser.clear();
    if (!m_port.isOpen())
        return true;
    const bool written = writeCommand(TriggerOffCommand);
    m_port.flush();
    const bool sent = written && m_port.bytesToWrite() == 0;
    m_port.close();
    if (!sent)
        frmLogger::instance().Warn(QStringLiteral("BarCode: trigger off not sent on close"));
    return sent;
}

bool frmBarCode::init()
{
    m_parser.clear();
    // A port left open by an earlier init is set up afresh.
    if (m_port.isOpen())
        m_port.close();
    LoadPortSetting(StartUpSection);
    m_port.setPortName(portDevice());
    if (!m_port.open(QIODevice::ReadWrite)) {
        frmLogger::instance().Error(QStringLiteral("BarCode init error"));
        frmLogger::instance().Warn(QStringLiteral("BarCode: cannot open ") + m_port.portName()
            + QStringLiteral(": ") + m_port.errorString());
        m_port.clearError();
        return false;
    }
    applyLineSettings();
    // Whatever the line held before the port was opened belongs to no read.
    m_port.clear(QSerialPort::Input);
    frmLogger::instance().Info(QStringLiteral("BarCode on COM") + QString::number(m_storedPort.index() + 1));
    return true;
}

void frmBarCode::applyLineSettings()
{
    const auto tryTo = [this](bool done, const QString &what) {
        if (!done)
            frmLogger::instance().Warn(QStringLiteral("BarCode: cannot set ") + what
                + QStringLiteral(" on ") + m_port.portName() + QStringLiteral(": ")
                + m_port.errorString());
        m_port.clearError();
    };
    tryTo(m_port.setBaudRate(QSerialPort::Baud9600), QStringLiteral("9600 baud"));
    tryTo(m_port.setParity(QSerialPort::EvenParity), QStringLiteral("even parity"));
    tryTo(m_port.setDataBits(QSerialPort::Data7), QStringLiteral("7 data bits"));
    tryTo(m_port.setStopBits(QSerialPort::OneStop), QStringLiteral("1 stop bit"));
    tryTo(m_port.setFlowControl(QSerialPort::NoFlowControl), QStringLiteral("no handshaking"));
    tryTo(m_port.setDataTerminalReady(false), QStringLiteral("DTR off"));
    tryTo(m_port.setRequestToSend(false), QStringLiteral("RTS off"));
}

// --- receiving ------------------------------------------------------------

void frmBarCode::SerialBarCode_OnComm()
{
    // One character at a time: the owner's handler of a code may close or
    // set up the port again.
    char byte = 0;
    const qint64 now = Clock::instance().now().toMSecsSinceEpoch();
    while (m_port.isOpen() && m_port.bytesAvailable() > 0 && m_port.getChar(&byte)) {
        if (const qsizetype dropped = m_parser.dropIfQuiet(now))
            frmLogger::instance().Warn(QStringLiteral("BarCode: a partial code of ") + QString::number(dropped)
                + QStringLiteral(" characters, dropped after a quiet line"));
        switch (m_parser.feed(byte)) {
        case BarCodeParser::CodeReady:
            emit BarCodeReady(QString::fromLatin1(m_parser.takeCode()));
            break;
        case BarCodeParser::RunTooLong:
            frmLogger::instance().Warn(QStringLiteral("BarCode: more than ")
                + QString::number(BarCodeParser::MaxCodeLength)
                + QStringLiteral(" characters without a line end, dropped"));
            break;
        case BarCodeParser::Pending:
            break;
        }
    }
}

void frmBarCode::onPortError(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::ReadError:
    case QSerialPort::ResourceError:
        frmLogger::instance().Error(QStringLiteral("Serial Line error"));
        frmLogger::instance().Warn(QStringLiteral("BarCode: ") + m_port.errorString() + QStringLiteral(", port closed"));
        m_port.clearError();
        // A line that has hung up reports the same error on every turn of the
        // event loop while it stays open; the next init opens it again.
        if (m_port.isOpen())
            m_port.close();
        break;
    case QSerialPort::UnknownError:
        frmLogger::instance().Error(
            QStringLiteral("bad serial line event:") + QString::number(int(error)));
        m_port.clearError();
        break;
    default:
        break; // the failures of opening, setting up and writing are met where they happen
    }
}
