#pragma once

#include <QByteArray>
#include <QString>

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

// The next part of an input made of parts, each preceded by its length (two
// bytes, high byte first; a length past the end takes the rest). The input
// moves on past it; empty when none is left.
QByteArray nextPart(const uint8_t *&data, size_t &size);

// What a target holds true of every input: when it does not, the input is
// a finding, told on standard error and kept by the fuzzer (abort).
void require(bool holds, const char *what);

// Writes the bytes into a new (or emptied) file; false when it cannot.
bool writeFile(const QString &path, const QByteArray &bytes);

} // namespace FuzzSupport
