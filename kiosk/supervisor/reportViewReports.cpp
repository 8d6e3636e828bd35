/*
 * Builds the supervisor's reports, writes them to the output file and the journal, and keeps what
 * a later reconcile needs. Most of the Display methods only hand a build step to runReport, which
 * reads the current period, runs the step and stores header and text in the window's fields.
 * DisplayReconcileTotals also leaves its text, its period and a statistics record behind;
 * constructCQSMessage and DisplayReconcileCommFailure draw on these, so it has to run before them.
 * Exceptions are logged and turned into false or an empty result instead of being passed on.
 */
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/reports/CardRetainedTxReport.h"
#include "kiosk/reports/CassetteStatusReport.h"
#include "kiosk/reports/ChequeRetainedTxReport.h"
#include "kiosk/reports/ErrorStatisticsReport.h"
#include "kiosk/reports/HardwareFailureReport.h"
#include "kiosk/reports/MachineTotalsReport.h"
#include "kiosk/reports/ReconcileFailureReport.h"
#include "kiosk/reports/ReconcileTotalsReport.h"
#include "kiosk/reports/RetainedSummaryReport.h"
#include "kiosk/reports/TerminalStatisticRecord.h"
#include "kiosk/reports/TransactionDetailsReport.h"
#include "kiosk/reports/UnsentChequeReport.h"
#include "kiosk/supervisor/SupervisorHost.h"
#include "kiosk/supervisor/mainMenu.h"
#include "kiosk/supervisor/reportView.h"
#include "kiosk/widgets/BusyCursor.h"
#include "platform/Clock.h"

#include <QPlainTextEdit>
#include <QPushButton>

// The build step runs after m_period is filled and reads it through its captured this, so a step
// may first move the ends of the period. False means that something threw. The header and content
// can be the new report's even then, because they are stored before the file and the journal are
// written.
template<typename Build>
bool reportView::runReport(const QString &reportName, Build build)
{
    // Lives to the end of the method, so the window is given back on the failure path as well.
    BusyCursor busy(this);
    // A period that cannot be read leaves none behind for the statistics
    // record to count from.
    m_period = ReportPeriod {};
    try {
        Database &conn = gSettings.database();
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

// Journals whatever the two fields hold at this moment, so callers set both of them first.
void reportView::WriteToJournal()
{
    WriteReportToJournal(SP.strMachID, ReportText { reportHeader, reportContent });
}

bool reportView::DisplayMachineTotals()
{
    return runReport(MachineTotalsReport::Name,
                     [this](Database &conn) { return MachineTotalsReport::build(conn, SP.strMachID, m_period); });
}

bool reportView::DisplayTransactionDetails()
{
    return runReport(TransactionDetailsReport::Name, [this](Database &conn) {
        return TransactionDetailsReport::build(conn, SP.strMachID, gSettings.AccountNumberLength, m_period);
    });
}

bool reportView::DisplayCardChequeRetainedSummary()
{
    return runReport(RetainedSummaryReport::Name,
                     [this](Database &conn) { return RetainedSummaryReport::build(conn, SP.strMachID, m_period); });
}

bool reportView::DisplayCardRetainedTxSummary()
{
    return runReport(CardRetainedTxReport::Name,
                     [this](Database &conn) { return CardRetainedTxReport::build(conn, SP.strMachID, m_period); });
}

bool reportView::DisplayChequeRetainedTxSummary()
{
    return runReport(ChequeRetainedTxReport::Name,
                     [this](Database &conn) { return ChequeRetainedTxReport::build(conn, SP.strMachID, m_period); });
}

// Clears the results of an earlier run first, so a failed build leaves no old period or flags for
// Reset. The totals are gathered in a local and copied to the member whatever the outcome, while
// ReconcileTotalsText and m_reconcilePeriod change only on success.
bool reportView::DisplayReconcileTotals()
{
    ReconcileTotals totals;
    m_reconcilePeriod = ReportPeriod {};
    m_printedStatistics.reset();
    m_statisticsTaken = m_resetWritten = false;
    const bool built = runReport(ReconcileTotalsReport::Name, [this, &totals](Database &conn) {
        // The period closes before the print, and the statistics Reset sends
        // are read with the totals: a deposit closed after the print is left
        // whole to the next totals and the next upload.
        m_period.end = ReconcileTotalsReport::periodEnd(m_period.end);
        ReportText report = ReconcileTotalsReport::build(
            conn, SP.strMachID, gSettings.AccountNumberLength, m_period, m_period.end, totals);
        // The business date is left empty here; constructCQSMessage fills it in when the message
        // is composed. If collecting throws, the whole report counts as failed and nothing is
        // printed.
        m_printedStatistics
            = TerminalStatisticRecord::collect(conn, SP.strMachID, QDate(), m_period);
        return report;
    });
    reconcileTotals = totals;
    if (built) {
        ReconcileTotalsText = reportContent;
        // m_period is overwritten by the next report shown, so the reconciled period needs a copy
        // of its own.
        m_reconcilePeriod = m_period;
    }
    // Reset reconciles what this report showed: not offered without it.
    cmdBackup->setEnabled(built);
    return built;
}

bool reportView::DisplayChequeCassetteStatus()
{
    return runReport(CassetteStatusReport::Name,
                     [this](Database &conn) { return CassetteStatusReport::build(conn, SP.strMachID, m_period); });
}

bool reportView::DisplayErrorStatistics()
{
    return runReport(ErrorStatisticsReport::Name,
                     [this](Database &conn) { return ErrorStatisticsReport::build(conn, SP.strMachID, m_period); });
}

bool reportView::DisplayUnsentChequeDetails()
{
    return runReport(UnsentChequeReport::Name, [this](Database &conn) {
        // Read once, so that the end of the period and the report itself work with the same
        // cut-off. The adjusted period stays in m_period after the return.
        const QDateTime cutOff = fntCutOffTime();
        m_period.start = UnsentChequeReport::periodStart(conn, SP.strMachID, m_period.start);
        m_period.end = UnsentChequeReport::periodEnd(cutOff, m_period.end);
        return UnsentChequeReport::build(conn, SP.strMachID, m_period, cutOff);
    });
}

bool reportView::DisplayHardwareFailureChequeDetails()
{
    return runReport(HardwareFailureReport::Name,
                     [this](Database &conn) { return HardwareFailureReport::build(conn, SP.strMachID, m_period); });
}

// Composes the message from the statistics saved with the totals, not from a new read, so that it
// agrees with the print. Empty when none were saved or when composing throws.
std::optional<QString> reportView::constructCQSMessage()
{
    if (!m_printedStatistics)
        return std::nullopt;
    try {
        // A copy, so the saved statistics stay as they were collected and the message can be
        // composed again.
        TerminalStatistics statistics = *m_printedStatistics;
        // Parsing just the first ten characters drops a time of day behind the date. Text in
        // another form gives an invalid QDate, not an exception.
        statistics.businessDate = QDate::fromString(
            m_menu.host().transBusinessDate().left(10), QStringLiteral("yyyy-MM-dd"));
        return TerminalStatisticRecord::compose(statistics);
    } catch (const std::exception &e) {
        frmLogger::instance().Error(QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

void reportView::DisplayReconcileCommFailure()
{
    // Leaves the window disabled: its callers give it back.
    setEnabled(false);
    try {
        // Needs no database and reads no new period: m_period is still the one the last report
        // left.
        const ReportText report = ReconcileFailureReport::build(SP.strMachID, m_period, ReconcileTotalsText);
        reportHeader = report.header;
        reportContent = report.content;
        WriteReportFile(m_menu.OutputFile, report);
        WriteToJournal();
        // The file and the journal get the report as built; the CR LF pairs are turned into single
        // line feeds in the shown copy alone.
        QString shown = reportHeader + QStringLiteral("\r\n") + reportContent;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        FileView->setPlainText(shown);
    } catch (const std::exception &e) {
        LogReportError(ReconcileFailureReport::Name, QString::fromUtf8(e.what()));
    }
}
