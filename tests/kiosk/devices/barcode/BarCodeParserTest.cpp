/*
 * Feeds byte streams to BarCodeParser and compares the codes that come out, the bytes left in its
 * buffer and the runs it gave up. The parser gathers bytes until an LF completes a code, which the
 * caller then takes out before feeding on. The first two tests go through feedAll; the last also
 * passes a time before each byte, so that a pause can discard half a code. Table rows each get a
 * new parser, so nothing carries over between them.
 */
#include "kiosk/devices/barcode/BarCodeParser.h"

#include <QList>
#include <gtest/gtest.h>

namespace {
struct Fed
{
    QList<QByteArray> codes;
    int runsDropped = 0;
};

// Takes each code as soon as it is ready, before the next byte goes in. The parser belongs to the
// caller, who can look at what is left in it or feed it further; the result covers this call only.
Fed feedAll(BarCodeParser &parser, const QByteArray &bytes)
{
    Fed fed;
    for (const char byte : bytes) {
        switch (parser.feed(byte)) {
        case BarCodeParser::CodeReady:
            fed.codes << parser.takeCode();
            break;
        case BarCodeParser::RunTooLong:
            ++fed.runsDropped;
            break;
        case BarCodeParser::Pending:
            break;
        }
    }
    return fed;
}

// One byte over the limit, the shortest run that is dropped; the next constant is exactly at the
// limit and still a code.
const QByteArray tooLong(BarCodeParser::MaxCodeLength + 1, 'x');
const QByteArray longest(BarCodeParser::MaxCodeLength, '7');
} // namespace

TEST(BarCodeParserTest, BytesToCodes)
{
    // ACK, NAK and ENQ discard what was gathered: 12, ACK, 34, LF gives only 34. Inside an
    // over-long run they do not, and everything up to the LF is lost. The escapes are octal
    // because those stop after three digits, while a hex escape would swallow the digits that
    // follow. The row starting with a zero byte gives its length, as it would otherwise end there.
    const struct
    {
        const char *name;
        QByteArray bytes;
        QList<QByteArray> codes;
        QByteArray left;
        int runsDropped;
    } cases[] = {
        { "code with CR LF", "123\r\n", { "123" }, "", 0 },
        { "CR anywhere is ignored", "1\r2\r3\r\r\n", { "123" }, "", 0 },
        { "ACK mid-code", "12\00634\n", { "34" }, "", 0 },
        { "NAK mid-code", "12\02534\n", { "34" }, "", 0 },
        { "ENQ mid-code", "12\00534\n", { "34" }, "", 0 },
        { "control byte after the code", "12\n\x06", { "12" }, "", 0 },
        { "two codes", "A\nB\n", { "A", "B" }, "", 0 },
        { "a bare LF is an empty code", "\n", { "" }, "", 0 },
        { "a run without LF is kept", "AB", {}, "AB", 0 },
        { "other bytes are code characters", QByteArray("\x00\x16\x7F\xFF\n", 5),
            { QByteArray("\x00\x16\x7F\xFF", 4) }, "", 0 },
        { "the longest code", longest + "\n", { longest }, "", 0 },
        { "an over-long run is dropped up to its LF", tooLong + "more\r\nOK\r\n", { "OK" }, "", 1 },
        { "an ACK does not end an over-long run", tooLong + "\006OK\nA\n", { "A" }, "", 1 },
        { "nor does a NAK or an ENQ", tooLong + "\025O\005K\nA\n", { "A" }, "", 1 },
        { "each over-long run is reported once", tooLong + tooLong + "\n" + tooLong + "\n", {}, "",
            2 },
        { "an over-long run without LF keeps nothing", tooLong + "yy", {}, "", 1 },
    };
    for (const auto &c : cases) {
        BarCodeParser parser;
        const Fed fed = feedAll(parser, c.bytes);
        EXPECT_EQ(fed.codes, c.codes) << c.name;
        EXPECT_EQ(parser.buffer(), c.left) << c.name;
        EXPECT_EQ(fed.runsDropped, c.runsDropped) << c.name;
    }
}

// Two things must be reset, the buffer and the dropping state. Were the second to survive, the OK
// after the over-long run would be swallowed up to its LF.
TEST(BarCodeParserTest, ClearForgetsHalfACodeAndADroppedRun)
{
    BarCodeParser parser;
    feedAll(parser, "half");
    parser.clear();
    EXPECT_EQ(feedAll(parser, "OK\n").codes, QList<QByteArray>({ "OK" }));

    feedAll(parser, tooLong);
    EXPECT_TRUE(parser.droppingRun());
    parser.clear();
    EXPECT_FALSE(parser.droppingRun());
    EXPECT_EQ(feedAll(parser, "OK\n").codes, QList<QByteArray>({ "OK" }));
}

TEST(BarCodeParserTest, APartialCodeIsDroppedWhenTheLineWasQuiet)
{
    // A code's characters come back to back; what a quiet line leaves
    // without a line end is half a code, never the start of the next one.
    struct Burst
    {
        // One time for the whole burst, so only its first byte can find a gap.
        qint64 atMs;
        QByteArray bytes;
    };
    const struct
    {
        const char *name;
        QList<Burst> bursts;
        QList<QByteArray> codes;
        // The byte counts returned by dropIfQuiet, zeros left out. A pause of exactly QuietMs
        // drops nothing. An over-long run adds no count either, though the quiet does end it.
        QList<qsizetype> dropped;
    } cases[] = {
        { "half a code, then a scan", { { 0, "xy" }, { 1000, "4006381333931\r\n" } }, { "4006381333931" }, { 2 } },
        { "a code split by a short pause", { { 0, "40063" }, { BarCodeParser::QuietMs, "81333931\r\n" } },
            { "4006381333931" }, {} },
        { "half a code after a whole one", { { 0, "A\r\nxyz" }, { 700, "B\r\n" } }, { "A", "B" }, { 3 } },
        { "a quiet line after a whole code drops nothing", { { 0, "A\r\n" }, { 5000, "B\r\n" } }, { "A", "B" }, {} },
        { "an over-long run ends with the quiet", { { 0, tooLong }, { 1000, "OK\r\n" } }, { "OK" }, {} },
    };
    for (const auto &c : cases) {
        BarCodeParser parser;
        QList<QByteArray> codes;
        QList<qsizetype> dropped;
        for (const Burst &burst : c.bursts) {
            for (const char byte : burst.bytes) {
                // Must come before feed: otherwise the first byte of the new scan would join the
                // old half, and "xy" would end up in front of 4006381333931.
                if (const qsizetype count = parser.dropIfQuiet(burst.atMs))
                    dropped << count;
                if (parser.feed(byte) == BarCodeParser::CodeReady)
                    codes << parser.takeCode();
            }
        }
        EXPECT_EQ(codes, c.codes) << c.name;
        EXPECT_EQ(dropped, c.dropped) << c.name;
    }
}
