/*
 * Turns logged retain events into cheque counts. One function folds a single event text into a
 * running sum, the other gets the scanner's count for a machine and period from one query.
 */
#include "kiosk/reports/RetainedCheques.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/reports/ReportFormats.h"
#include "kiosk/reports/ReportPeriod.h"
#include "kiosk/reports/ReportValues.h"

qint64 AddRetainedCheques(qint64 sum, const QString &eventText)
{
    // The sum is rounded on each call, so no fraction carries over to the next event.
    return RoundHalfAway(double(sum) + RetainedChequeNumber(eventText));
}

qint64 ScannerRetainedCheques(Database &conn, const QString &machId, const ReportPeriod &period,
                              const QString &reportName)
{
    QVariantList params { machId };
    params += period.bounds();
    // The codes are bound after the machine and the bounds, matching the order of the placeholders
    // in the SQL.
    const QString codes = BindList(ScannerRetainedCodes(), params);
    const Recordset rs = ReportQuery(conn,
                                     QStringLiteral("SELECT COUNT(*) FROM EVENT_LOG WHERE MACH_ID = ? AND ")
                                         + ReportPeriod::condition(QStringLiteral("LOG_TM"))
                                         + QStringLiteral(" AND EXCEP_CODE IN (") + codes + QLatin1Char(')'),
                                     params, reportName);
    return ReportNumber(rs.field(0), reportName);
}
