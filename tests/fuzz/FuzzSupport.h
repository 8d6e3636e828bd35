#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>

class FakeClock;
class TempSite;

// What every fuzz target needs before its first input: one offscreen Qt
// application whose warnings go nowhere, and, for the targets that use the
// program-wide settings or the database, one started site on a fake clock
// with a quiet program log. Both live until the process ends.
namespace FuzzSupport {

void initApplication();
TempSite &startedSite();
// The fake clock of the site; a target sets it back before each input.
FakeClock &clock();

inline QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

} // namespace FuzzSupport
