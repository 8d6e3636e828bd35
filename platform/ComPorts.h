#pragma once

#include <QString>

// The kiosk names its serial ports COM1, COM2 ...; this maps such a number to
// the device file that stands for it on this machine. The map is kept with the
// per-object settings, application "Serial Ports", section "Devices", one value
// per port ("COM4" = "/dev/ttyUSB0"); a port without an entry is /dev/ttyS<n-1>.
// Simulators and tests point a COM port at their pseudo-terminal here.
class ComPorts
{
public:
    static inline const QString AppName = QStringLiteral("Serial Ports");
    static inline const QString Section = QStringLiteral("Devices");

    static QString deviceFor(int comNumber);
    static void setDevice(int comNumber, const QString &devicePath);
    static void forget(int comNumber);
};
