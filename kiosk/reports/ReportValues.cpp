#include "kiosk/reports/ReportValues.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/reports/ReportPeriod.h"

Recordset ReportQuery(Database &conn, const QString &sql, const QVariantList &params, const QString &reportName)
{
    Recordset rs = GetRst(conn, sql, params);
    if (rs.isFailed())
        throw ZarnError(3001, reportName, rs.error());
    return rs;
}

namespace {

[[noreturn]] void badValue(const QVariant &value, const QString &reportName, const char *expected)
{
    if (value.isNull())
        throw ZarnError(94, reportName, QStringLiteral("Invalid use of Null"));
    throw ZarnError(13, reportName,
                    QStringLiteral("Type mismatch: \"") + value.toString() + QStringLiteral("\" is not ")
                        + QLatin1String(expected));
}

} // namespace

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

ReportRows::ReportRows(Database &conn, const QString &sql, const QVariantList &params, const QString &reportName)
    : m_rows(conn.cursor(sql, params)), m_sql(sql), m_reportName(reportName)
{
}

bool ReportRows::next()
{
    if (m_rows.next())
        return true;
    if (m_rows.isFailed()) {
        logErrorEntry({ 0, QStringLiteral("SQLite"), m_rows.error() }, QStringLiteral("GetRst"),
                      QStringLiteral("Error SQL ") + m_sql);
        throw ZarnError(3001, m_reportName, m_rows.error());
    }
    return false;
}
