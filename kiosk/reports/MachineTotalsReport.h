#pragma once

#include "kiosk/reports/ReportText.h"

class Database;
struct ReportPeriod;

// Function "01": the deposits of the period that carried cheques and their
// cheques, counted in one query. Throws ZarnError when the query fails.
namespace MachineTotalsReport {
inline const QString Title = QStringLiteral("Display MIV Total ");
inline const QString Name = QStringLiteral("Display MIV Totals");

ReportText build(Database &conn, const QString &machId, const ReportPeriod &period);
}
