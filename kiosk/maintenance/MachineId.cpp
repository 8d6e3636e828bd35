/*
 * Tests strings against the form of a machine id, without any state.
 */
#include "kiosk/maintenance/MachineId.h"

#include "kiosk/foundation/TextFunctions.h"

bool IsValidMachineId(const QString &id)
{
    return id.size() == MachineIdWidth && IsAsciiDigits(id);
}

bool NamesMachine(const QString &text, const QString &machineId)
{
    if (machineId.isEmpty())
        return false;
    const QString name = QStringLiteral("miv") + machineId;
    if (!text.startsWith(name, Qt::CaseInsensitive))
        return false;
    if (text.size() == name.size())
        return true;
    // The length check above guarantees a character here; for "miv0001.p12" it is index 7, the
    // dot.
    return !text.at(name.size()).isLetterOrNumber();
}
