/*
 * The common base of the USB receipt printers: monitor start, queue commands, delivery check and
 * settings. The print system is reached through m_queue and the printer's own state through
 * m_status. followJobsOf notes the job number of each finished document in m_jobs; waitForDelivery
 * then has awaitJobs poll those jobs until they are done, one fails or time runs out. On failure
 * cancelJobs withdraws what is left, so either way m_jobs ends up empty for the next receipt.
 */
#include "kiosk/devices/printing/UsbReceiptPrinter.h"

#include "kiosk/devices/printing/CupsPrintQueue.h"
#include "kiosk/devices/printing/CupsUsbStatus.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/Clock.h"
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
    // A queue or status passed in stays the caller's and must outlive this object; only those made
    // here are owned. From here on both pointers are set, and the other methods use them
    // unchecked.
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

// Defined here, where the types behind m_ownQueue and m_ownStatus are complete, as unique_ptr
// needs to delete them.
UsbReceiptPrinter::~UsbReceiptPrinter() = default;

// Selects the printer, starts its monitor, sets the model and reads the firmware release, in that
// order. The first failure is logged, signalled with Failure and ends the start.
bool UsbReceiptPrinter::startMonitor(const QString &printer)
{
    frmLogger &log = frmLogger::instance();
    m_status->selectPrinter(printer);
    // Holds an error code despite its name: 0 means success. The firmware read below overwrites it
    // with its own code.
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
        // The release is a number whose hex digits are the version: 0x123 is logged as "1.23", and
        // digits after the third are dropped. The unsigned cast keeps a minus sign out of the
        // text.
        const QString release = QString::number(quint32(firmware.first), 16).toUpper();
        log.Info(QStringLiteral("Firmware Version: ") + release.left(1) + QLatin1Char('.') + release.mid(1, 2));
    }
    return true;
}

// ---------------------------------------------------------------------------
// Print queue of the current printer

void UsbReceiptPrinter::PauseSpooler()
{
    // As in the next methods, the printer is looked up at each call, so a change of deviceName()
    // applies to the next command.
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

void UsbReceiptPrinter::followJobsOf(PrinterObject &printer)
{
    // Call this once per printer object: a second connection would record every job twice. A job
    // number of 0 is recorded too, and awaitJobs takes it as a failure.
    connect(&printer, &PrinterObject::documentEnded, this,
        [this](const PrintedDocument &document) { m_jobs.append(document.job); });
}

namespace {

QString jobName(int job)
{
    return QStringLiteral("job ") + QString::number(job);
}

QString stateName(PrintQueue::JobState state)
{
    switch (state) {
    case PrintQueue::JobState::Pending:
        return QStringLiteral("pending");
    case PrintQueue::JobState::Held:
        return QStringLiteral("held");
    case PrintQueue::JobState::Processing:
        return QStringLiteral("processing");
    case PrintQueue::JobState::Stopped:
        return QStringLiteral("stopped");
    case PrintQueue::JobState::Cancelled:
        return QStringLiteral("cancelled");
    case PrintQueue::JobState::Aborted:
        return QStringLiteral("aborted");
    case PrintQueue::JobState::Completed:
        return QStringLiteral("completed");
    }
    return QString();
}

} // namespace

// Returns true once every job in m_jobs is completed, at once when there are none. Otherwise it
// puts the reason into why, which must not be null, cancels the remaining jobs and returns false.
bool UsbReceiptPrinter::awaitJobs(int limitMs, QString *why)
{
    const QString printer = deviceName();
    // Both clocks bound the wait: the kiosk's, which tests move, and the
    // real one.
    const QDateTime start = Clock::instance().now();
    const QDeadlineTimer deadline(limitMs);
    const auto fail = [&](const QString &reason) {
        *why = reason;
        // The reason has to be built before this call, since cancelJobs empties m_jobs and the
        // timeout message names its first job.
        cancelJobs();
        return false;
    };
    for (;;) {
        QList<int> unfinished;
        for (const int job : std::as_const(m_jobs)) {
            if (job == 0)
                return fail(QStringLiteral("the print system gave no job for a document on '")
                    + printer + QLatin1Char('\''));
            const std::optional<PrintQueue::JobState> state = m_queue->jobState(printer, job);
            if (!state)
                return fail(QStringLiteral("the state of ") + jobName(job) + QStringLiteral(" on '")
                    + printer + QStringLiteral("' cannot be read"));
            switch (*state) {
            case PrintQueue::JobState::Completed:
                break;
            case PrintQueue::JobState::Pending:
            case PrintQueue::JobState::Processing:
                unfinished << job;
                break;
            // Held, stopped, cancelled and aborted jobs all end the wait at once, even if others
            // are still printing.
            default:
                return fail(jobName(job) + QStringLiteral(" on '") + printer
                    + QStringLiteral("' was ") + stateName(*state));
            }
        }
        // Completed jobs are dropped, so the next round asks only about the rest. A failure inside
        // the loop above still finds the full list to cancel.
        m_jobs = unfinished;
        if (m_jobs.isEmpty())
            return true;
        // A printer that cannot print leaves its jobs waiting: no use waiting.
        const UsbStatus::Reply status = m_status->readStatus(m_printerNumber);
        if (!statusIsReady(status))
            return fail(QStringLiteral("the printer reports ")
                + UsbStatus::statusText(status.first, status.second)
                + (status.text.isEmpty() ? QString()
                                         : QStringLiteral(" (") + status.text + QLatin1Char(')'))
                + QStringLiteral(", read result 0x") + UsbStatus::hexWord(status.result));
        // The limit is in milliseconds but reported in whole seconds: 30000 gives "30 s".
        if (start.msecsTo(Clock::instance().now()) > limitMs || deadline.hasExpired())
            return fail(jobName(m_jobs.first()) + QStringLiteral(" on '") + printer
                + QStringLiteral("' not printed after ") + QString::number(limitMs / 1000)
                + QStringLiteral(" s"));
        // A pause of at least 1 ms keeps a setting of 0 from polling without a break.
        waitFor(qMax(1, m_spoolerWaitPauseMs));
    }
}

void UsbReceiptPrinter::cancelJobs()
{
    const QString printer = deviceName();
    for (const int job : std::as_const(m_jobs)) {
        if (job == 0)
            continue;
        const std::optional<PrintQueue::JobState> state = m_queue->jobState(printer, job);
        // A state that cannot be read equals none of these, so cancelling is tried for such a job
        // too.
        if (state == PrintQueue::JobState::Completed || state == PrintQueue::JobState::Cancelled
            || state == PrintQueue::JobState::Aborted)
            continue;
        if (m_queue->cancelJob(printer, job) == PrintQueue::Outcome::Done)
            frmLogger::instance().Warn(QStringLiteral("Print job cancelled: ") + jobName(job)
                + QStringLiteral(" on '") + printer + QLatin1Char('\''));
        else
            frmLogger::instance().Error(QStringLiteral("Print job not cancelled: ") + jobName(job)
                + QStringLiteral(" on '") + printer + QLatin1Char('\''));
    }
    // The list is emptied even if a cancel failed, so that old jobs do not count against the next
    // receipt.
    m_jobs.clear();
}

bool UsbReceiptPrinter::waitForDelivery(int limitMs)
{
    const auto undelivered = [](const QString &why) {
        frmLogger::instance().Warn(QStringLiteral("Print not delivered: ") + why);
        return false;
    };
    // The last document was refused, but earlier ones may already be queued; they are cancelled so
    // that no partial receipt waits there.
    if (!printerObject().lastDocumentSent()) {
        cancelJobs();
        return undelivered(QStringLiteral("the print system did not take it"));
    }

    // The printer's own reports while the jobs wait end the wait.
    bool failed = false;
    // The connections end with this local object. It is destroyed before failed, so no handler can
    // touch the flag after it is gone.
    QObject watch;
    connect(this, &ReceiptPrinter::Failure, &watch, [&failed] { failed = true; });
    connect(this, &ReceiptPrinter::PaperEnd, &watch, [&failed] { failed = true; });
    QString why;
    if (!awaitJobs(limitMs, &why))
        return undelivered(why);
    // The flag is looked at once the jobs are done: a failure or paper end reported meanwhile
    // makes even completed jobs count as undelivered.
    if (failed)
        return undelivered(QStringLiteral("the printer failed"));
    // A completed job is no proof: a printer that went offline or jammed
    // while printing completes its job too.
    const UsbStatus::Reply status = m_status->readStatus(m_printerNumber);
    if (!statusIsReady(status))
        return undelivered(QStringLiteral("the printer reports ") + UsbStatus::statusText(status.first, status.second)
                           + QStringLiteral(", read result 0x") + UsbStatus::hexWord(status.result));
    return true;
}

void UsbReceiptPrinter::reportPrinterNotFound()
{
    // Without a server no printer can be found, so the name is blamed only when the server reports
    // no problem.
    const QString problem = m_queue->serverProblem();
    if (problem.isEmpty())
        frmLogger::instance().Error(
            QLatin1Char('\'') + m_printerName + QStringLiteral("' is an invalid printer name."));
    else
        frmLogger::instance().Error(QStringLiteral("The print server cannot be reached (") + problem
            + QStringLiteral("): printer '") + m_printerName + QStringLiteral("' not found."));
    emit Failure();
}

// ---------------------------------------------------------------------------
// Settings

bool UsbReceiptPrinter::LoadSet(const QString &section)
{
    // False means loaded and true means failed; loadWithFallback depends on this sense. The name
    // is also copied into cobPrinters, the text the dialog shows and edits.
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
    // Saves the dialog's text, not m_printerName, which keeps the old name until LoadSet reads the
    // new one back.
    RegistrySettings::SaveSetting(m_appName, section, PrinterNameKey, cobPrinters);
}

QStringList UsbReceiptPrinter::installedPrinters()
{
    return m_queue->printerNames();
}

void UsbReceiptPrinter::loadWithFallback(const std::function<bool(const QString &)> &loader, bool showBox)
{
    // The loader returns true on failure, so false ends the work here.
    if (!loader(StartUpSection))
        return;
    if (showBox)
        showMessage(QCoreApplication::applicationName(), QStringLiteral("Cannot load settings: using defaults"),
                    Prompter::Icon::Exclamation);
    else
        frmLogger::instance().Warn(QStringLiteral("Cannot load settings: using defaults"));
    // The second try reads another section, where the loader's own defaults apply to whatever is
    // not stored. Its result is ignored, as there is no further fallback.
    loader(DummySection);
}
