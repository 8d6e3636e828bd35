#pragma once

#include "kiosk/reports/ReportText.h"

class Database;
struct ReportPeriod;

// Function "14": the numbered deposits of the period that logged a hardware
// fault, with their cheques and totals; then the cheque jams of deposits
// that never got a transaction number. Throws ZarnError when a query fails
// or a row is bad.
namespace HardwareFailureReport {
inline const QString Title = QStringLiteral("Display Hardware Failure Cheque Details ");
inline const QString Name = QStringLiteral("Display Hardware Failure");

ReportText build(Database &conn, const QString &machId, const ReportPeriod &period);
}
