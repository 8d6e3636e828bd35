#pragma once

// The power cut of the end-to-end tests: when ZARN_KILL_POINT names a place
// of platform/KillPoint.h ("place", or "place@n" for its n-th pass), the
// kiosk is killed there at once (SIGKILL), as a power cut would end it:
// nothing after that point is written, flushed or closed.
namespace PowerCut {

// Listens to the kiosk's places when the environment names one.
void armFromEnvironment();

} // namespace PowerCut
