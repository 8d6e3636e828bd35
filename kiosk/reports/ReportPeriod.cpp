/*
 * Defines which rows belong to a report and converts between date values and the database's text
 * form. CurrentReportPeriod() takes the start from the newest reconciliation and the end from its
 * caller; bounds() and condition() then supply the matching parameters and SQL for a query. The
 * join methods choose a reading order by the length of the period. Stored dates are parsed
 * strictly, and a malformed one comes back as an invalid value.
 */
#include "kiosk/reports/ReportPeriod.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/TextFunctions.h"

namespace {
// Fixed width with the largest unit first, so comparing two such texts as strings also compares
// them in time. The period conditions depend on this.
const QString DatabaseDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

// Start comes before end, the order in which condition() places its two question marks.
QVariantList ReportPeriod::bounds() const
{
    if (!start.isValid() || !end.isValid())
        throw ZarnError(13, QStringLiteral("ReportPeriod"), QStringLiteral("Type mismatch: the reporting period is not known"));
    return { DatabaseDateTime(start), DatabaseDateTime(end) };
}

QString ReportPeriod::condition(const QString &column)
{
    return column + QStringLiteral(" > ? AND ") + column + QStringLiteral(" <= ?");
}

// daysTo() counts calendar days and ignores the time: 1 March to 1 April is 31 and still reads
// deposits first, 2 April makes 32 and reads events first.
bool ReportPeriod::readsEventsFirst() const
{
    return start.isValid() && end.isValid() && start.daysTo(end) > EventsFirstAfterDays;
}

// Callers write their conditions against the aliases h and e, so both forms must keep them.
QString ReportPeriod::depositEventsJoin() const
{
    static const QString key = QStringLiteral(" ON e.MACH_ID = h.MACH_ID AND e.HEAD_ID = h.HEAD_ID AND e.DT = h.DT");
    // CROSS JOIN keeps the order as written.
    if (readsEventsFirst())
        return QStringLiteral("EVENT_LOG e CROSS JOIN TRANS_HEAD h") + key;
    // A plain JOIN leaves the order to SQLite's planner.
    return QStringLiteral("TRANS_HEAD h JOIN EVENT_LOG e") + key;
}

QString ReportPeriod::depositUnreadChequesJoin() const
{
    static const QString key
        = QStringLiteral(" ON d.MACH_ID = h.MACH_ID AND d.DT = h.DT AND d.HEAD_ID = h.HEAD_ID AND INSTR(d.MICR, '?') > 0");
    if (readsEventsFirst())
        return QStringLiteral("TRANS_DET d CROSS JOIN TRANS_HEAD h") + key;
    return QStringLiteral("TRANS_HEAD h JOIN TRANS_DET d") + key;
}

void GetLastReconcile(Database &conn, QDateTime &cutOffDt, QDateTime &concileTm)
{
    const Recordset rs = GetRst(conn, QStringLiteral("SELECT CUTOFF_DT, CONCILE_TM FROM RECONCILE_DT "
                                                     "ORDER BY CONCILE_TM DESC LIMIT 1"));
    // Tested before isEmpty(), so that a failed read is reported and not taken for a table without
    // reconciliations, which would start the period in 2000.
    if (rs.isFailed())
        throw ZarnError(3001, QStringLiteral("GetLastReconcile"), rs.error());
    if (rs.isEmpty()) {
        cutOffDt = concileTm = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
        return;
    }
    // Parsed into locals first, so the caller's values stay unchanged when a bad date throws.
    const QDateTime cutOff = ParseDatabaseDateTime(rs.field(0));
    const QDateTime concile = ParseDatabaseDateTime(rs.field(1));
    if (!cutOff.isValid() || !concile.isValid())
        throw ZarnError(13, QStringLiteral("GetLastReconcile"), QStringLiteral("Type mismatch"));
    cutOffDt = cutOff;
    concileTm = concile;
}

ReportPeriod CurrentReportPeriod(Database &conn, const QDateTime &end)
{
    ReportPeriod period;
    GetLastReconcile(conn, period.cutOff, period.start);
    period.end = end;
    return period;
}

QString FormatReportDateTime(const QDateTime &when)
{
    return FormatReportDateTime(ReportStamp(when));
}

// "05Mar2026 14:03" is 9 + 1 + 5 = 15 characters.
QString FormatReportDateTime(const ReportStamp &when)
{
    // The journal's stamp without its seconds.
    return FormatJournalDateTime(when.date(), when.time()).left(15);
}

QString DatabaseDateTime(const QDateTime &when)
{
    return when.toString(DatabaseDateTimeFormat);
}

namespace {

// The number of count digits at position; -1 when one of them is not a digit.
int digitsAt(const QString &text, int position, int count)
{
    // Does not check the length; the caller must make sure that position + count lies within the
    // text.
    int value = 0;
    for (int i = position; i < position + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

QDateTime ParseDatabaseDateTime(const QVariant &value)
{
    const ReportStamp stamp = ParseDatabaseStamp(value);
    return stamp.isValid() ? QDateTime(stamp.date(), stamp.time()) : QDateTime();
}

ReportStamp ParseDatabaseStamp(const QVariant &value)
{
    // Reports read hundreds of thousands of these: parsed by hand, as the
    // format parser of QDateTime is many times slower.
    const QString text = value.toString().trimmed();
    // 10 characters are a date alone, 19 a date and time. This check also makes the fixed
    // positions read below valid.
    if (text.size() != 10 && text.size() != 19)
        return {};
    if (text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return {};
    const int year = digitsAt(text, 0, 4);
    // A month or day of -1 makes the date invalid by itself, but QDate accepts -1 as a year, so
    // the year needs its own test.
    const QDate date(year, digitsAt(text, 5, 2), digitsAt(text, 8, 2));
    if (year < 0 || !date.isValid())
        return {};
    if (text.size() == 10)
        return { date, QTime(0, 0) };
    if (text.at(10) != QLatin1Char(' ') || text.at(13) != QLatin1Char(':') || text.at(16) != QLatin1Char(':'))
        return {};
    // A part that is not numeric arrives as -1, which QTime treats as invalid.
    const QTime time(digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2));
    if (!time.isValid())
        return {};
    return { date, time };
}
