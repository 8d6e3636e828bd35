/*
 * Passes each named place to the one listener, if set, before returning.
 */
#include "platform/KillPoint.h"

namespace {
KillPointListener listener = nullptr;
} // namespace

void KillPoint(const char *place)
{
    if (listener)
        listener(place);
}

void setKillPointListener(KillPointListener newListener)
{
    listener = newListener;
}
