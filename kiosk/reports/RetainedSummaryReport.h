#pragma once

#include "kiosk/reports/ReportText.h"

class Database;
struct ReportPeriod;

// Function "03": the retained cards of the period, counted and listed with
// their deposits, then the retained cheques, totalled and listed with their
// deposits. Throws ZarnError when a query fails or a row is bad.
namespace RetainedSummaryReport {
inline const QString Title = QStringLiteral("Display Card and Cheque Retained Summary ");
inline const QString Name = QStringLiteral("Display Card and Cheque Retained Summary");

ReportText build(Database &conn, const QString &machId, const ReportPeriod &period);
}
