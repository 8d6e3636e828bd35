/*
 * Hands out one borrowed clock pointer; an installed clock must outlive its use.
 */
#include "platform/Clock.h"

namespace {
SystemClock systemClock;
Clock *currentClock = &systemClock;
}

Clock &Clock::instance()
{
    return *currentClock;
}

void Clock::setInstance(Clock *clock)
{
    currentClock = clock ? clock : &systemClock;
}
