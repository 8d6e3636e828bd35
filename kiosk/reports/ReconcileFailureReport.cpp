/*
 * Joins the usual report heading, the totals text handed in by the caller and a fixed notice about
 * the failed link; the totals are inserted unchanged and no query is run.
 */
#include "kiosk/reports/ReconcileFailureReport.h"

#include "kiosk/reports/ReportPeriod.h"

ReportText ReconcileFailureReport::build(const QString &machId, const ReportPeriod &period,
                                         const QString &reconcileTotalsText)
{
    ReportText report;
    report.header = ReportHeaderText(Title, machId, period);
    report.content = reconcileTotalsText + ReportCrLf + ReportCrLf + QStringLiteral("Communication Link Failure")
        + ReportCrLf + ReportCrLf + QStringLiteral("Please do this function later") + ReportCrLf + ReportCrLf
        + QStringLiteral("PLEASE PRESS 'CLOSE' TO RETURN TO MAIN MENU WITHOUT CLEARING THE TOTALS OR TRANSACTION "
                         "DETAILS")
        + ReportCrLf;
    return report;
}
