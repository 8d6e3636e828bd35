/*
 * Reads database values for the reports and refuses those that can't be used, so that bad data
 * stops a report instead of changing its figures. Single values go through the Report...
 * functions, deposit columns can be checked in bulk beforehand by CheckDepositNumbers(), and
 * ReportRows steps through large results. Failures are thrown as ZarnError under the report's
 * name: 3001 for a failed query, 94 for NULL and 13 for a value of the wrong kind.
 */
#include "kiosk/reports/ReportValues.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/reports/ReportPeriod.h"

// A returned recordset may be empty but has not failed, so callers need to handle just the case of
// no rows.
Recordset ReportQuery(Database &conn, const QString &sql, const QVariantList &params, const QString &reportName)
{
    Recordset rs = GetRst(conn, sql, params);
    if (rs.isFailed())
        throw ZarnError(3001, reportName, rs.error());
    return rs;
}

namespace {

// Never returns, which lets callers go on without a return value after calling it.
[[noreturn]] void badValue(const QVariant &value, const QString &reportName, const char *expected)
{
    if (value.isNull())
        throw ZarnError(94, reportName, QStringLiteral("Invalid use of Null"));
    throw ZarnError(13, reportName,
                    QStringLiteral("Type mismatch: \"") + value.toString() + QStringLiteral("\" is not ")
                        + QLatin1String(expected));
}

// A deposit's column that holds no value the report can use, named with the
// deposit it belongs to.
[[noreturn]] void badDepositValue(const QString &column, const QVariant &value,
    const QVariant &headId, const QVariant &dt, const QString &reportName, const char *expected)
{
    const QString deposit = QStringLiteral(" of deposit ") + headId.toString()
        + QStringLiteral(" of ") + dt.toString();
    if (value.isNull())
        throw ZarnError(94, reportName, QStringLiteral("Invalid use of Null: ") + column + deposit);
    throw ZarnError(13, reportName,
        QStringLiteral("Type mismatch: ") + column + QStringLiteral(" \"") + value.toString()
            + QLatin1Char('"') + deposit + QStringLiteral(" is not ") + QLatin1String(expected));
}

} // namespace

// Integers pass straight through; other values must be a whole number as text once trimmed. " 12 "
// gives 12, while "12a", "3.5" and an empty text throw.
qint64 ReportNumber(const QVariant &value, const QString &reportName)
{
    if (value.isNull())
        badValue(value, reportName, "a number");
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return value.toLongLong();
    bool ok = false;
    const qint64 number = value.toString().trimmed().toLongLong(&ok);
    if (!ok)
        badValue(value, reportName, "a whole number");
    return number;
}

ReportStamp ReportDateTime(const QVariant &value, const QString &reportName)
{
    const ReportStamp when = ParseDatabaseStamp(value);
    if (!when.isValid())
        badValue(value, reportName, "a date and time");
    return when;
}

void CheckDepositNumbers(Database &conn, const QString &machId, const ReportPeriod &period,
    const QStringList &columns, const QString &reportName, const QString &timeColumn)
{
    // The columns are the report's own names, never outside text.
    QStringList notWhole;
    // typeof() yields 'null' for NULL, so a missing value is caught together with text and
    // fractions.
    for (const QString &column : columns)
        notWhole << QStringLiteral("typeof(") + column + QStringLiteral(") <> 'integer'");
    // Deposits are not filtered by cheque count here: a NULL TTL_CHQ would fail a "> 0" test and
    // drop out unnoticed. One row is enough, since the first bad deposit by TM already stops the
    // report.
    const Recordset bad = ReportQuery(conn,
        QStringLiteral("SELECT HEAD_ID, DT, ") + columns.join(QStringLiteral(", "))
            + QStringLiteral(" FROM TRANS_HEAD WHERE MACH_ID = ? AND ")
            + ReportPeriod::condition(timeColumn) + QStringLiteral(" AND TRANS_NO > 0 AND (")
            + notWhole.join(QStringLiteral(" OR ")) + QStringLiteral(") ORDER BY TM LIMIT 1"),
        QVariantList { machId } + period.bounds(), reportName);
    if (!bad)
        return;
    // HEAD_ID and DT take fields 0 and 1, so column i is field 2 + i: with TTL_CHQ and TTL_AMT,
    // the amount is field 3. The first column that is not an integer is the one named in the
    // error.
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QVariant value = bad.field(int(2 + i));
        if (value.typeId() != QMetaType::LongLong)
            badDepositValue(
                columns.at(i), value, bad.field(0), bad.field(1), reportName, "a whole number");
    }
}

qint64 ReportChequeCount(
    const QVariant &value, const QVariant &headId, const QVariant &dt, const QString &reportName)
{
    bool ok = false;
    qint64 count = -1;
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
        ok = true;
        count = value.toLongLong();
    } else if (!value.isNull()) {
        count = value.toString().trimmed().toLongLong(&ok);
    }
    // A negative count is refused too: -2 converts without error but still ends in the type
    // mismatch below.
    if (ok && count >= 0)
        return count;
    badDepositValue(
        QStringLiteral("TTL_CHQ"), value, headId, dt, reportName, "a number of cheques");
}

// A NULL or blank business date falls back to the deposit's own date. Any other text has to parse,
// or ReportDateTime() throws.
QDate ReportBusinessDate(const QVariant &bussDate, const ReportStamp &dt, const QString &reportName)
{
    if (bussDate.isNull() || bussDate.toString().trimmed().isEmpty())
        return dt.date();
    return ReportDateTime(bussDate, reportName).date();
}

ReportRows::ReportRows(Database &conn, const QString &sql, const QVariantList &params, const QString &reportName)
    : m_rows(conn.cursor(sql, params)), m_sql(sql), m_reportName(reportName)
{
}

bool ReportRows::next()
{
    if (m_rows.next())
        return true;
    // A cursor can stop because the rows ended or because reading failed. Throwing on failure
    // means false stands for the end alone, so a loop over next() can't take a partial result for
    // a complete one.
    if (m_rows.isFailed()) {
        logErrorEntry({ 0, QStringLiteral("SQLite"), m_rows.error() }, QStringLiteral("GetRst"),
                      QStringLiteral("Error SQL ") + m_sql);
        throw ZarnError(3001, m_reportName, m_rows.error());
    }
    return false;
}
