/*
 * Pins the printer commands that ChineseLabels builds for receipt labels and status texts. Some
 * results are compared byte for byte, the others by length, ending and contained commands. Labels
 * are chosen by a number and take a count of blanks, while statuses are chosen by their English
 * text. The last test gathers the glyph codes of both kinds to check their range and which ones
 * are shared.
 */
#include "kiosk/devices/printing/ChineseLabels.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {


// On and Off switch the user-defined characters that hold the glyphs.
const QByteArray On = QByteArray::fromHex("1BC131");
const QByteArray Off = QByteArray::fromHex("1BC130");
const QByteArray EscZero = QByteArray::fromHex("1B30");

TEST(ChineseLabels, FullBytesOfTheTellingLabels)
{
    // The blanks in the hex text only group the bytes, since fromHex skips them. Key 1 adds up to
    // 3 + 3 + 2 + 3 + 2 + 3 + 1 = 17 bytes.
    EXPECT_EQ(ChineseLabels::GetChiLabel(1, 0), QByteArray::fromHex("1BC131 1B2130 BCBD 1B2101 1B30 1BC130 3A"));
    EXPECT_EQ(ChineseLabels::GetChiLabel(8, 0), QByteArray::fromHex("1BC131 1B2130 D0D1D2D3 1B2101 1BC130 3A 1BC131"));
    EXPECT_EQ(ChineseLabels::GetChiLabel(11, 0), QByteArray::fromHex("1BC131 1B2130 D4 1B2101 1B30 1BC130"));
    // The same as key 11 but without the closing switch-off, hence 12 bytes instead of 15.
    EXPECT_EQ(ChineseLabels::GetChiLabel(12, 0), QByteArray::fromHex("1BC131 1B2130 D4 1B2101 1B30"));
    EXPECT_EQ(ChineseLabels::GetChiStatus(QStringLiteral("Accepted")), QByteArray::fromHex("1B2130 D5D6 1B2101"));
    EXPECT_EQ(ChineseLabels::GetChiStatus(QStringLiteral("Account closed")), QByteArray::fromHex("1B2130 C0C1DFD7D8 1B2101"));
}

TEST(ChineseLabels, LabelLengthsWithAndWithoutPad)
{
    // Lengths without pad. Keys 2 to 7 have 13 bytes around their glyphs, so 15 means two glyphs
    // and 19 means six.
    const struct { int key; int length; } table[] = {
        { 1, 17 }, { 2, 15 }, { 3, 17 }, { 4, 17 }, { 5, 19 }, { 6, 19 }, { 7, 15 }, { 8, 20 },
    };
    for (const auto &row : table) {
        for (int pad : { 0, 2, 6, 10 }) {
            const QByteArray label = ChineseLabels::GetChiLabel(row.key, pad);
            EXPECT_EQ(label.size(), row.length + pad) << "key " << row.key << " pad " << pad;
            // Key 8 switches the characters on again after its blanks, ready for a status; those 3
            // bytes come off before the ending is checked.
            const QByteArray tail = row.key == 8 ? label.chopped(3) : label;
            EXPECT_TRUE(tail.endsWith(':' + QByteArray(pad, ' '))) << "key " << row.key;
            EXPECT_EQ(label.contains(EscZero), row.key == 1) << "key " << row.key;
        }
    }
    EXPECT_EQ(ChineseLabels::GetChiLabel(1, 10).size(), 27);
    EXPECT_TRUE(ChineseLabels::GetChiLabel(1, 10).endsWith(QByteArray(10, ' ')));
    EXPECT_EQ(ChineseLabels::GetChiLabel(8, 6), QByteArray::fromHex("1BC131 1B2130 D0D1D2D3 1B2101 1BC130 3A") + QByteArray(6, ' ') + On);
    // Key 11 has no colon and ignores the pad, as does key 12 below.
    EXPECT_EQ(ChineseLabels::GetChiLabel(11, 7), ChineseLabels::GetChiLabel(11, 0));
    EXPECT_EQ(ChineseLabels::GetChiLabel(11, 0).size(), 15);
    EXPECT_EQ(ChineseLabels::GetChiLabel(12, 3).size(), 12);
    // Keys 2 to 8 go from the normal print mode straight to the switch-off.
    for (int key = 2; key <= 8; ++key)
        EXPECT_TRUE(ChineseLabels::GetChiLabel(key, 0).contains(QByteArray::fromHex("1B2101") + Off)) << key;
}

TEST(ChineseLabels, UnknownKeysAndTextsGiveNothing)
{
    // 9 and 10 are gaps between the known keys, and the others lie outside 1 to 12.
    for (int key : { 9, 10, 0, 13, -1, -12 })
        EXPECT_TRUE(ChineseLabels::GetChiLabel(key, 2).isEmpty()) << key;
    // Texts must match exactly: a different case or a trailing blank gives an empty result, not a
    // near match.
    for (const char *text : { "accepted", "Accepted ", "", "ACCOUNT CLOSED" })
        EXPECT_TRUE(ChineseLabels::GetChiStatus(QString::fromLatin1(text)).isEmpty()) << text;
}

TEST(ChineseLabels, StatusLengthsAndSharedGlyphs)
{
    const struct { const char *text; int length; } table[] = {
        { "Accepted", 8 }, { "Cancelled", 8 }, { "Card retained", 10 }, { "Card expired", 13 },
        { "Annual card fee overdue", 13 }, { "Account closed", 11 }, { "Account cannot be operated", 12 },
        { "Machine out of order", 11 }, { "Your cheque(s) will be", 10 }, { "processed on the next", 12 },
        { "business day", 8 }, { "Others", 8 },
    };
    QSet<quint8> codes;
    // Drops the 3-byte print mode commands at both ends: "Accepted" has 8 bytes, so 2 glyphs
    // remain.
    const auto glyphsOf = [](const QByteArray &command) { return command.mid(3, command.size() - 6); };
    for (const auto &row : table) {
        const QByteArray status = ChineseLabels::GetChiStatus(QString::fromLatin1(row.text));
        EXPECT_EQ(status.size(), row.length) << row.text;
        // A status does not switch the characters itself, so it depends on the label before it,
        // key 8, having left them on.
        EXPECT_FALSE(status.contains(On) || status.contains(Off)) << row.text;
        for (char code : glyphsOf(status))
            codes.insert(quint8(code));
    }
    for (int key : { 1, 2, 3, 4, 5, 6, 7, 8, 11 }) {
        const QByteArray label = ChineseLabels::GetChiLabel(key, 0);
        // Skips the switch-on and the print mode command, 3 bytes each.
        const qsizetype start = 6;
        const qsizetype end = label.indexOf(QByteArray::fromHex("1B2101"));
        for (char code : label.mid(start, end - start))
            codes.insert(quint8(code));
    }
    // Counts distinct codes, so a glyph used by several texts counts once. Key 12 is left out
    // above because its only glyph is that of key 11.
    EXPECT_EQ(codes.size(), 65);
    for (quint8 code : codes)
        EXPECT_TRUE(code == 0x7F || (code >= 0xB5 && code <= 0xFE)) << int(code);

    const auto glyphs = [&](const char *text) { return glyphsOf(ChineseLabels::GetChiStatus(QString::fromLatin1(text))); };
    const QByteArray key3 = ChineseLabels::GetChiLabel(3, 0).mid(6, 4);
    EXPECT_TRUE(glyphs("Account closed").startsWith(key3.left(2)));
    // "Account closed" is C0 C1 DF D7 D8: it opens with the first two glyphs of key 3 and closes
    // with those of "Cancelled".
    EXPECT_TRUE(glyphs("Account closed").endsWith(glyphs("Cancelled")));
    EXPECT_EQ(glyphs("Card retained").at(0), glyphs("Card expired").at(0));
    EXPECT_EQ(glyphs("Card retained").at(0), glyphs("Annual card fee overdue").at(0));
}

} // namespace
