#pragma once

// A place where the end-to-end tests cut the power. When the environment
// variable ZARN_KILL_POINT names the place ("place", or "place@n" for its
// n-th pass), the program is killed there at once (SIGKILL), as a power cut
// would end it: nothing after that point is written, flushed or closed.
// Without the variable it does nothing.
void KillPoint(const char *place);
