/*
 * Reads and changes the rows of PROMO_SEQ. The changes are UPDATE statements, so the set of rows
 * stays as it is and only screen numbers and files vary. rows() and restore() work as a pair: the
 * rows taken before a change can be handed back to undo it.
 */
#include "kiosk/maintenance/PromoSequenceStore.h"

#include "kiosk/maintenance/MaintenanceStatements.h"

QList<PromoSequenceStore::Position> PromoSequenceStore::positions()
{
    // INDEX is an SQL keyword, so the column name has to stand in double quotes.
    Recordset rows = RunStatement(m_conn, QStringLiteral("SELECT MACH_ID, \"INDEX\", SCREEN_NO, PROMO_PATH FROM PROMO_SEQ "
                                                         "ORDER BY MACH_ID, \"INDEX\""));
    QList<Position> positions;
    // Field numbers follow the SELECT list: 1 is INDEX and 2 is SCREEN_NO.
    for (; !rows.EOF_(); rows.MoveNext())
        positions.append({ rows.field(1), rows.field(2).toString() });
    return positions;
}

void PromoSequenceStore::write(const QList<Entry> &entries)
{
    WriteTransaction transaction(m_conn);
    // Three entries write INDEX 1 to 3, and rows with a higher INDEX keep their content. A
    // statement that throws skips the commit, which undoes the earlier ones.
    for (qsizetype i = 0; i < entries.size(); ++i)
        RunStatement(m_conn, QStringLiteral("UPDATE PROMO_SEQ SET SCREEN_NO = ?, PROMO_PATH = ? WHERE \"INDEX\" = ?"),
                     { entries.at(i).screenNo, entries.at(i).file, int(i + 1) });
    transaction.commit();
}

void PromoSequenceStore::clear()
{
    // A single statement takes effect as a whole or not at all in SQLite, so no WriteTransaction
    // is needed.
    RunStatement(m_conn, QStringLiteral("UPDATE PROMO_SEQ SET SCREEN_NO = '00', PROMO_PATH = ''"));
}

QList<PromoSequenceStore::Row> PromoSequenceStore::rows()
{
    Recordset stored = RunStatement(
        m_conn, QStringLiteral("SELECT \"INDEX\", SCREEN_NO, PROMO_PATH FROM PROMO_SEQ"));
    QList<Row> rows;
    // The values stay QVariants, with no conversion to text, so that restore() can bind them again
    // as they were read.
    for (; !stored.EOF_(); stored.MoveNext())
        rows.append({ stored.field(0), stored.field(1), stored.field(2) });
    return rows;
}

QList<PromoSequenceStore::Row> PromoSequenceStore::playOrder()
{
    // Uses GetRst() because RunStatement() would throw on a failed read, and playing must go on
    // without one.
    Recordset stored = GetRst(m_conn,
        QStringLiteral(
            "SELECT \"INDEX\", SCREEN_NO, PROMO_PATH FROM PROMO_SEQ ORDER BY \"INDEX\""));
    QList<Row> rows;
    for (; !stored.EOF_(); stored.MoveNext())
        rows.append({ stored.field(0), stored.field(1), stored.field(2) });
    return rows;
}

void PromoSequenceStore::restore(const QList<Row> &rows)
{
    WriteTransaction transaction(m_conn);
    for (const Row &row : rows)
        RunStatement(m_conn,
            QStringLiteral(
                "UPDATE PROMO_SEQ SET SCREEN_NO = ?, PROMO_PATH = ? WHERE \"INDEX\" = ?"),
            { row.screenNo, row.file, row.index });
    transaction.commit();
}
