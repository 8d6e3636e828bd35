#pragma once

#include <QDateTime>

// Setting the machine's clock. Production goes to systemd's timedated; tests
// install a fake so that the machine's clock is never really changed.
class ClockSetter
{
public:
    virtual ~ClockSetter() = default;
    // Sets the local date and time; false when the clock was not set.
    virtual bool setDateTime(const QDateTime &localTime) = 0;

    static ClockSetter &instance();
    // Installs a clock setter for the whole program; nullptr restores timedated.
    static void setInstance(ClockSetter *setter);
};

class TimedatedClockSetter : public ClockSetter
{
public:
    bool setDateTime(const QDateTime &localTime) override;
};
