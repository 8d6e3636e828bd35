#pragma once

#include <QDate>
#include <QString>

#include <optional>

class Database;
struct ReportPeriod;

// What the machine reports to the card host at the end of the day.
struct TerminalStatistics
{
    QDate businessDate;
    qint64 cancellations = 0;
    qint64 hostRejections = 0;
    qint64 chequeJams = 0;
    qint64 scannerFailures = 0;
    qint64 invalidStripes = 0;
    qint64 invalidCards = 0;
    qint64 cardReaderFailures = 0;
    qint64 chequesRetained = 0;
    qint64 cardsRetained = 0;
    qint64 outputSlotFailures = 0;
    qint64 sorterFailures = 0;
    qint64 depositTimeouts = 0;
    qint64 depositsWithCheques = 0;
    qint64 depositsWithReference = 0;
    qint64 rejectedCheques = 0;
    qint64 badMicrCheques = 0;
    qint64 singleDeposits = 0;
    qint64 singleAmount = 0; // cents
    qint64 singleAverageTenths = 0;
    qint64 bulkDeposits = 0;
    qint64 bulkCheques = 0;
    qint64 bulkAmount = 0; // cents
    qint64 bulkAverageTenths = 0;
};

// The body of the card host's ACQS request: always exactly 110 characters.
namespace TerminalStatisticRecord {
constexpr int Length = 110;

// Lays the figures out field by field. A figure that does not fit its field
// is written as the field's largest value (a warning is logged), so no field
// ever moves; a negative one as 0.
QString compose(const TerminalStatistics &statistics);

// Reads the figures of the period for the machine: the deposits closed in
// it (END_TM), as the reconcile totals count them, and the machine's events
// logged in it. nullopt (with the error logged) when any of the queries
// fails: the record is then not sent.
std::optional<TerminalStatistics> collect(Database &conn, const QString &machId, const QDate &businessDate,
                                          const ReportPeriod &period);

// Average duration in tenths of a second from a total of seconds and a count,
// rounded halves away from zero; 9999 when below 0 or above 9999.
qint64 averageTenths(qint64 totalSeconds, qint64 count);
}
