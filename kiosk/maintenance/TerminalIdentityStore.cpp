/*
 * Reads the kiosk's identity from SYSTEM_PARAM and changes its machine id and branch. A new id
 * must reach all the tables that carry it, so that change runs in a transaction, while a new
 * branch takes a single statement.
 */
#include "kiosk/maintenance/TerminalIdentityStore.h"

#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/maintenance/MaintenanceStatements.h"

namespace {

// The tables whose rows carry the machine id besides SYSTEM_PARAM.
const char *const MachineRowTables[] = { "TIME_CUTOFF", "SYSTEM_TIMER", "PROMO_SEQ", "CHQBIN" };

} // namespace

std::optional<TerminalIdentityStore::Identity> TerminalIdentityStore::read()
{
    const Recordset row = ReadSystemParamRow(m_conn);
    // Tested before the empty case, so that nullopt means a table without a row and not a failed
    // read.
    if (row.isFailed())
        throw ZarnError(0, QStringLiteral("SQLite"), row.error());
    if (!row)
        return std::nullopt;
    return Identity { row.field(QStringLiteral("MACH_ID")).toString(), row.field(QStringLiteral("BRANCH_CODE")).toString(),
                      row.field(QStringLiteral("PROGRAM_VER")).toString(),
                      row.field(QStringLiteral("PROGRAM_DATE")).toString() };
}

void TerminalIdentityStore::changeIdentity(const QString &machineId, const QString &branch)
{
    WriteTransaction transaction(m_conn);
    // No WHERE here or below: the rows take the new id whatever id they carried before.
    RunStatement(m_conn, QStringLiteral("UPDATE SYSTEM_PARAM SET BRANCH_CODE = ?, MACH_ID = ?"), { branch, machineId });
    // A table name cannot be bound as a value, so it is put into the text, from the fixed list
    // above; the id is bound.
    for (const char *table : MachineRowTables)
        RunStatement(m_conn, QStringLiteral("UPDATE %1 SET MACH_ID = ?").arg(QLatin1String(table)), { machineId });
    transaction.commit();
}

void TerminalIdentityStore::changeBranch(const QString &machineId, const QString &branch)
{
    RunStatement(m_conn, QStringLiteral("UPDATE SYSTEM_PARAM SET BRANCH_CODE = ? WHERE MACH_ID = ?"),
                 { branch, machineId });
}
