#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class Database;

// The management-information daily statistics file of one machine and day:
// deposits, rejected and unreadable cheques, acceptance rates, bulk and
// single deposits, and the servicing hours from the start and stop events.
namespace MIDailyStatistics {

inline const QString Title = QStringLiteral("Cheque Deposit Transaction Daily Report");

// An event that starts or stops the machine's service, at its time of day.
struct ServiceEvent
{
    bool start = false;
    QTime time;
};

// The servicing-hours lines after the "Servicing Hours" line: a start and a
// close line per closed interval, then an empty line and the total; nothing
// for a day without events. The first event, when it is a stop, closes an
// interval begun at midnight; an interval still open at the end closes at
// 23:59.
QStringList serviceHoursLines(const QList<ServiceEvent> &events);

// Every line of the file. Throws ZarnError when a query fails.
QStringList build(Database &conn, const QString &machId, const QDate &day, const QDateTime &generated);

} // namespace MIDailyStatistics
