#pragma once

// What the advertisements need of the engine: the return to idle when an
// advertisement ends or the customer touches it.
class IdleReturn
{
public:
    virtual ~IdleReturn() = default;

    virtual void returnToIdle() = 0;
};
