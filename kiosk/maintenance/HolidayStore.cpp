#include "kiosk/maintenance/HolidayStore.h"

#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/maintenance/MaintenanceStatements.h"

namespace {

void logStatement(const QString &sql, const QVariantList &params)
{
    QStringList values;
    for (const QVariant &value : params)
        values << value.toString();
    frmLogger::instance().Info(sql + QStringLiteral(" [") + values.join(QStringLiteral(", ")) + QLatin1Char(']'));
}

} // namespace

QStringList HolidayStore::holidaysOf(int year)
{
    const QString sql = QStringLiteral(
        "SELECT pHolidayDate FROM HOLIDAY WHERE pHolidayDate BETWEEN ? AND ? ORDER BY pHolidayDate");
    const QVariantList params { QDate(year, 1, 1), QDate(year, 12, 31) };
    logStatement(sql, params);
    Recordset rows = RunStatement(m_conn, sql, params);
    QStringList stored;
    for (; !rows.EOF_(); rows.MoveNext())
        stored << rows.field(0).toString();
    return stored;
}

bool HolidayStore::contains(const QDate &date)
{
    bool failed = false;
    const bool exists
        = gfbCheckRecordExist(m_conn, QStringLiteral("SELECT 1 FROM HOLIDAY WHERE pHolidayDate = ?"), { date }, &failed);
    if (failed)
        throw ZarnError(0, QStringLiteral("SQLite"), QStringLiteral("The holiday could not be looked up"));
    return exists;
}

void HolidayStore::add(const QDate &date)
{
    const QString insert = QStringLiteral("INSERT INTO HOLIDAY (pHolidayDate) VALUES (?)");
    RunStatement(m_conn, insert, { date });
    logStatement(insert, { date });
}

void HolidayStore::remove(const QString &stored)
{
    const QString remove = QStringLiteral("DELETE FROM HOLIDAY WHERE pHolidayDate = ?");
    RunStatement(m_conn, remove, { stored });
    logStatement(remove, { stored });
}
