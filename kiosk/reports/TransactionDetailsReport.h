#pragma once

#include "kiosk/reports/ReportText.h"

class Database;
struct ReportPeriod;

// Function "02": one block per deposit of the period that has a transaction
// number and cheques, in time order, a page mark after every 30th block.
// Throws ZarnError when the query fails.
namespace TransactionDetailsReport {
inline const QString Title = QStringLiteral("Display Transaction Details ");
inline const QString Name = QStringLiteral("Display Transaction Details");
constexpr int BlocksPerPage = 30;

ReportText build(Database &conn, const QString &machId, int accountNumberLength, const ReportPeriod &period);
}
