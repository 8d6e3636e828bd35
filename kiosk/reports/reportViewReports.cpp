/*
 * Builds the reconcile, machine and transaction reports behind the viewer, and the terminal
 * statistics record. The totals and details methods hand a builder to runReport, which reads the
 * period, runs the builder, keeps the text in the members and writes the report file before the
 * journal copy. What the reconcile totals leave behind feeds the later steps: the statistics
 * record reuses the period with a new end, and the failure report takes the totals text, so the
 * totals have to be built first.
 */
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/reports/MachineTotalsReport.h"
#include "kiosk/reports/ReconcileFailureReport.h"
#include "kiosk/reports/ReconcileTotalsReport.h"
#include "kiosk/reports/TerminalStatisticRecord.h"
#include "kiosk/reports/TransactionDetailsReport.h"
#include "kiosk/reports/mainMenu.h"
#include "kiosk/reports/reportView.h"
#include "platform/Clock.h"

#include <QApplication>
#include <QPlainTextEdit>

namespace {

// Disables the viewer with the busy pointer while a report is built.
class ReportBusy
{
public:
    explicit ReportBusy(QWidget *window) : m_window(window)
    {
        m_window->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Runs on both ways out of runReport, after the error has been logged, so a failed report
    // still gives the window and the pointer back.
    ~ReportBusy()
    {
        QApplication::restoreOverrideCursor();
        m_window->setEnabled(true);
    }

private:
    QWidget *m_window;
};

} // namespace

// The builder gets the open database and returns the finished text. False means that some step
// threw; members set before that step keep their new values, so header and content may be new
// although the file was not written.
template<typename Build>
bool reportView::runReport(const QString &reportName, Build build)
{
    ReportBusy busy(this);
    try {
        Database &conn = gSettings.database();
        // Set before the builder runs, because the callers' lambdas read m_period only when they
        // are called.
        m_period = CurrentReportPeriod(conn, Clock::instance().now());
        const ReportText report = build(conn);
        reportHeader = report.header;
        reportContent = report.content;
        WriteReportFile(m_menu.OutputFile, report);
        WriteToJournal();
        return true;
    } catch (const std::exception &e) {
        LogReportError(reportName, QString::fromUtf8(e.what()));
        return false;
    }
}

// Takes the text from the members, so header and content must be assigned before the call.
void reportView::WriteToJournal()
{
    WriteReportToJournal(SP.strMachID, ReportText { reportHeader, reportContent });
}

void reportView::DisplayMachineTotals()
{
    runReport(MachineTotalsReport::Name,
              [this](Database &conn) { return MachineTotalsReport::build(conn, SP.strMachID, m_period); });
}

void reportView::DisplayTransactionDetails()
{
    runReport(TransactionDetailsReport::Name, [this](Database &conn) {
        return TransactionDetailsReport::build(conn, SP.strMachID, gSettings.AccountNumberLength, m_period);
    });
}

void reportView::DisplayReconcileTotals()
{
    // Collected in a local that starts fresh, so figures of an earlier run cannot mix with this
    // one. The struct is copied even after a failure, while the text is replaced only by a report
    // that was built and written.
    ReconcileTotals totals;
    const bool built = runReport(ReconcileTotalsReport::Name, [this, &totals](Database &conn) {
        return ReconcileTotalsReport::build(conn, SP.strMachID, gSettings.AccountNumberLength, m_period,
                                            Clock::instance().now(), totals);
    });
    reconcileTotals = totals;
    if (built)
        ReconcileTotalsText = reportContent;
}

std::optional<QString> reportView::constructCQSMessage()
{
    // Only the end moves to the present; the start remains the one the last report read.
    m_period.end = Clock::instance().now();
    try {
        // Only the date part counts: "2024-05-31 10:20:00" gives 31 May 2024. Text in another form
        // gives an invalid QDate, which is passed on as it is.
        const QDate businessDate = QDate::fromString(::tr.strbussdate.left(10), QStringLiteral("yyyy-MM-dd"));
        const std::optional<TerminalStatistics> statistics =
            TerminalStatisticRecord::collect(gSettings.database(), SP.strMachID, businessDate, m_period);
        if (!statistics)
            return std::nullopt;
        return TerminalStatisticRecord::compose(*statistics);
    } catch (const std::exception &e) {
        frmLogger::instance().Error(QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

// Does not go through runReport, which would read the period anew and enable the window at its
// end. The period and totals text of the preceding reconcile totals are used instead, and the view
// is refreshed here only when every step succeeded.
void reportView::DisplayReconcileCommFailure()
{
    // Leaves the window disabled: its callers give it back.
    setEnabled(false);
    try {
        const ReportText report = ReconcileFailureReport::build(SP.strMachID, m_period, ReconcileTotalsText);
        reportHeader = report.header;
        reportContent = report.content;
        WriteReportFile(m_menu.OutputFile, report);
        WriteToJournal();
        QString shown = reportHeader + QStringLiteral("\r\n") + reportContent;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        FileView->setPlainText(shown);
    } catch (const std::exception &e) {
        LogReportError(ReconcileFailureReport::Name, QString::fromUtf8(e.what()));
    }
}
