#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>

class Database;

// The period every supervisor report covers: from the newest reconciliation
// to the moment the report was built.
struct ReportPeriod
{
    QDateTime cutOff; // CUTOFF_DT of the newest reconciliation
    QDateTime start;  // its CONCILE_TM
    QDateTime end;    // when the report was built

    // The bounds as the database holds dates, for condition(). Throws
    // ZarnError when one of them is not a valid moment: an unknown start
    // must never open a report to the whole history.
    QVariantList bounds() const;

    // "column > ? AND column <= ?": the period starts after its reconcile's
    // moment and takes in its end, so a deposit on the boundary second
    // belongs to one period only.
    static QString condition(const QString &column);

    // The period's deposits (h) joined with their events (e) on the
    // deposit's key, for a report that asks for the events of a few codes.
    // Over a long period those events are far fewer than the period's
    // deposits and are read first; over a short one the deposits are. The
    // same rows come out either way.
    QString depositEventsJoin() const;
    // The same for the period's deposits (h) and their cheques (d) whose code
    // line was not read whole.
    QString depositUnreadChequesJoin() const;
    // Whether the period is long enough for its reports to read the events
    // of their codes first.
    bool readsEventsFirst() const;
    static constexpr int EventsFirstAfterDays = 31;
};

// The newest RECONCILE_DT row by CONCILE_TM, of any machine id; 1 January
// 2000 00:00:00 for both times when the table is empty. Throws ZarnError
// when the table cannot be read or the newest row holds no valid date.
void GetLastReconcile(Database &conn, QDateTime &cutOffDt, QDateTime &concileTm);

// The period from the newest reconciliation to end.
ReportPeriod CurrentReportPeriod(Database &conn, const QDateTime &end);

// A date and time of a row in its parts, as the database holds it. Reports
// only show such values, so none of them needs the time zone looked up, as
// a QDateTime does for each of a whole history's rows.
class ReportStamp
{
public:
    ReportStamp() = default;
    ReportStamp(const QDate &date, const QTime &time) : m_date(date), m_time(time) { }
    ReportStamp(const QDateTime &when) : m_date(when.date()), m_time(when.time()) { }

    QDate date() const { return m_date; }
    QTime time() const { return m_time; }
    bool isValid() const { return m_date.isValid() && m_time.isValid(); }

private:
    QDate m_date;
    QTime m_time;
};

// "DDMMMYYYY HH:MM" with English month names, e.g. "05Mar2026 14:03".
QString FormatReportDateTime(const QDateTime &when);
QString FormatReportDateTime(const ReportStamp &when);
// "YYYY-MM-DD HH:MM:SS", the form of every date and time column.
QString DatabaseDateTime(const QDateTime &when);
// Reads a date and time column ("YYYY-MM-DD HH:MM:SS", or a date alone at
// midnight); an invalid value for anything else.
QDateTime ParseDatabaseDateTime(const QVariant &value);
ReportStamp ParseDatabaseStamp(const QVariant &value);
