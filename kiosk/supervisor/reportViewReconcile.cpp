#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/reports/ReconcileReset.h"
#include "kiosk/reports/ReportPeriod.h"
#include "kiosk/reports/ReportText.h"
#include "kiosk/supervisor/SupervisorHost.h"
#include "kiosk/supervisor/dlgReconcile.h"
#include "kiosk/supervisor/mainMenu.h"
#include "kiosk/supervisor/reportView.h"
#include "kiosk/widgets/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/KillPoint.h"
#include "platform/Prompter.h"
#include "platform/WaitUntil.h"

#include <QLabel>

namespace {

// Answers of the statistics upload that count as no answer, with their journal text.
const QMap<QString, QString> &serverFolderFailures()
{
    static const QMap<QString, QString> failures {
        { QStringLiteral("0007"),
          QStringLiteral("VellChequeMarkPath or TempReconPath is not set in Server config file.") },
        { QStringLiteral("0008"), QStringLiteral("Deletion of VellChequeMarkPath failed.") },
        { QStringLiteral("0009"), QStringLiteral("Deletion of TempReconPath failed.") },
        { QStringLiteral("0010"), QStringLiteral("Copying TempReconPath to VellChequeMarkPath failed.") },
    };
    return failures;
}

const QString UploadNotSuccessful = QStringLiteral("TERMINAL STATISTIC UPLOAD NOT SUCCESSFUL\r\n");

QString reconcileJournalPrefix()
{
    return TimedJournalPrefix(SP.strMachID, Clock::instance().now());
}

} // namespace

void reportView::cmdBackup_Click()
{
    BusyCursor busy(this);
    try {
        const QString code = m_choice;
        if (code == QLatin1String("07") || code == QLatin1String("06")) {
            reconcile();
        } else if (code == QLatin1String("08") || code == QLatin1String("11") || code == QLatin1String("12")) {
            backupToRemovableMedia();
        } else {
            frmLogger::instance().Error(QStringLiteral("CASE ELSE..............."));
        }
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("cmdBackup_Click"));
    }
}

void reportView::reconcile()
{
    blnCQSReplied = false;
    m_cqsAnswered = false;
    m_cqsAccepted = false;
    m_failureReported = false;

    dlgReconcile dialog(rccType, this);
    dialog.Label1->setText(QStringLiteral("Would you like to perform reconciliation now?"));
    dialog.exec();
    if (!dialog.chosen())
        return;

    if (rccType == dlgReconcile::CancelReconcile) {
        showMessage(QStringLiteral("Abort Reset"), QStringLiteral("Resetting Reconcile Date is aborted."),
                    Prompter::Icon::Exclamation);
        WriteJournal(reconcileJournalPrefix() + QStringLiteral(" Resetting Reconcile Date is aborted."));
        close();
        return;
    }
    if (rccType != dlgReconcile::NormalReconcile)
        return;

    if (!m_statisticsTaken) {
        m_menu.host().checkPassCutOff();
        const std::optional<QString> record = constructCQSMessage();
        if (!record) {
            reportStatisticsNotBuilt();
            return;
        }
        frmAgent *agent = m_agent;
        if (agent && agent->TeskisOK()) {
            agent->sendCQS(*record);
            waitUntil([this] { return m_cqsAnswered; }, m_replyWaitLimitMs);
        }

        // The totals are cleared only once the card host has taken the figures:
        // otherwise they stay for the next attempt, and the report says so.
        if (!m_cqsAccepted) {
            if (!m_failureReported)
                reportUploadFailure();
            return;
        }
        m_statisticsTaken = true;
    }

    // The next period starts where the printed and uploaded figures ended,
    // so every deposit is in exactly one reconciliation.
    if (!m_resetWritten) {
        if (!ReconcileReset::write(SP.strMachID, Clock::instance().now(), m_reconcilePeriod.end)) {
            reportResetNotWritten();
            return;
        }
        m_resetWritten = true;
        KillPoint("reconcile-reset-written");
    }

    // The cheque-mark files move only once the reset is written: a reset that
    // fails leaves them where they were. When they cannot move, the viewer
    // stays open and Reset tries the move alone again; a new period left
    // without them takes them at its own reconciliation.
    if (!folders.run(gSettings.VellChequeMark, gSettings.TempReconPath)) {
        frmLogger::instance().Error(
            QStringLiteral("Reconcile Date has been reset; the cheque-mark files are still in "
                           "the temporary reconcile folder"));
        return;
    }
    showMessage(QStringLiteral("Reset Successful"), QStringLiteral("Reconcile Date has been reset"),
                Prompter::Icon::Information);
    WriteJournal(reconcileJournalPrefix() + QStringLiteral(" Reconcile Date has been reset successfully."));
    close();
}

void reportView::reportResetNotWritten()
{
    // The host has the figures, but the day is as it was, the cheque-mark
    // files included: a second Reset writes the reset whole without sending
    // them again.
    WriteJournal(reconcileJournalPrefix() + QStringLiteral(" Reconcile Date has not been reset.\r\n"));
    frmLogger::instance().Error(QStringLiteral("Reconcile reset not written: the period, the pockets and "
                                               "strChqLstTrx are as they were"));
    showMessage(QStringLiteral("Reset Failed"),
                QStringLiteral("Reconcile Date has not been reset: nothing of it was written.\r\n"
                               "Please try again, or consult with the system administrator."),
                Prompter::Icon::Exclamation);
}

void reportView::reportStatisticsNotBuilt()
{
    // The figures could not be read: not a link failure, and nothing to send.
    WriteJournal(QStringLiteral("TERMINAL STATISTIC RECORD NOT BUILT\r\n"));
    frmLogger::instance().Error(QStringLiteral("Terminal statistics record not built: nothing sent, nothing reset"));
    showMessage(QStringLiteral("Reconcile Failed"),
                QStringLiteral("The terminal statistics could not be read from the database.\r\n"
                               "Nothing has been sent and the totals are not reset.\r\n"
                               "Please consult with the system administrator."),
                Prompter::Icon::Exclamation);
}

void reportView::reportUploadFailure()
{
    m_failureReported = true;
    WriteJournal(UploadNotSuccessful);
    frmLogger::instance().Info(QStringLiteral("comm link fail at cmdbackup_click"));
    DisplayReconcileCommFailure();
    setEnabled(true);
}

void reportView::fAgent_CQSready(bool sta, const QString &exc_code)
{
    blnCQSReplied = true;
    m_cqsAnswered = true;
    const auto failure = serverFolderFailures().constFind(exc_code);
    if (failure != serverFolderFailures().constEnd()) {
        blnCQSReplied = false;
        WriteJournal(failure.value());
    }
    m_cqsAccepted = sta && blnCQSReplied;
    if (!m_cqsAccepted && !m_failureReported)
        reportUploadFailure();
}

void reportView::fAgent_Paramready(const QString &errcd)
{
    // A parameter download changes nothing of the reconciliation.
    if (errcd == QLatin1String("902") || errcd == QLatin1String("905"))
        frmLogger::instance().Info(QStringLiteral("Parameter download ended with ") + errcd);
}
