#pragma once

#include "kiosk/foundation/Database.h"

#include <QString>

#include <optional>

// The kiosk's identity as SYSTEM_PARAM holds it, and its change: the machine
// id also keys the rows of TIME_CUTOFF, SYSTEM_TIMER, PROMO_SEQ and CHQBIN.
// Failures throw ZarnError (see MaintenanceStatements.h).
class TerminalIdentityStore
{
public:
    // The fields as stored.
    struct Identity
    {
        QString machineId;
        QString branchCode;
        QString programVersion;
        QString programDate;
    };

    explicit TerminalIdentityStore(Database &conn) : m_conn(conn) { }

    // nullopt when the table has no row.
    std::optional<Identity> read();
    // The id and the branch of SYSTEM_PARAM and the id of every row of the
    // other tables, all or none.
    void changeIdentity(const QString &machineId, const QString &branch);
    // The branch of the machine's row.
    void changeBranch(const QString &machineId, const QString &branch);

private:
    Database &m_conn;
};
