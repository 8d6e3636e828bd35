#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

// The lamps of the scanner's status display: one per named flag of the
// scanner's status word, which the scanner sends as "#" and eight
// hexadecimal digits, the most significant first.
namespace ScannerStatusLamps {

constexpr int LampCount = 25;

struct Lamp
{
    quint32 mask; // the bits that light it
    const char *caption;
};

// Lamp 1 first. DRUM_KO also lights for bit 15 and USER_SLOT_ENG for bit 27;
// bits 8, 9, 16, 20 and 24 light nothing.
const std::array<Lamp, LampCount> &lamps();

// The word read one character at a time from places 2 to 9 of the message: a
// character that is not a hexadecimal digit, or missing, counts as 0.
quint32 statusWord(const QString &message);

// The lamps the message lights, lamp 1 first.
std::array<bool, LampCount> litBy(const QString &message);

} // namespace ScannerStatusLamps
