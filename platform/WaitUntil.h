#pragma once

#include <functional>

// Keeps the event loop running until the condition holds or the limit passes,
// so other events are handled meanwhile. Returns whether the condition held.
bool waitUntil(const std::function<bool()> &condition, int limitMs);

// Runs the event loop for the given time; the stand-in for a yielding sleep.
void waitFor(int ms);
