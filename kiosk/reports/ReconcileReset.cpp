/*
 * Starts a new reconciliation period in one database transaction: it inserts the period row, then
 * clears the bins and resets strChqLstTrx, and commits last. A step that fails returns false
 * before the commit is reached.
 */
#include "kiosk/reports/ReconcileReset.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/PocketBookkeeping.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/reports/ReportPeriod.h"
#include "platform/KillPoint.h"

namespace ReconcileReset {

bool write(const QString &machId, const QDateTime &cutOffDt, const QDateTime &concileTm)
{
    Database &conn = gSettings.database();
    Database::Transaction reset(conn);
    if (!reset.isActive())
        return false;
    // GetLastReconcile() picks the newest row by CONCILE_TM, so once this is committed, concileTm
    // becomes the exclusive start of the next report period.
    if (!conn.execute(QStringLiteral("INSERT INTO RECONCILE_DT (MACH_ID, CUTOFF_DT, CONCILE_TM, CUTOFF) "
                                     "VALUES (?, ?, ?, 'N')"),
                      { machId, DatabaseDateTime(cutOffDt), DatabaseDateTime(concileTm) },
                      QStringLiteral("cmdBackup_Click")))
        return false;
    KillPoint("reconcile-period-written");
    // A failed statement leaves the transaction open with what went before
    // it: nothing is committed unless every part was written.
    if (!BinIsClear(QStringLiteral("0")) || !BinIsClear(QString())
        || !SetNVR(conn, QStringLiteral("strChqLstTrx"), QStringLiteral("0")))
        return false;
    return reset.commit();
}

} // namespace ReconcileReset
