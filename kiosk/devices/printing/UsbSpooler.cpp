/*
 * Sends pause, resume and purge commands to a printer's queue and counts its jobs, all through the
 * PrintQueue that UsbSpooler holds by reference. The three commands share one helper that turns a
 * failed outcome into a log line, so their callers get no result back. The job count reports
 * failure as a special number instead, which the message box function tests for.
 */
#include "kiosk/devices/printing/UsbSpooler.h"

#include "kiosk/devices/printing/PrintQueue.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/Prompter.h"

namespace {

// Tells two failures apart: a queue that could not be opened is logged with the procedure's name,
// a refused command with the text in refused. Any other outcome leaves no log line.
void controlSpooler(PrintQueue &queue, const QString &printer, PrintQueue::Command command, const QString &procedure,
                    const QString &refused)
{
    const PrintQueue::Outcome outcome = queue.control(printer, command);
    if (outcome == PrintQueue::Outcome::NotOpened)
        frmLogger::instance().Error(QStringLiteral("OpenPrinter Failed at ") + procedure + QStringLiteral("()"));
    else if (outcome == PrintQueue::Outcome::Refused)
        frmLogger::instance().Error(refused);
}

} // namespace

void UsbSpooler::PauseSpooler(const QString &printer)
{
    controlSpooler(m_queue, printer, PrintQueue::Command::Pause, QStringLiteral("PauseSpooler"),
                   QStringLiteral("Failed to Pause Spooler!"));
}

void UsbSpooler::ResumeSpooler(const QString &printer)
{
    controlSpooler(m_queue, printer, PrintQueue::Command::Resume, QStringLiteral("ResumeSpooler"),
                   QStringLiteral("Failed to Resume Spooler!"));
}

void UsbSpooler::PurgeSpooler(const QString &printer)
{
    controlSpooler(m_queue, printer, PrintQueue::Command::Purge, QStringLiteral("PurgeSpooler"),
                   QStringLiteral("Failed to Purge Spooler!"));
}

int UsbSpooler::GetSpoolerJob(const QString &printer)
{
    const std::optional<int> count = m_queue.jobCount(printer);
    // Tests the optional, not the number: a count of 0 passes and is returned as 0.
    if (!count) {
        frmLogger::instance().Error(QStringLiteral("GetSpoolerJob Failed!"));
        return QueueUnreadable;
    }
    return *count;
}

void UsbSpooler::showJobCount(const QString &printer)
{
    const int jobs = GetSpoolerJob(printer);
    if (jobs != QueueUnreadable)
        showMessage(QStringLiteral("Prn Spooler Info"),
                    QStringLiteral("There are ") + QString::number(jobs) + QStringLiteral(" Jobs left in the Spooler."),
                    Prompter::Icon::Information);
    else
        showMessage(QStringLiteral("Get Spool Error"), QStringLiteral("Unable to Retrieve Spooler Job"),
                    Prompter::Icon::Exclamation);
}
