#pragma once

#include "kiosk/reports/ReportText.h"

class Database;
struct ReportPeriod;

// Function "04": the number of cards the machine kept back in the period,
// then each card taken in by the reader with its time and the description
// of its code. Throws ZarnError when a query fails or a row is bad.
namespace CardRetainedTxReport {
inline const QString Title = QStringLiteral("Display Card Retained Transaction Summary ");
inline const QString Name = QStringLiteral("Display Card Retained Transaction Summary");

ReportText build(Database &conn, const QString &machId, const ReportPeriod &period);
}
