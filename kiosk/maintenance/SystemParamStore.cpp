/*
 * Reads and writes the switches of SYSTEM_PARAM. load() keeps the row in m_row, and machineId()
 * and switchValue() answer from it, so load() comes first. writeSwitches() goes straight to the
 * table and does not reload m_row.
 */
#include "kiosk/maintenance/SystemParamStore.h"

#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/maintenance/MaintenanceStatements.h"

namespace {

QString columnOf(SystemParamStore::Switch which)
{
    // There is no default case, so a compiler can warn about a new switch without a column; the
    // empty text below is for values outside the enum.
    switch (which) {
    case SystemParamStore::Switch::HkiclEndorse:
        return QStringLiteral("HKICL_ENDORSE");
    case SystemParamStore::Switch::ReenterAmount:
        return QStringLiteral("REENTER_AMT");
    case SystemParamStore::Switch::BankEndorse:
        return QStringLiteral("BANK_ENDORSE");
    case SystemParamStore::Switch::ChequeImage:
        return QStringLiteral("CHQ_IMAGE");
    case SystemParamStore::Switch::FrontCrossing:
        return QStringLiteral("FRONT_CROSSING");
    case SystemParamStore::Switch::SplitDeposit:
        return QStringLiteral("SPLIT_DEP");
    }
    return QString();
}

} // namespace

bool SystemParamStore::load()
{
    m_row = ReadSystemParamRow(m_conn);
    // A failed read throws, so false from here means an empty table and not a database error.
    if (m_row.isFailed())
        throw ZarnError(0, QStringLiteral("SQLite"), m_row.error());
    return m_row.hasRows();
}

QString SystemParamStore::machineId() const
{
    return m_row.field(QStringLiteral("MACH_ID")).toString();
}

std::optional<bool> SystemParamStore::switchValue(Switch which) const
{
    const QString column = columnOf(which);
    const QVariant value = m_row.field(column);
    // Null is sorted out before StoredSwitch(), because an empty result from that call means a
    // value that is no switch, and throws.
    if (value.isNull())
        return std::nullopt;
    const std::optional<bool> set = StoredSwitch(value);
    if (!set)
        throw ZarnError(13, QStringLiteral("ZarnKiosk"), QStringLiteral("Type mismatch: ") + column);
    return set;
}

void SystemParamStore::writeSwitches(const QString &machineId, bool reenterAmount, bool chequeImage,
                                     bool hkiclEndorse)
{
    // The values follow the order of the question marks, the machine id last. The columns of the
    // other three switches are left as they are.
    RunStatement(m_conn,
                 QStringLiteral("UPDATE SYSTEM_PARAM SET REENTER_AMT = ?, CHQ_IMAGE = ?, HKICL_ENDORSE = ? "
                                "WHERE MACH_ID = ?"),
                 { reenterAmount ? 1 : 0, chequeImage ? 1 : 0, hkiclEndorse ? 1 : 0, machineId });
}
