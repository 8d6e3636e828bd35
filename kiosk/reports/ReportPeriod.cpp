#include "kiosk/reports/ReportPeriod.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/TextFunctions.h"

namespace {
const QString DatabaseDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
}

QVariantList ReportPeriod::bounds() const
{
    return { DatabaseDateTime(start), DatabaseDateTime(end) };
}

void GetLastReconcile(Database &conn, QDateTime &cutOffDt, QDateTime &concileTm)
{
    const Recordset rs = GetRst(conn, QStringLiteral("SELECT CUTOFF_DT, CONCILE_TM FROM RECONCILE_DT "
                                                     "ORDER BY CONCILE_TM DESC LIMIT 1"));
    if (rs.isFailed())
        throw ZarnError(3001, QStringLiteral("GetLastReconcile"), rs.error());
    if (rs.isEmpty()) {
        cutOffDt = concileTm = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
        return;
    }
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
    // The journal's stamp without its seconds.
    return FormatJournalDateTime(when).left(15);
}

QString DatabaseDateTime(const QDateTime &when)
{
    return when.toString(DatabaseDateTimeFormat);
}

QDateTime ParseDatabaseDateTime(const QVariant &value)
{
    const QString text = value.toString().trimmed();
    QDateTime when = QDateTime::fromString(text, DatabaseDateTimeFormat);
    if (!when.isValid())
        when = QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return when;
}
