/*
 * Reads scanner time-outs and the crossing switch from the database at each call, and the current
 * transaction from one shared global.
 */
#include "kiosk/devices/scanner/ScannerTransactionData.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ProgramSettings.h"

ScannerTransaction gScannerTransaction;

int scannerTimerSeconds(const QString &code)
{
    if (!gSettings.DBConn)
        return 0;
    const Recordset rs = GetRst(*gSettings.DBConn,
                                QStringLiteral("SELECT TIMER_SEC FROM SYSTEM_TIMER WHERE TIMER_CODE = ?"), { code });
    // 0 stands alike for no connection, no row and a stored 0, so callers cannot tell these apart.
    return rs.hasRows() ? rs[0].toInt() : 0;
}

bool scannerFrontCrossing()
{
    if (!gSettings.DBConn)
        return false;
    const Recordset rs = GetRst(*gSettings.DBConn, QStringLiteral("SELECT FRONT_CROSSING FROM SYSTEM_PARAM"));
    return rs.hasRows() && rs[0].toInt() != 0;
}

int scannerTransNo()
{
    return gScannerTransaction.transNo;
}

QString scannerMachineId()
{
    return gScannerTransaction.machineId;
}
