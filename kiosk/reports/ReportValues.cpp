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

void CheckDepositNumbers(Database &conn, const QString &machId, const ReportPeriod &period,
                         const QStringList &columns, const QString &reportName)
{
    // The columns are the report's own names, never outside text.
    QStringList notWhole;
    for (const QString &column : columns)
        notWhole << QStringLiteral("typeof(") + column + QStringLiteral(") <> 'integer'");
    const Recordset bad = ReportQuery(conn,
                                      QStringLiteral("SELECT HEAD_ID, DT, ") + columns.join(QStringLiteral(", "))
                                          + QStringLiteral(" FROM TRANS_HEAD WHERE MACH_ID = ? AND ")
                                          + ReportPeriod::condition(QStringLiteral("TM"))
                                          + QStringLiteral(" AND TRANS_NO > 0 AND (")
                                          + notWhole.join(QStringLiteral(" OR ")) + QStringLiteral(") ORDER BY TM LIMIT 1"),
                                      QVariantList { machId } + period.bounds(), reportName);
    if (!bad)
        return;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QVariant value = bad.field(int(2 + i));
        if (value.typeId() == QMetaType::LongLong)
            continue;
        const QString deposit = QStringLiteral(" of deposit ") + bad.field(0).toString() + QStringLiteral(" of ")
            + bad.field(1).toString();
        if (value.isNull())
            throw ZarnError(94, reportName, QStringLiteral("Invalid use of Null: ") + columns.at(i) + deposit);
        throw ZarnError(13, reportName,
                        QStringLiteral("Type mismatch: ") + columns.at(i) + QStringLiteral(" \"") + value.toString()
                            + QLatin1Char('"') + deposit + QStringLiteral(" is not a whole number"));
    }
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
