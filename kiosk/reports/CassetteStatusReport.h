#pragma once

#include "kiosk/reports/ReportText.h"

class Database;
struct ReportPeriod;

// Function "09": how full each of the four pockets is, as a percentage of
// the pocket capacity. Throws ZarnError when the capacity is not set (0 or
// empty), a table cannot be read or has no pocket.
namespace CassetteStatusReport {
inline const QString Title = QStringLiteral("Display Cheque Cassette Status ");
inline const QString Name = QStringLiteral("Display Cheque Cassette Status");

ReportText build(Database &conn, const QString &machId, const ReportPeriod &period);

// cheques / capacity * 100 as "00.0", rounded half away from zero; capacity > 0.
QString FillPercentage(qint64 cheques, qint64 capacity);
}
