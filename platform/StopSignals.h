#pragma once

#include <functional>

// A stop signal (SIGTERM, SIGINT) is handed to the event loop through a
// socket pair; the loop then calls end once, so that the program ends as its
// own stop request does: its lock let go and the next start finds a clean
// end. Call once, after the application object exists.
void endOnStopSignals(const std::function<void()> &end);
