#pragma once

#include "kiosk/reports/ReportText.h"

class Database;
struct ReportPeriod;

// Function "05": each deposit of the period that kept cheques back, in full
// with its number of retained cheques, then each cheque the scanner kept
// back with its time and description. Throws ZarnError when a query fails
// or a row is bad.
namespace ChequeRetainedTxReport {
inline const QString Title = QStringLiteral("Display Cheque Retained Transaction Summary ");
inline const QString Name = QStringLiteral("Display Cheque Retained Transaction Summary");

ReportText build(Database &conn, const QString &machId, const ReportPeriod &period);
}
