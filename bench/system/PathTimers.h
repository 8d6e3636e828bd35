#pragma once

// The timers a path of the kiosk waits on, at the values the fast kiosk runs
// with. They are the kiosk's behaviour (card reader polls, the host clients'
// and pump's ticks, one-second steps, a printer tick per queue entry), so a
// path cannot be faster than their sum; what it takes beyond the sum is work
// or a wait that is no timer's.
//
// A wait for a tick that was already running when the path came to it lasts
// anything up to the interval: it counts half (its expected phase), and at
// most whole. The running timers all start at start-up, so their phases
// against each other barely move from run to run: a path may meet several
// of them late every time. A wait for a timer the path started, or for the
// tick after the one the path acted on, counts whole.

#include <cstdio>
#include <vector>

struct TimerWait
{
    const char *what;
    int times;
    double intervalMs;
    bool running = false;
};

namespace PathTimers {

constexpr double Phase = 0.5;
constexpr bool Running = true;

// /RUN to the welcome screen, both hosts up.
inline std::vector<TimerWait> startUp()
{
    return {
        { "card host pump's idle tick before the opening message", 1, 100, Running },
        { "card host client's tick before it sends: opening message, parameter download", 2,
          100, Running },
        { "card host pump's tick after the opening message's reply", 1, 1000 },
        { "image host client's tick, sorter group file", 1, 500, Running },
        { "image host client's tick, bank branch and transaction code files", 2, 500 },
        { "one-second step to the welcome screen", 1, 1000 },
    };
}

// A plain receipt's queue entries on the deposit-form printer: heads, the
// account, result, date, count and amount, reference and accepted lines
// with their feeds, an empty continuation slot, the cut and the reset.
constexpr int PlainReceiptEntries = 14;

// The queue entries of a receipt with 30 cheque pictures, as the printer
// queues them: eight pages, each opened by the 13 entries of the head, the
// pictures with the feeds between them, each page's cut and the last cut.
constexpr int ThirtyPictureReceiptEntries = 157;

// A stretch of a path between two moments the bench sees, with the timers
// waited on in it.
struct Segment
{
    const char *what;
    std::vector<TimerWait> waits;
};

// The card at the slot to the receipt drawn, for a deposit of one batch and
// a receipt of printerEntries queue entries, in the stretches the bench
// times by the screens the customer sees.
inline std::vector<Segment> depositSegments(int printerEntries)
{
    return {
        { "card to the cheque slot screen",
          {
              { "card reader's poll that finds the card", 1, 500, Running },
              { "card reader's polls that read the tracks, find the card out and report it ejected", 3,
                500 },
          } },
        { "authorisation, to the first cheque",
          {
              { "image host client's tick, link test", 1, 500, Running },
              { "card host pump's tick, deposit request (1 s after its last reply)", 1, 1000, Running },
              { "card host client's tick before it sends the deposit request", 1, 100, Running },
          } },
        { "scanning, first cheque to last (the scanner's time and the kiosk's work)", {} },
        { "last cheque to the print choice",
          {
              { "wait for more cheques after the batch (timer 100B, 1 s here)", 1, 1000 },
              { "one-second step to the print choice", 1, 1000 },
          } },
        { "print choice to the receipt drawn",
          {
              { "printer's tick, first receipt entry", 1, 100, Running },
              { "printer's tick, each further receipt entry", printerEntries - 1, 100 },
              { "printer simulator's quiet time before it draws a page", 1, 50 },
          } },
    };
}

// The same timers in one list.
inline std::vector<TimerWait> deposit(int printerEntries)
{
    std::vector<TimerWait> waits;
    for (const Segment &segment : depositSegments(printerEntries))
        waits.insert(waits.end(), segment.waits.begin(), segment.waits.end());
    return waits;
}

// The expected sum: running timers at half their interval.
inline double sumMs(const std::vector<TimerWait> &waits)
{
    double sum = 0;
    for (const TimerWait &wait : waits)
        sum += wait.times * wait.intervalMs * (wait.running ? Phase : 1.0);
    return sum;
}

// The longest the timers can make the path: running timers met just after
// their tick.
inline double longestMs(const std::vector<TimerWait> &waits)
{
    double sum = 0;
    for (const TimerWait &wait : waits)
        sum += wait.times * wait.intervalMs;
    return sum;
}

// The waits to stderr, one a line.
inline void list(const char *path, const std::vector<TimerWait> &waits)
{
    std::fprintf(stderr, "timers on the path %s (%.0f ms, at most %.0f ms):\n", path, sumMs(waits),
                 longestMs(waits));
    for (const TimerWait &wait : waits)
        std::fprintf(stderr, "  %d x %.0f ms%s  %s\n", wait.times, wait.intervalMs, wait.running ? " running" : "",
                     wait.what);
}

} // namespace PathTimers
