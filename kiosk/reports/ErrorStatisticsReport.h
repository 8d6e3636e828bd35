#pragma once

#include "kiosk/reports/ReportText.h"

class Database;
struct ReportPeriod;

// Function "10": nine counts of the card, cheque and device faults of the
// period, one line each. Throws ZarnError when a count cannot be read.
namespace ErrorStatisticsReport {
inline const QString Title = QStringLiteral("Display Error Statistics ");
inline const QString Name = QStringLiteral("Display Error Statistics");

ReportText build(Database &conn, const QString &machId, const ReportPeriod &period);
}
