#pragma once

#include "kiosk/foundation/ProgramFlags.h"

#include <QString>

#include <array>
#include <functional>

// The scanner's pockets as the pocket bookkeeping last found them.
struct PocketState
{
    // The pocket the last cheque was sorted into, and its count.
    int CurrentBin = 0;
    int CurrentBinCount = 0;
    bool blnAllBinFull = false;
    bool blnRetBinFull = false;
};

// In-memory counters of the run.
struct CounterState
{
    QString seqPrefix; // the sorter group handed out with each sequence number; "00" offline
    qint32 rangeMin = 0;
    qint32 rangeMax = 0;
    qint32 nextSeq = 0;
    qint32 currSeq = 0;
    int seqReservedLeft = 0; // numbers of the stored reservation not yet handed out
    int atsn = 0; // positive online, zero or negative offline
};

// What the machine stands at during a run: its pockets, the device digits
// the card host hears in every request, the counters of the run, whether it
// works online and where it stands against the cut-off. One object owns
// them; each part has one writer (the pocket bookkeeping, the counters, the
// flags' writers), everything else reads them.
class KioskStatus
{
public:
    static KioskStatus &instance();

    PocketState pockets;
    // Digits 2 to 7 of the device status: pockets 1 to 4 full, a digit
    // always 0, the retract bin full. The first digit is the printer's.
    std::array<int, 6> pocketDigits {};
    CounterState counters;
    ProgramFlags flags;

    // The seven one-digit values sent in every host request: the state of
    // the receipt printer in use, read now, then the pockets' digits.
    std::array<int, 7> deviceStatus() const;

    // Where the state of the printer in use is read (0 ready, 1 paper end,
    // 2 near paper end, 3 not working), given by whoever puts the devices
    // together; without one the printer's digit is 0.
    void readPrinterStateFrom(std::function<int()> reader);

private:
    KioskStatus() = default;

    std::function<int()> m_printerState;
};
