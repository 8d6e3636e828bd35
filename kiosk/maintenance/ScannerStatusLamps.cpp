/*
 * Turns a scanner status message into the set of lamps it lights. statusWord() packs the message's
 * hexadecimal digits into 32 bits, and litBy() tests each lamp's mask against that word. A lamp's
 * position in the table is also its index in the result, so reordering the table moves the lamps
 * for every caller.
 */
#include "kiosk/maintenance/ScannerStatusLamps.h"

#include "kiosk/devices/scanner/ScannerStatusWord.h"

namespace ScannerStatusLamps {

namespace {
// Second bits of two lamps: either bit of the pair lights the lamp, though its caption gives only
// the first.
constexpr quint32 DrumKoAlso = 0x00008000;
constexpr quint32 UserSlotEngAlso = 0x08000000;
constexpr int WordDigits = 8;

// The value of a hexadecimal digit of either case; 0 for any other character.
quint32 hexDigit(QChar c)
{
    const int value = QStringLiteral("0123456789ABCDEF").indexOf(c.toUpper());
    return value < 0 ? 0 : quint32(value);
}
} // namespace

const std::array<Lamp, LampCount> &lamps()
{
    using namespace ScannerStatusWord;
    // Built once, on the first call. A list shorter than LampCount would still compile, leaving
    // entries with mask 0 and a null caption at the end.
    static const std::array<Lamp, LampCount> table { {
        { WITHDRAWN_DOCS, "WITHDRAWN_DOCS  (0x00000001)" },
        { FEEDER_EMPTY, "FEEDER_EMPTY  (0x00000002)" },
        { MACHINE_UNAVAILABLE, "MACHINE_UNAVAILABLE  (0x00000004)" },
        { SYSTEMHALTED, "SYSTEMHALTED  (0x00000008)" },
        { HOSTLINE_BREAK, "HOSTLINE_BREAK  (0x00000010)" },
        { HOSTLINE_ERROR, "HOSTLINE_ERROR  (0x00000020)" },
        { HOST_ERROR, "HOST_ERROR  (0x00000040)" },
        { MACHINE_FAILURE, "MACHINE_FAILURE  (0x00000080)" },
        { LIFT_KO, "LIFT_KO  (0x00000400)" },
        { JAM_READ, "JAM_READ  (0x00000800)" },
        { MISSING_24V, "MISSING_24V  (0x00001000)" },
        { DSP_KO, "DSP_KO  (0x00002000)" },
        { DRUM_KO | DrumKoAlso, "DRUM_KO  (0x00004000)" },
        { JAM_PREEFED, "JAM_PREEFED  (0x00020000)" },
        { JAM_AT_INIT, "JAM_AT_INIT  (0x00040000)" },
        { JAM_PRINTING, "JAM_PRINTING  (0x00080000)" },
        { JAM_SORTING, "JAM_SORTING  (0x00200000)" },
        { DOCUMENT_EXPOSED, "DOCUMENT_EXPOSED  (0x00400000)" },
        { JAM_FEED, "JAM_FEED  (0x00800000)" },
        { BOX_FULL, "BOX_FULL  (0x02000000)" },
        { USER_SLOT_ENG | UserSlotEngAlso, "USER_SLOT_ENG  (0x04000000)" },
        { INTERNAL_ERROR, "INTERNAL_ERROR  (0x10000000)" },
        { END_OF_COUNT, "END_OF_COUNT  (0x20000000)" },
        { INITIALIZING, "INITIALIZING  (0x40000000)" },
        { JAMMED, "JAMMED  (0x80000000)" },
    } };
    return table;
}

quint32 statusWord(const QString &message)
{
    quint32 word = 0;
    // Place 0, the "#", is skipped without a check. Missing digits count as zeros on the right, so
    // those present keep their weight: "#0002" gives 0x00020000, which lights JAM_PREEFED.
    for (int place = 1; place <= WordDigits; ++place)
        word = (word << 4) | (place < message.size() ? hexDigit(message.at(place)) : 0);
    return word;
}

std::array<bool, LampCount> litBy(const QString &message)
{
    const quint32 word = statusWord(message);
    std::array<bool, LampCount> lit {};
    // One common bit is enough: "#00008000" lights DRUM_KO through its second bit alone.
    for (int i = 0; i < LampCount; ++i)
        lit[i] = (word & lamps()[i].mask) != 0;
    return lit;
}

} // namespace ScannerStatusLamps
