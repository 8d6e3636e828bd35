#pragma once

#include "platform/Clock.h"
#include "platform/ClockSetter.h"

#include <QList>

// Records every clock setting and, when given a FakeClock, moves it, so the
// program sees the time it set; with accepting false it refuses every setting.
// Installs itself for its lifetime.
class FakeClockSetter : public ClockSetter
{
public:
    explicit FakeClockSetter(FakeClock *clock = nullptr) : m_clock(clock) { ClockSetter::setInstance(this); }
    ~FakeClockSetter() override { ClockSetter::setInstance(nullptr); }

    bool setDateTime(const QDateTime &localTime) override
    {
        settings << localTime;
        if (!accepting)
            return false;
        if (m_clock)
            m_clock->set(localTime);
        return true;
    }

    QList<QDateTime> settings;
    bool accepting = true;

private:
    FakeClock *m_clock;
};
