/*
 * Computes one day's deposit, rejection and service-time figures from the database and writes them
 * as a text report. GetDailyData is the outer call: it has build read the figures and the service
 * events, lay them out as lines, and only then passes the lines to the file writer. The figures
 * are summed in one pass over the day's deposits plus two counting queries, while the service
 * events are paired into intervals in time order. Failed queries travel as exceptions up to
 * GetDailyData, which logs them and returns false.
 */
#include "kiosk/reports/MIDailyStatistics.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/reports/MIReportFiles.h"
#include "kiosk/reports/ReportPeriod.h"
#include "platform/Clock.h"

namespace {

using MIReportFiles::fourDecimals;
using MIReportFiles::statisticLine;

const QString DailyProcedure = QStringLiteral("GetDailyData");
// The longest label, "Total number servicing hours", takes 30 characters with its "@ ", so the
// colons line up. A longer label needs a larger width.
constexpr int ServiceLabelWidth = 31;

// Turns a failed query into an exception, so that callers can read fields at once and a failure is
// not reported as a zero figure.
Recordset dailyQuery(Database &conn, const QString &sql, const QVariantList &params)
{
    Recordset rs = GetRst(conn, sql, params);
    if (rs.isFailed())
        throw ZarnError(3001, DailyProcedure, rs.error());
    return rs;
}

QString dailyCount(qint64 value)
{
    return QString::number(value);
}

// A day without attempts gives 0 rather than a division by zero; 3 of 4 gives 75.
double dailyPercent(qint64 part, qint64 whole)
{
    return whole == 0 ? 0.0 : double(part) / double(whole) * 100.0;
}

double dailyAverage(qint64 sum, qint64 number)
{
    return number == 0 ? 0.0 : double(sum) / double(number);
}

// Whole minutes from one time to another, the seconds of each dropped first.
qint64 minutesBetween(const QDateTime &from, const QDateTime &to)
{
    const qint64 fromMinute = from.time().hour() * 60 + from.time().minute();
    const qint64 toMinute = to.time().hour() * 60 + to.time().minute();
    // The day difference carries an interval over midnight: 23:58 to 00:03 the next day is 1440 +
    // 3 - 1438 = 5 minutes.
    return from.date().daysTo(to.date()) * 24 * 60 + toMinute - fromMinute;
}

QString serviceLine(const QString &label, const QString &value)
{
    return FixWidth(QStringLiteral("@ ") + label, ServiceLabelWidth, 1) + QStringLiteral(": ") + value;
}

// Sums of deposits whose duration is known: a deposit without an end time
// (a power loss during it) stays out of the average.
struct DepositDurations
{
    qint64 minutes = 0;
    qint64 deposits = 0;

    void add(const QVariant &start, const QVariant &end)
    {
        const QDateTime from = ParseDatabaseDateTime(start);
        const QDateTime to = ParseDatabaseDateTime(end);
        if (!from.isValid() || !to.isValid())
            return;
        // Minutes and count grow together, so the average divides by the deposits that were timed
        // and not by all deposits.
        minutes += minutesBetween(from, to);
        ++deposits;
    }
};

// Running sums of the day. Index 0 to 2 of the arrays is the first to third attempt. Each deposit
// goes to either the bulk or the single fields, so bulkDeposits and singleDeposits add up to
// deposits.
struct DailyFigures
{
    qint64 deposits = 0;
    qint64 accepted[3] = {};
    qint64 attempted[3] = {};
    qint64 jams = 0;
    qint64 cancellations = 0;
    qint64 badMicr = 0;
    qint64 bulkCheques = 0;
    qint64 bulkDeposits = 0;
    qint64 bulkAmount = 0;
    qint64 bulkWithRejects = 0;
    qint64 bulkRejected = 0;
    DepositDurations bulkDurations;
    qint64 singleDeposits = 0;
    qint64 singleAmount = 0;
    DepositDurations singleDurations;

    qint64 totalAccepted() const { return accepted[0] + accepted[1] + accepted[2]; }
    qint64 totalAttempted() const { return attempted[0] + attempted[1] + attempted[2]; }
};

DailyFigures readFigures(Database &conn, const QString &machId, const QString &day)
{
    DailyFigures f;
    const QVariantList machineAndDay { machId, day };
    Recordset deposits = dailyQuery(conn,
        QStringLiteral("SELECT TTL_CHQ, TTL_AMT, FST_ACCEPT, FST_ATTEMPT, SND_ACCEPT, SND_ATTEMPT, "
                       "TRD_ACCEPT, TRD_ATTEMPT, TM, END_TM FROM TRANS_HEAD "
                       "WHERE MACH_ID = ? AND DT = ? AND TRANS_NO > 0"),
        machineAndDay);
    for (; !deposits.atEnd(); deposits.MoveNext()) {
        const qint64 cheques = deposits.field(0).toLongLong();
        const qint64 amount = deposits.field(1).toLongLong();
        qint64 accepted = 0;
        qint64 attempted = 0;
        for (int attempt = 0; attempt < 3; ++attempt) {
            // Columns 2 to 7 are accept and attempt pairs, so the second attempt reads columns 4
            // and 5. The SELECT list and these offsets must change together.
            const qint64 accepts = deposits.field(2 + 2 * attempt).toLongLong();
            const qint64 attempts = deposits.field(3 + 2 * attempt).toLongLong();
            f.accepted[attempt] += accepts;
            f.attempted[attempt] += attempts;
            accepted += accepts;
            attempted += attempts;
        }
        ++f.deposits;
        if (cheques > 1) {
            ++f.bulkDeposits;
            f.bulkCheques += cheques;
            f.bulkAmount += amount;
            // Counts refused attempts, not cheques lost: with 2 of 3 accepted at the first attempt
            // and 1 of 1 at the second, 4 - 3 gives 1 rejected, although three cheques went in.
            const qint64 rejected = attempted - accepted;
            if (rejected > 0) {
                ++f.bulkWithRejects;
                f.bulkRejected += rejected;
            }
            f.bulkDurations.add(deposits.field(8), deposits.field(9));
        } else {
            // A deposit with no cheques also lands here: it counts as a transaction and adds its
            // amount, but the check below keeps it out of the average time.
            ++f.singleDeposits;
            f.singleAmount += amount;
            if (cheques == 1)
                f.singleDurations.add(deposits.field(8), deposits.field(9));
        }
    }

    // Each comparison yields 1 or 0, so the sums count events. SUM over no rows is NULL, which
    // COALESCE turns into 0; the aggregate returns one row even on a day without events, so the
    // fields can be read without an end check.
    const Recordset events = dailyQuery(conn,
        QStringLiteral("SELECT COALESCE(SUM(EXCEP_CODE IN ('2156', '2160')), 0), "
                       "COALESCE(SUM(EXCEP_CODE = '2010'), 0) FROM EVENT_LOG "
                       "WHERE EXCEP_CODE IN ('2156', '2160', '2010') AND MACH_ID = ? AND DT = ?"),
        machineAndDay);
    f.jams = events.field(0).toLongLong();
    f.cancellations = events.field(1).toLongLong();

    // A row counts once however many question marks its MICR holds.
    const Recordset micr = dailyQuery(conn,
        QStringLiteral("SELECT COUNT(*) FROM TRANS_DET WHERE MACH_ID = ? AND DT = ? AND INSTR(MICR, '?') > 0"),
        machineAndDay);
    f.badMicr = micr.field(0).toLongLong();
    return f;
}

// Reads the day's service events in time order, which the pairing in serviceHoursLines relies on.
// A code that is selected but not in startCodes counts as a stop, so a new start code has to be
// added both to the query and to the list.
QList<MIDailyStatistics::ServiceEvent> readServiceEvents(Database &conn, const QString &day)
{
    static const QStringList startCodes { QStringLiteral("990"), QStringLiteral("2037"), QStringLiteral("2039") };
    Recordset rows = dailyQuery(conn,
        QStringLiteral("SELECT EXCEP_CODE, LOG_TM FROM EVENT_LOG WHERE LOG_DT = ? "
                       "AND EXCEP_CODE IN ('990', '2037', '2039', '999', '2038') ORDER BY LOG_TM"),
        { day });
    QList<MIDailyStatistics::ServiceEvent> events;
    for (; !rows.atEnd(); rows.MoveNext()) {
        const QDateTime when = ParseDatabaseDateTime(rows.field(1));
        // A bad time stops the report here, unlike a bad deposit time, which is just left out of
        // an average: dropping one event would pair the remaining starts and stops wrongly.
        if (!when.isValid())
            throw ZarnError(13, DailyProcedure,
                QStringLiteral("Type mismatch: event time ") + rows.field(1).toString());
        events.append({ startCodes.contains(rows.field(0).toString()), when.time() });
    }
    return events;
}

} // namespace

namespace MIDailyStatistics {

// Walks the events with one open start and writes an interval as soon as both ends are known. A
// stop at 08:10, a start at 09:00 and a stop at 17:30 give 00:00 to 08:10 (490 minutes) and 09:00
// to 17:30 (510 minutes), in total 1000 minutes or "16 hours 40 minutes".
QStringList serviceHoursLines(const QList<ServiceEvent> &events)
{
    QStringList lines;
    if (events.isEmpty())
        return lines;
    QTime start;
    QTime close;
    qint64 totalMinutes = 0;
    const auto writePair = [&] {
        lines << serviceLine(QStringLiteral("Service start time (HH:MM)"), start.toString(QStringLiteral("HH:mm")))
              << serviceLine(QStringLiteral("Service close time (HH:MM)"), close.toString(QStringLiteral("HH:mm")));
        totalMinutes += (close.hour() * 60 + close.minute()) - (start.hour() * 60 + start.minute());
        // Both ends become invalid again, so the next interval needs a new start and a further
        // stop without one writes nothing.
        start = QTime();
        close = QTime();
    };
    bool first = true;
    for (const ServiceEvent &event : events) {
        // Seconds are dropped before the subtraction, so the total agrees with the printed times.
        const QTime at(event.time.hour(), event.time.minute());
        if (event.start) {
            // A start that follows another start without a stop between them replaces it: 09:00,
            // 10:00 and a stop at 11:00 give one interval of 60 minutes.
            start = at;
        } else if (first) {
            // In service since midnight.
            start = QTime(0, 0);
            close = at;
        } else if (start.isValid()) {
            close = at;
        }
        first = false;
        if (start.isValid() && close.isValid())
            writePair();
    }
    if (start.isValid()) {
        // QTime cannot hold 24:00, so the day ends at its last minute: a start at 22:00 left open
        // counts 119 minutes.
        close = QTime(23, 59);
        writePair();
    }
    lines << QString()
          << serviceLine(QStringLiteral("Total number servicing hours"),
                 QString::number(totalMinutes / 60) + QStringLiteral(" hours ") + QString::number(totalMinutes % 60)
                     + QStringLiteral(" minutes"));
    return lines;
}

// Reads everything first and then lays out the sections in a fixed order. The total acceptance
// rate is taken from the summed counts and is not the mean of the three rates: 90 of 100, 5 of 10
// and 0 of 0 give 95 of 110, or 86.3636.
QStringList build(Database &conn, const QString &machId, const QDate &day, const QDateTime &generated)
{
    const QString dayValue = day.toString(QStringLiteral("yyyy-MM-dd"));
    const DailyFigures f = readFigures(conn, machId, dayValue);
    const QList<ServiceEvent> serviceEvents = readServiceEvents(conn, dayValue);
    const qint64 accepted = f.totalAccepted();
    const qint64 attempted = f.totalAttempted();

    QStringList lines = MIReportFiles::heading(machId, Title, generated);
    lines << QString() << QStringLiteral("Overall Statistics")
          << statisticLine(QStringLiteral("Total transaction accepted"), dailyCount(f.deposits))
          << statisticLine(QStringLiteral("Total number of cheque jammed"), dailyCount(f.jams))
          << statisticLine(QStringLiteral("Total number of cheque rejected"), dailyCount(attempted - accepted))
          << statisticLine(QStringLiteral("Total number of transactions cancelled by customers"),
                 dailyCount(f.cancellations))
          << statisticLine(QStringLiteral("Cheque acceptance rate at 1st attempt"),
                 fourDecimals(dailyPercent(f.accepted[0], f.attempted[0])))
          << statisticLine(QStringLiteral("Cheque acceptance rate at 2nd attempt"),
                 fourDecimals(dailyPercent(f.accepted[1], f.attempted[1])))
          << statisticLine(QStringLiteral("Cheque acceptance rate at 3rd attempt"),
                 fourDecimals(dailyPercent(f.accepted[2], f.attempted[2])))
          << statisticLine(QStringLiteral("Total cheque acceptance rate"), fourDecimals(dailyPercent(accepted, attempted)))
          << statisticLine(QStringLiteral("Total cheque rejection rate"),
                 fourDecimals(dailyPercent(attempted - accepted, attempted)))
          << statisticLine(QStringLiteral("Total number of cheque with bad MICR"), dailyCount(f.badMicr));
    // The rejected cheques here come from bulk deposits alone, while the overall figure above also
    // includes the single ones, so the two may differ.
    lines << QString() << QStringLiteral("Bulk Deposit")
          << statisticLine(QStringLiteral("Number of cheques"), dailyCount(f.bulkCheques))
          << statisticLine(QStringLiteral("Number of transactions"), dailyCount(f.bulkDeposits))
          << statisticLine(QStringLiteral("Average Number of cheques/transaction"),
                 fourDecimals(dailyAverage(f.bulkCheques, f.bulkDeposits)))
          << statisticLine(QStringLiteral("Number of transactions with rejected cheque"), dailyCount(f.bulkWithRejects))
          << statisticLine(QStringLiteral("Total number of rejected cheques"), dailyCount(f.bulkRejected))
          << statisticLine(QStringLiteral("Total deposit amount"), FormatAmount(QString(), f.bulkAmount))
          << statisticLine(QStringLiteral("Average transaction time (in minutes)"),
                 fourDecimals(dailyAverage(f.bulkDurations.minutes, f.bulkDurations.deposits)));
    // The transaction count and the amount cover all single deposits, but the average time only
    // those with one cheque and two valid times.
    lines << QString() << QStringLiteral("Single Deposit")
          << statisticLine(QStringLiteral("Number of transactions"), dailyCount(f.singleDeposits))
          << statisticLine(QStringLiteral("Total deposit amount"), FormatAmount(QString(), f.singleAmount))
          << statisticLine(QStringLiteral("Average transaction time (in minutes)"),
                 fourDecimals(dailyAverage(f.singleDurations.minutes, f.singleDurations.deposits)));
    lines << QString() << QStringLiteral("Servicing Hours") << serviceHoursLines(serviceEvents);
    return lines;
}

} // namespace MIDailyStatistics

// Writes the daily file and reports success. An exception from reading or writing is logged and
// becomes false, so the caller has to check the result.
bool GetDailyData(const QString &machId, const QDate &day, const QString &fileName)
{
    try {
        // Every figure is read before the file is touched, so a failed query
        // leaves an earlier file of the day as it was.
        const QStringList lines
            = MIDailyStatistics::build(gSettings.database(), machId, day, Clock::instance().now());
        MIReportFiles::writeLines(fileName, lines);
        return true;
    } catch (const std::exception &e) {
        logException(e, DailyProcedure);
        return false;
    }
}
