#pragma once

#include <QString>

// Powering the machine off or restarting it. Production goes to logind;
// tests install a fake so that nothing is ever really powered off.
class PowerControl
{
public:
    virtual ~PowerControl() = default;
    // Both are forced: running programs are not asked and not waited for.
    virtual bool powerOff() = 0;
    virtual bool reboot() = 0;

    static PowerControl &instance();
    // Installs a power control for the whole program; nullptr restores logind.
    static void setInstance(PowerControl *control);
};

class LogindPowerControl : public PowerControl
{
public:
    bool powerOff() override;
    bool reboot() override;

private:
    bool call(const QString &method);
};
