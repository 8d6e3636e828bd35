/*
 * Builds the byte strings that print Chinese labels and status texts. Two tables give the glyph
 * codes, one by label key and one by English text, and the public methods wrap them in mode
 * commands. GetChiLabel switches the user characters on itself; GetChiStatus does not, and counts
 * on the label of key 8 having left them on.
 */
#include "kiosk/devices/printing/ChineseLabels.h"

#include <QHash>

namespace {

const QByteArray UserCharsOn("\x1B\xC1\x31", 3);
const QByteArray UserCharsOff("\x1B\xC1\x30", 3);
const QByteArray GlyphMode("\x1B\x21\x30", 3);
const QByteArray NormalMode("\x1B\x21\x01", 3);
const QByteArray EscZero("\x1B\x30", 2);

// Glyph codes of the user-defined characters, shared where the words share a
// Chinese character.
QByteArray labelGlyphs(int key)
{
    switch (key) {
    case 1: return QByteArray("\xBC\xBD"); // date
    case 2: return QByteArray("\xBE\xBF"); // time
    case 3: return QByteArray("\xC0\xC1\xC2\xC3"); // account information
    case 4: return QByteArray("\xC4\xC1\xC5\xC6"); // customer reference
    case 5: return QByteArray("\xC7\xC8\xC5\xC6\xC9\xCA"); // bank reference number
    case 6: return QByteArray("\xCB\xCC\xCD\xCE\xCF\xB5"); // cheques accepted
    case 7: return QByteArray("\xB6\xB7"); // total amount
    case 8: return QByteArray("\xD0\xD1\xD2\xD3"); // deposit status
    case 11:
    case 12: return QByteArray("\xD4"); // page
    default: return {};
    }
}

const QHash<QString, QByteArray> &statusGlyphs()
{
    // Built once, on the first call. The lookup is exact, case included, so a text reworded
    // elsewhere must be reworded here too.
    static const QHash<QString, QByteArray> glyphs {
        { QStringLiteral("Accepted"), QByteArray("\xD5\xD6") },
        { QStringLiteral("Cancelled"), QByteArray("\xD7\xD8") },
        { QStringLiteral("Card retained"), QByteArray("\xE0\xE1\xE2\xE3") },
        { QStringLiteral("Card expired"), QByteArray("\xE0\xDF\xE4\xE5\xBD\xE6\xE7") },
        { QStringLiteral("Annual card fee overdue"), QByteArray("\xE0\xE8\xE9\xEA\xEB\xBD\xEC") },
        { QStringLiteral("Account closed"), QByteArray("\xC0\xC1\xDF\xD7\xD8") },
        { QStringLiteral("Account cannot be operated"), QByteArray("\xC0\xC1\xED\xEE\xEF\xF0") },
        { QStringLiteral("Machine out of order"), QByteArray("\xF1\xF2\xF3\xF4\xF5") },
        { QStringLiteral("Your cheque(s) will be"), QByteArray("\xF6\xF7\xCD\xCE") },
        { QStringLiteral("processed on the next"), QByteArray("\xF8\xF9\xFA\xFB\xFC\xFE") },
        { QStringLiteral("business day"), QByteArray("\xFE\xBC") },
        { QStringLiteral("Others"), QByteArray("\x7F\xB8") },
    };
    return glyphs;
}

} // namespace

// With key 1 and pad 10 the result is 27 bytes: 3 + 3 for the opening commands, 2 glyphs, 3 for
// NormalMode, 2 for EscZero, 3 for UserCharsOff, the colon and 10 blanks.
QByteArray ChineseLabels::GetChiLabel(int key, int pad)
{
    const QByteArray glyphs = labelGlyphs(key);
    if (glyphs.isEmpty())
        return {};

    QByteArray label = UserCharsOn + GlyphMode + glyphs + NormalMode;
    // The page word takes no colon or pad. Key 11 switches the user characters off again, key 12
    // leaves them on.
    if (key == 11 || key == 12) {
        label += EscZero;
        if (key == 11)
            label += UserCharsOff;
        return label;
    }
    if (key == 1)
        label += EscZero;
    label += UserCharsOff;
    label += ':';
    label += QByteArray(qMax(pad, 0), ' ');
    // Status glyphs follow this label, so the user characters go on again after the colon and
    // blanks.
    if (key == 8)
        label += UserCharsOn;
    return label;
}

QByteArray ChineseLabels::GetChiStatus(const QString &status)
{
    const auto found = statusGlyphs().constFind(status);
    // An empty or unknown text yields no bytes, not even the mode commands, so a caller can append
    // reasons without testing each.
    if (found == statusGlyphs().constEnd())
        return {};
    return GlyphMode + found.value() + NormalMode;
}
