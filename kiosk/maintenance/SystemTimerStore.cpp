/*
 * Reads a machine's two scanner time-outs and sets the seconds of a code, both with bound values
 * through RunStatement().
 */
#include "kiosk/maintenance/SystemTimerStore.h"

#include "kiosk/maintenance/MaintenanceStatements.h"

QList<QPair<QString, QString>> SystemTimerStore::scannerTimeouts(const QString &machineId)
{
    Recordset rows = RunStatement(m_conn,
                                  QStringLiteral("SELECT TIMER_SEC, TIMER_CODE FROM SYSTEM_TIMER WHERE MACH_ID = ? "
                                                 "AND TIMER_CODE IN ('100C', '100D') ORDER BY TIMER_CODE"),
                                  { machineId });
    QList<QPair<QString, QString>> timeouts;
    // The query gives the seconds first and the code second, while the pair wants the code first;
    // hence field(1) before field(0).
    for (; !rows.EOF_(); rows.MoveNext())
        timeouts.append({ rows.field(1).toString(), rows.field(0).toString() });
    return timeouts;
}

void SystemTimerStore::setSeconds(const QString &code, int seconds)
{
    RunStatement(m_conn, QStringLiteral("UPDATE SYSTEM_TIMER SET TIMER_SEC = ? WHERE TIMER_CODE = ?"),
                 { seconds, code });
}
