#pragma once

#include "kiosk/foundation/KioskStatus.h"

#include <QString>

// The cheque scanner's four sorting pockets (1 to 4) and the retract bin (0),
// counted in table CHQBIN. A pocket whose state cannot be read counts as full.
// The machine's pocket state (KioskStatus::pockets and the pockets' digits of
// the device status) is written only by the functions of this file;
// everything else reads it.

// The pocket state as the bookkeeping last found it.
const PocketState &pocketState();

// No pocket can take the cheque: it goes back to the customer.
constexpr int NoPocket = 0;

// The pocket for a cheque drawn on the given bank: own-bank cheques pocket 1,
// then 4; other banks' cheques pockets 2, 3, then 4; never a pocket marked
// full (NoPocket when none is left, or when the pockets cannot be read).
int SortBinArrangement(const QString &bankCode);
// Whether the pocket is marked full; true when that cannot be read.
bool isBinFull(int binNo);
// Checks pockets 1 to 4 against the limit and chooses the current pocket.
void GetBinStatus();
// Chooses a new current pocket among those not yet marked full.
void RefreshBinInfo();
// The retract bin's count; whether it is full.
bool RetractBinInfo(int &count);
void MarkBinFull(int binNo);
// Empties one pocket, or with an empty text all four (never the retract bin).
// False when it could not (the error entry is written).
bool BinIsClear(const QString &binNo = QString());
void UpdateBin(int binNo, int count);
void AddToRetractBin(int count);
void AddToCurrentBin();
// The scanner sorts the cheques into this pocket from now on.
void SetCurrentBin(int binNo);
