#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>

class Database;
class Recordset;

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
QDateTime ReportDateTime(const QVariant &value, const QString &reportName);
