#include "kiosk/maintenance/PromoSequenceStore.h"

#include "kiosk/maintenance/MaintenanceStatements.h"

QList<PromoSequenceStore::Position> PromoSequenceStore::positions()
{
    Recordset rows = RunStatement(m_conn, QStringLiteral("SELECT MACH_ID, \"INDEX\", SCREEN_NO, PROMO_PATH FROM PROMO_SEQ "
                                                         "ORDER BY MACH_ID, \"INDEX\""));
    QList<Position> positions;
    for (; !rows.EOF_(); rows.MoveNext())
        positions.append({ rows.field(1), rows.field(2).toString() });
    return positions;
}

void PromoSequenceStore::write(const QList<Entry> &entries)
{
    WriteTransaction transaction(m_conn);
    for (qsizetype i = 0; i < entries.size(); ++i)
        RunStatement(m_conn, QStringLiteral("UPDATE PROMO_SEQ SET SCREEN_NO = ?, PROMO_PATH = ? WHERE \"INDEX\" = ?"),
                     { entries.at(i).screenNo, entries.at(i).file, int(i + 1) });
    transaction.commit();
}

void PromoSequenceStore::clear()
{
    RunStatement(m_conn, QStringLiteral("UPDATE PROMO_SEQ SET SCREEN_NO = '00', PROMO_PATH = ''"));
}
