#pragma once

#include "kiosk/reports/ReportText.h"

#include <QDateTime>

class Database;
struct ReportPeriod;

// Function "13": the deposits of the period whose images wait for the image
// host's acknowledgement, with their cheques and totals; those of the
// business day after the current cut-off follow a paper cut under a heading
// of their own. Throws ZarnError when a query fails or a row is bad.
namespace UnsentChequeReport {
inline const QString Title = QStringLiteral("Display Unsent Cheque Details ");
inline const QString Name = QStringLiteral("Display Unsent Cheque");

// The end of the report's period: ten minutes after the current cut-off, so
// that the deposits of the closing business day are in, and never before
// now: a cut-off not renewed for days would hide every deposit queued since.
QDateTime periodEnd(const QDateTime &cutOff, const QDateTime &now);

// The start of the report's period: the last reconciliation, or just before
// the oldest deposit still unsent when that is older. A reconciliation sends
// no images: a deposit whose images never reached the image host stays on
// the list until they do. Throws ZarnError when the query fails.
QDateTime periodStart(Database &conn, const QString &machId, const QDateTime &reconciled);

// period.start and period.end as periodStart() and periodEnd() gave them;
// cutOff the current cut-off, read once.
ReportText build(Database &conn, const QString &machId, const ReportPeriod &period, const QDateTime &cutOff);
}
