#pragma once

#include "kiosk/reports/ReportText.h"

struct ReportPeriod;

// The communication link failure report: the last reconcile totals, and that
// the totals stay until the upload succeeds.
namespace ReconcileFailureReport {
inline const QString Title = QStringLiteral("MIV & TESK Reconcile Totals ");
inline const QString Name = QStringLiteral("Display Reconcile Totals");

ReportText build(const QString &machId, const ReportPeriod &period, const QString &reconcileTotalsText);
}
