#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

class Database;

// The management-information summary file of one machine and day: deposits
// by number of cheques and by amount, cheques by drawee bank, card and
// third-party deposits, card payments, deposits before and after the
// cut-off and those with a customer reference.
namespace MISummaryStatistics {

inline const QString Title = QStringLiteral("Cheque Deposit Transaction Summary Report");

// The index of a deposit's cheque-count band (0 for "1 cheque" .. 5 for "21 to 30").
int chequeBand(qint64 cheques);
// The index of a deposit's amount band (0 for "<= 1,000" .. 14 for "> 2,000,000"); amounts in cents.
int amountBand(qint64 cents);

// Every line of the file. Throws ZarnError when a query fails.
QStringList build(Database &conn, const QString &machId, const QDate &day, const QDateTime &generated);

} // namespace MISummaryStatistics
