/*
 * Turns failures that the database layer reports by return value into ZarnError exceptions, so
 * callers can run statements in sequence without testing each one.
 */
#include "kiosk/maintenance/MaintenanceStatements.h"

#include "kiosk/foundation/ErrorEntry.h"

Recordset RunStatement(Database &conn, const QString &sql, const QVariantList &params)
{
    Recordset result = conn.query(sql, params);
    if (result.isFailed())
        throw ZarnError(0, QStringLiteral("SQLite"), result.error());
    return result;
}

WriteTransaction::WriteTransaction(Database &conn)
    : m_transaction(conn)
{
    // The member has already tried to begin by now. Throwing from the constructor means that a
    // WriteTransaction a caller holds has begun.
    if (!m_transaction.isActive())
        throw ZarnError(
            0, QStringLiteral("SQLite"), QStringLiteral("The database cannot begin a transaction"));
}

void WriteTransaction::commit()
{
    if (!m_transaction.commit())
        throw ZarnError(
            0, QStringLiteral("SQLite"), QStringLiteral("The changes could not be committed"));
}
