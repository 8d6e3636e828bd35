#pragma once

// The timers a path of the kiosk waits on, at the values the fast kiosk runs
// with. They are the kiosk's behaviour (card reader polls, the host clients'
// and pump's ticks, one-second steps, a printer tick per queue entry), so a
// path cannot be faster than their sum; what it takes beyond the sum is work
// or a wait that is no timer's.
//
// A wait for a tick that was already running when the path came to it lasts
// anything up to the interval: it counts half (its expected phase). A wait
// for a timer the path started, or for the tick after the one the path acted
// on, counts whole.

#include <cstdio>
#include <vector>

struct TimerWait
{
    const char *what;
    int times;
    double ms;
};

namespace PathTimers {

constexpr double Phase = 0.5;

// /RUN to the welcome screen, both hosts up.
inline std::vector<TimerWait> startUp()
{
    return {
        { "card host pump's idle tick before the opening message (100 ms, running)", 1, 100 * Phase },
        { "card host client's tick before it sends (100 ms, running): opening message, parameter download", 2,
          100 * Phase },
        { "card host pump's tick after the opening message's reply (1 s)", 1, 1000 },
        { "image host client's tick, sorter group file (500 ms, running)", 1, 500 * Phase },
        { "image host client's tick, bank branch and transaction code files (500 ms)", 2, 500 },
        { "one-second step to the welcome screen", 1, 1000 },
    };
}

// A plain receipt's queue entries on the deposit-form printer: heads, the
// account, result, date, count and amount, reference and accepted lines
// with their feeds, an empty continuation slot, the cut and the reset.
constexpr int PlainReceiptEntries = 14;

// The card at the slot to the receipt drawn, for a deposit of one batch and
// a receipt of printerEntries queue entries.
inline std::vector<TimerWait> deposit(int printerEntries)
{
    return {
        { "card reader's poll that finds the card (500 ms, running)", 1, 500 * Phase },
        { "card reader's polls that read the tracks, find the card out and report it ejected (500 ms)", 3, 500 },
        { "image host client's tick, link test (500 ms, running)", 1, 500 * Phase },
        { "card host pump's tick, deposit request (1 s after its last reply, running)", 1, 1000 * Phase },
        { "card host client's tick before it sends the deposit request (100 ms, running)", 1, 100 * Phase },
        { "wait for more cheques after the batch (timer 100B, 1 s here)", 1, 1000 },
        { "one-second step to the print choice", 1, 1000 },
        { "printer's tick, first receipt entry (100 ms, running)", 1, 100 * Phase },
        { "printer's tick, each further receipt entry (100 ms)", printerEntries - 1, 100 },
        { "printer simulator's quiet time before it draws a page (50 ms)", 1, 50 },
    };
}

inline double sumMs(const std::vector<TimerWait> &waits)
{
    double sum = 0;
    for (const TimerWait &wait : waits)
        sum += wait.times * wait.ms;
    return sum;
}

// The waits to stderr, one a line.
inline void list(const char *path, const std::vector<TimerWait> &waits)
{
    std::fprintf(stderr, "timers on the path %s (%.0f ms):\n", path, sumMs(waits));
    for (const TimerWait &wait : waits)
        std::fprintf(stderr, "  %d x %.0f ms  %s\n", wait.times, wait.ms, wait.what);
}

} // namespace PathTimers
