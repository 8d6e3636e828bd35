/*
 * Looks in the database for one deposit of the period with a fault code that calls for a
 * reconciliation. The placeholders are positional, so the parameters are gathered in the order of
 * the SQL text: machine, period bounds, fault codes.
 */
#include "kiosk/supervisor/ReconcileFaultStore.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/reports/ReportFormats.h"
#include "kiosk/reports/ReportPeriod.h"

#include <QVariantList>

std::optional<bool> ReconcileFaultStore::faultRecorded(
    const QString &machId, const ReportPeriod &period)
{
    QVariantList params { machId };
    params += period.bounds();
    // Has to run before the query call, since it completes params as well as giving the text for
    // the IN list.
    const QString faults = BindList(ReconcileFaultCodes(), params);
    bool failed = false;
    const bool found = gfbCheckRecordExist(m_conn,
        QStringLiteral("SELECT 1 FROM TRANS_HEAD h JOIN EVENT_LOG e ON e.MACH_ID = h.MACH_ID "
                       "AND e.HEAD_ID = h.HEAD_ID AND e.DT = h.DT "
                       "WHERE h.MACH_ID = ? AND ")
            + ReportPeriod::condition(QStringLiteral("h.TM"))
            + QStringLiteral(" AND h.TRANS_NO > 0 AND e.EXCEP_CODE IN (") + faults
            + QStringLiteral(") LIMIT 1"),
        params, &failed);
    // Tested before the result, because a failed query must not pass for "no fault found".
    if (failed)
        return std::nullopt;
    return found;
}
