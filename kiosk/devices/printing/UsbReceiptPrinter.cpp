#include "kiosk/devices/printing/UsbReceiptPrinter.h"

#include "kiosk/devices/printing/CupsPrintQueue.h"
#include "kiosk/devices/printing/CupsUsbStatus.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/Prompter.h"
#include "platform/RegistrySettings.h"
#include "platform/WaitUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

UsbReceiptPrinter::UsbReceiptPrinter(const QString &appName, const QString &defaultPrinterName, PrintQueue *queue,
                                     UsbStatus *status, QObject *parent)
    : ReceiptPrinter(parent), m_appName(appName), m_defaultPrinterName(defaultPrinterName)
{
    if (!queue) {
        m_ownQueue = std::make_unique<CupsPrintQueue>();
        queue = m_ownQueue.get();
    }
    if (!status) {
        m_ownStatus = std::make_unique<CupsUsbStatus>();
        status = m_ownStatus.get();
    }
    m_queue = queue;
    m_status = status;
    tmrUserPrinterUSB = new QTimer(this);
}

UsbReceiptPrinter::~UsbReceiptPrinter() = default;

bool UsbReceiptPrinter::startMonitor(const QString &printer)
{
    frmLogger &log = frmLogger::instance();
    m_status->selectPrinter(printer);
    UsbPrinterHandle = m_status->initMonitor();
    if (UsbPrinterHandle != 0) {
        log.Error(QStringLiteral("Failed to Init printer CeSMLm Monitor! [") + QString::number(UsbPrinterHandle)
                  + QLatin1Char(']'));
        emit Failure();
        return false;
    }
    log.Info(QStringLiteral("CeSMLm Library Initialize Successfully!"));
    m_status->setModel(m_printerNumber, PrinterModel);

    const UsbStatus::Reply firmware = m_status->firmwareRelease(m_printerNumber);
    UsbPrinterHandle = firmware.error;
    if (firmware.error != 0) {
        log.Error(QStringLiteral("Failed to retrieve Firmware Version! [") + QString::number(firmware.error)
                  + QLatin1Char(']'));
        emit Failure();
        return false;
    }
    if (firmware.first == UsbStatus::ReleaseInWords) {
        log.Info(QStringLiteral("Firmware Version: ") + firmware.text);
    } else {
        const QString release = QString::number(quint32(firmware.first), 16).toUpper();
        log.Info(QStringLiteral("Firmware Version: ") + release.left(1) + QLatin1Char('.') + release.mid(1, 2));
    }
    return true;
}

// ---------------------------------------------------------------------------
// Print queue of the current printer

void UsbReceiptPrinter::PauseSpooler()
{
    UsbSpooler(*m_queue).PauseSpooler(deviceName());
}

void UsbReceiptPrinter::ResumeSpooler()
{
    UsbSpooler(*m_queue).ResumeSpooler(deviceName());
}

void UsbReceiptPrinter::PurgeSpooler()
{
    UsbSpooler(*m_queue).PurgeSpooler(deviceName());
}

int UsbReceiptPrinter::GetSpoolerJob()
{
    return UsbSpooler(*m_queue).GetSpoolerJob(deviceName());
}

void UsbReceiptPrinter::cmdGetSpoolerJob_Click()
{
    UsbSpooler(*m_queue).showJobCount(deviceName());
}

void UsbReceiptPrinter::waitForEmptyQueue()
{
    UsbSpooler(*m_queue).waitForEmptyQueue(deviceName(), m_spoolerWaitPauseMs);
}

bool UsbReceiptPrinter::waitForDelivery(int limitMs)
{
    const auto undelivered = [](const QString &why) {
        frmLogger::instance().Warn(QStringLiteral("Print not delivered: ") + why);
        return false;
    };
    if (!printerObject().lastDocumentSent())
        return undelivered(QStringLiteral("the print system did not take it"));

    // The printer's own reports while the job waits end the wait.
    bool failed = false;
    QObject watch;
    connect(this, &ReceiptPrinter::Failure, &watch, [&failed] { failed = true; });
    connect(this, &ReceiptPrinter::PaperEnd, &watch, [&failed] { failed = true; });
    UsbSpooler spooler(*m_queue);
    const QDeadlineTimer deadline(limitMs);
    int jobs = spooler.GetSpoolerJob(deviceName());
    while (jobs != 0 && jobs != QueueUnreadable && !failed && !deadline.hasExpired()) {
        waitFor(qMax(1, m_spoolerWaitPauseMs));
        jobs = spooler.GetSpoolerJob(deviceName());
    }
    if (failed)
        return undelivered(QStringLiteral("the printer failed"));
    if (jobs == QueueUnreadable)
        return undelivered(QStringLiteral("the queue of '") + deviceName() + QStringLiteral("' cannot be read"));
    if (jobs != 0)
        return undelivered(QString::number(jobs) + QStringLiteral(" job(s) still in the queue of '") + deviceName()
                           + QLatin1Char('\''));
    // An empty queue is no proof: a printer that went offline or jammed
    // leaves the queue too.
    const UsbStatus::Reply status = m_status->readStatus(m_printerNumber);
    if (!statusIsReady(status))
        return undelivered(QStringLiteral("the printer reports ") + UsbStatus::statusText(status.first, status.second)
                           + QStringLiteral(", read result 0x") + UsbStatus::hexWord(status.result));
    return true;
}

// ---------------------------------------------------------------------------
// Settings

bool UsbReceiptPrinter::LoadSet(const QString &section)
{
    try {
        m_printerName = RegistrySettings::GetSetting(m_appName, section, PrinterNameKey, m_defaultPrinterName);
        cobPrinters = m_printerName;
        return false;
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("LoadSet"));
        return true;
    }
}

void UsbReceiptPrinter::SaveSet(const QString &section)
{
    RegistrySettings::SaveSetting(m_appName, section, PrinterNameKey, cobPrinters);
}

QStringList UsbReceiptPrinter::installedPrinters()
{
    return m_queue->printerNames();
}

void UsbReceiptPrinter::loadWithFallback(const std::function<bool(const QString &)> &loader, bool showBox)
{
    if (!loader(StartUpSection))
        return;
    if (showBox)
        showMessage(QCoreApplication::applicationName(), QStringLiteral("Cannot load settings: using defaults"),
                    Prompter::Icon::Exclamation);
    else
        frmLogger::instance().Warn(QStringLiteral("Cannot load settings: using defaults"));
    loader(DummySection);
}
