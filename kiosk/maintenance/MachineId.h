#pragma once

#include <QString>

// The machine id as the card host's messages and the image batch names carry
// it: four digits.
constexpr int MachineIdWidth = 4;
bool IsValidMachineId(const QString &id);

// Whether the text begins with "miv" and the machine id, letter case ignored,
// and goes on with neither a letter nor a digit: "miv0001.p12" and
// "MIV0001 Kiosk" name machine 0001, "miv00012.p12" does not. An empty id
// names no machine.
bool NamesMachine(const QString &text, const QString &machineId);
