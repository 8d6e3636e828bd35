#pragma once

#include <QString>

// Drive types of RemovableMedia that the loading windows ask for.
constexpr int RemovableDrive = 1;
constexpr int CdRomDrive = 4;

// The folder of the first drive of the type that is ready, in the order the
// drives are reported; empty when there is none.
QString FindReadyDrive(int driveType);
