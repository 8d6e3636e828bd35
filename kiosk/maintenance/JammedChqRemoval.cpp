#include "kiosk/maintenance/JammedChqRemoval.h"

#include "kiosk/devices/scanner/frmScanner.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/maintenance/DevicesInUse.h"
#include "platform/ComPorts.h"
#include "platform/Prompter.h"
#include "platform/RegistrySettings.h"
#include "platform/WaitUntil.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSerialPort>
#include <QVBoxLayout>

namespace {

const QString JamTitle = QStringLiteral("Jammed Cheque Removal");
const QString PortKey = QStringLiteral("DAV Port");
// The port is checked this long after it was opened.
constexpr int PortSettleMs = 250;

} // namespace

JammedChqRemoval::JammedChqRemoval(MaintenanceHost &host, QWidget *parent)
    : JammedChqRemoval(host, frmScanner::instance(), parent)
{ }

JammedChqRemoval::JammedChqRemoval(MaintenanceHost &host, frmScanner &scanner, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
    , m_scanner(scanner)
{
    setWindowTitle(JamTitle);
    lblHeading = new QLabel(JamTitle, this);
    fraJamCheque = new QGroupBox(QStringLiteral("Jammed Cheque Removal Instruction: "), this);
    cmdRemove = new QPushButton(QStringLiteral("Remove"), fraJamCheque);
    lblMsg = new QLabel(fraJamCheque);
    auto *jamLayout = new QVBoxLayout(fraJamCheque);
    jamLayout->addWidget(cmdRemove);
    jamLayout->addWidget(lblMsg);
    fraButtons = new QGroupBox(this);
    cmdClose = new QPushButton(QStringLiteral("Close"), fraButtons);
    auto *buttonLayout = new QVBoxLayout(fraButtons);
    buttonLayout->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblHeading);
    layout->addWidget(fraJamCheque);
    layout->addWidget(fraButtons);

    connect(cmdRemove, &QPushButton::clicked, this, &JammedChqRemoval::cmdRemove_Click);
    connect(cmdClose, &QPushButton::clicked, this, &JammedChqRemoval::cmdClose_Click);

    JammedChqRemoval_Form_Load();
}

JammedChqRemoval::~JammedChqRemoval()
{
    closePort();
}

QString JammedChqRemoval::scannerPortDevice()
{
    const QString device
        = RegistrySettings::GetSetting(frmScanner::AppName, frmScanner::LinkSection, QStringLiteral("Serial device"))
              .trimmed();
    if (!device.isEmpty())
        return device;
    const QString stored = RegistrySettings::GetSetting(frmScanner::AppName, frmScanner::StartUpSection, PortKey,
                                                        QStringLiteral("1"));
    bool ok = false;
    const int portIndex = stored.trimmed().toInt(&ok);
    if (!ok)
        throw ZarnError(13, QStringLiteral("JammedChqRemoval"), QStringLiteral("Type mismatch: ") + PortKey
                                                                      + QStringLiteral(" = ") + stored);
    return ComPorts::deviceFor(portIndex + 1);
}

void JammedChqRemoval::JammedChqRemoval_Form_Load()
{
    // With the scanner's link open the command goes through the link, and the
    // port stays the link's.
    if (m_scanner.DAVImg().isOpen())
        return;
    try {
        openPort();
    } catch (const std::exception &e) {
        // A port held by another user: Remove stays and says so when pressed.
        logException(e, QStringLiteral("JammedChqRemoval_Form_Load"));
        return;
    }
    waitFor(PortSettleMs);
    if (!MSComm1 || !MSComm1->isOpen()) {
        showNotWorking();
        cmdRemove->setEnabled(false);
    }
}

void JammedChqRemoval::openPort()
{
    auto *port = new QSerialPort(scannerPortDevice(), this);
    if (!port->open(QIODevice::ReadWrite)) {
        const QString reason = port->portName() + QStringLiteral(": ") + port->errorString();
        delete port;
        throw ZarnError(8005, QStringLiteral("JammedChqRemoval"), QStringLiteral("Port already open: ") + reason);
    }
    // A pseudo-terminal takes no line settings: go on with what it has.
    if (!port->setBaudRate(QSerialPort::Baud19200) || !port->setParity(QSerialPort::NoParity)
        || !port->setDataBits(QSerialPort::Data8) || !port->setStopBits(QSerialPort::OneStop)
        || !port->setFlowControl(QSerialPort::NoFlowControl) || !port->setDataTerminalReady(false)
        || !port->setRequestToSend(false)) {
        frmLogger::instance().Warn(QStringLiteral("Scanner port line settings not taken: ") + port->errorString());
        port->clearError();
    }
    MSComm1 = port;
}

void JammedChqRemoval::closePort()
{
    if (MSComm1 && MSComm1->isOpen())
        MSComm1->close();
}

void JammedChqRemoval::showNotWorking()
{
    showMessage(QStringLiteral("Zarn Error"),
                QStringLiteral("Zarn is not working.\r\nThe Zarn may have some problem. Please check."),
                Prompter::Icon::Information);
}

void JammedChqRemoval::cmdRemove_Click()
{
    // The engine may have started since the window opened.
    if (!devicesFree(m_host, JamTitle))
        return;
    const bool throughLink = m_scanner.DAVImg().isOpen();
    if (!throughLink && !(MSComm1 && MSComm1->isOpen())) {
        // Neither the link nor a port of our own reaches the scanner.
        frmLogger::instance().Warn(QStringLiteral("Jammed cheque removal not sent: the scanner port is not open."));
        showNotWorking();
        return;
    }
    WriteJournal(QStringLiteral("PERFORM JAMMED CHEQUE REMOVAL"));
    if (throughLink) {
        m_scanner.DAVImg().SendRaw(QString::fromLatin1(RemoveCommand));
    } else {
        MSComm1->write(RemoveCommand);
        MSComm1->flush();
    }
    lblMsg->setText(QStringLiteral("Completed."));
}

void JammedChqRemoval::cmdClose_Click()
{
    close();
}

void JammedChqRemoval::closeEvent(QCloseEvent *event)
{
    closePort();
    QWidget::closeEvent(event);
}
