#pragma once

#include "kiosk/foundation/Database.h"
#include "kiosk/reports/ReportPeriod.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// What a report reads from the database, checked: a bad row or a failed
// query ends the report through its error path, never in a wrong figure.

// Runs the query; throws ZarnError (source reportName) when it fails. An
// empty result is not a failure.
Recordset ReportQuery(Database &conn, const QString &sql, const QVariantList &params, const QString &reportName);

// A whole number of a row; throws ZarnError 94 "Invalid use of Null" for a
// Null and 13 "Type mismatch" for a text that is no whole number.
qint64 ReportNumber(const QVariant &value, const QString &reportName);

// A date and time of a row; throws ZarnError 94 for a Null and 13 for a text
// that is no date and time.
ReportStamp ReportDateTime(const QVariant &value, const QString &reportName);

// The numbered deposits of the machine in the period (by timeColumn, TM or
// END_TM), checked before a report sums them in SQL: a sum reads a text as 0
// and a condition leaves a Null out, so a value that is no whole number would
// give a wrong figure. Throws ZarnError (source reportName) naming the column
// and the deposit: 94 "Invalid use of Null" for a Null, 13 "Type mismatch"
// for anything else.
void CheckDepositNumbers(Database &conn, const QString &machId, const ReportPeriod &period,
    const QStringList &columns, const QString &reportName,
    const QString &timeColumn = QStringLiteral("TM"));

// A deposit's number of cheques (TTL_CHQ) as a row holds it: a whole number
// of 0 or more. A deposit is never left out of a list, nor printed with a
// count below 0, for a bad one: throws ZarnError (source reportName) naming
// the column and the deposit (headId of dt), 94 "Invalid use of Null" for a
// Null and 13 "Type mismatch" for anything else.
qint64 ReportChequeCount(
    const QVariant &value, const QVariant &headId, const QVariant &dt, const QString &reportName);

// The business date a deposit's transaction number belongs to, the date of
// the reference its receipt and the journal printed: BUSS_DATE, or DT for a
// deposit kept without one. Throws ZarnError (source reportName) for a
// BUSS_DATE that is no date.
QDate ReportBusinessDate(
    const QVariant &bussDate, const ReportStamp &dt, const QString &reportName);

// The rows of a report's query read one at a time, so that a whole
// history's rows are never held at once. A failed query (at its start or
// part way) writes the error entry and throws ZarnError 3001 (source
// reportName) from next().
class ReportRows
{
public:
    ReportRows(Database &conn, const QString &sql, const QVariantList &params, const QString &reportName);
    bool next();
    QVariant value(int column) const { return m_rows.value(column); }
    QString text(int column) const { return m_rows.text(column); }
    bool isNull(int column) const { return m_rows.isNull(column); }
    qint64 number(int column) const { return ReportNumber(m_rows.value(column), m_reportName); }
    ReportStamp stamp(int column) const { return ReportDateTime(m_rows.value(column), m_reportName); }

private:
    RowCursor m_rows;
    QString m_sql;
    QString m_reportName;
};
