#pragma once

#include "platform/PowerControl.h"

#include <QStringList>

// Remembers what it was asked to do instead of doing it.
class FakePowerControl : public PowerControl
{
public:
    FakePowerControl() { PowerControl::setInstance(this); }
    ~FakePowerControl() override { PowerControl::setInstance(nullptr); }

    bool powerOff() override
    {
        calls << QStringLiteral("powerOff");
        return accepts;
    }
    bool reboot() override
    {
        calls << QStringLiteral("reboot");
        return accepts;
    }

    QStringList calls;
    // False: the system refuses, as logind does without the right to.
    bool accepts = true;
};
