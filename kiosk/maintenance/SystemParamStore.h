#pragma once

#include "kiosk/foundation/Database.h"

#include <QString>

#include <optional>

// The switches of SYSTEM_PARAM that the system parameters window shows, as
// the table holds them. Reading and writing throw ZarnError when the
// database fails (see MaintenanceStatements.h).
class SystemParamStore
{
public:
    // The window's switches, by their columns.
    enum class Switch { HkiclEndorse, ReenterAmount, BankEndorse, ChequeImage, FrontCrossing, SplitDeposit };

    explicit SystemParamStore(Database &conn) : m_conn(conn) { }

    // Reads the table's row; false when it has none.
    bool load();
    // MACH_ID as stored.
    QString machineId() const;
    // A switch as stored; nullopt for Null. A value that is no switch throws.
    std::optional<bool> switchValue(Switch which) const;

    // The three switches the window offers, on the machine's row.
    void writeSwitches(const QString &machineId, bool reenterAmount, bool chequeImage, bool hkiclEndorse);

private:
    Database &m_conn;
    Recordset m_row;
};
