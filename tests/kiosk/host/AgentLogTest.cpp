/*
 * Checks the agent log's line format, its move from one numbered part file to the next, and the
 * masking of card host texts. The log tests write with WriteAgentLog and read the files back from
 * gSettings.LogPath, under names made of the fake clock's day and the part number. That part
 * number outlives a single call, so HostSite sets it to 0 before each log test; the masking test
 * needs no site.
 */
#include "HostSite.h"

#include "kiosk/host/TeskLogMask.h"

#include <QFile>

namespace {

class AgentLogTest : public HostSite
{
protected:
    // A file that cannot be opened reads as empty text, so a missing part fails the comparison.
    QString read(const QString &name) const
    {
        QFile file(gSettings.LogPath + name);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    void fill(const QString &name, qint64 size) const
    {
        QFile file(gSettings.LogPath + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(size));
    }
};

TEST_F(AgentLogTest, OneLinePerCallInTheDaysPart)
{
    EXPECT_TRUE(WriteAgentLog(QStringLiteral("first")));
    EXPECT_TRUE(WriteAgentLog(QStringLiteral("second")));
    EXPECT_EQ(read(QStringLiteral("MivAgent05032026_0.Log")),
              QStringLiteral("05/03/2026 14:03:09 - first\r\n05/03/2026 14:03:09 - second\r\n"));
}

TEST_F(AgentLogTest, AFullPartTakesOneMoreLineThenTheNextPartOpens)
{
    // At exactly 1048576 bytes (1024 x 1024) the part is not yet over the limit. The first line
    // takes it above, the second is still written there but moves the number to 1, and the third
    // opens part 1.
    fill(QStringLiteral("MivAgent05032026_0.Log"), 1048576);
    WriteAgentLog(QStringLiteral("still part 0"));
    EXPECT_EQ(AgentLogPart(), 0);
    WriteAgentLog(QStringLiteral("finds it full, still part 0"));
    EXPECT_EQ(AgentLogPart(), 1);
    WriteAgentLog(QStringLiteral("part 1"));
    EXPECT_TRUE(read(QStringLiteral("MivAgent05032026_0.Log")).endsWith(QStringLiteral("finds it full, still part 0\r\n")));
    EXPECT_TRUE(read(QStringLiteral("MivAgent05032026_1.Log")).endsWith(QStringLiteral(" - part 1\r\n")));

    // Part 100 is the last: its next part is 0 again. One byte over the limit makes a single write
    // enough to move on.
    SetAgentLogPart(100);
    fill(QStringLiteral("MivAgent05032026_100.Log"), 1048577);
    WriteAgentLog(QStringLiteral("last line of part 100"));
    EXPECT_EQ(AgentLogPart(), 0);
    EXPECT_TRUE(read(QStringLiteral("MivAgent05032026_100.Log")).endsWith(QStringLiteral("part 100\r\n")));
}

TEST(TeskLogMask, AccountFieldsKeepOnlyTheDigitsOfAMaskedCardNumber)
{
    // A credit card deposit of card 4921 87|35 7146|0987: the first account
    // holds its digits from the 5th, the second "00" and those from the 7th,
    // the card range its first 6; a reply's account shifts them again.
    const QString request = QStringLiteral("ACQD") + QStringLiteral("0001100001000002000") + QStringLiteral("0001")
        + QStringLiteral("0000") + QStringLiteral("00000000") + QStringLiteral("024") + QStringLiteral("3")
        + QStringLiteral("873571460987") + QStringLiteral("3") + QStringLiteral("492187")
        + QStringLiteral("003571460987") + QStringLiteral("0102812C0070000123450") + QString(20, QLatin1Char(' '))
        + QStringLiteral("003   000000") + QStringLiteral("05ABC12          ");
    // The cuts below rest on this layout: 4 + 19 + 4 + 4 + 8 + 3 + 1 = 43 characters precede the
    // first account, the card range starts at 43 + 12 + 1 = 56 and the second account at 62.
    ASSERT_EQ(request.size(), 144);
    const QString masked = MaskTeskText(request);
    EXPECT_EQ(masked.size(), 144);
    EXPECT_EQ(masked.mid(43, 12), QStringLiteral("********0987"));
    EXPECT_EQ(masked.mid(62, 12), QStringLiteral("********0987"));
    EXPECT_EQ(masked.mid(56, 6), QStringLiteral("492187"));
    // Only the five characters ABC12 become stars; the padding stays blank and the field keeps its
    // width.
    EXPECT_EQ(masked.mid(129, 15), QStringLiteral("*****          "));
    EXPECT_EQ(masked.left(43), request.left(43));

    EXPECT_EQ(MaskTeskText(QStringLiteral("AAEX0001100001000002000024") + QStringLiteral("3873571460987")
                           + QStringLiteral("3492187") + QStringLiteral("003571460987 "))
                  .mid(27, 12),
              QStringLiteral("********0987"));

    // A text without account fields comes back unchanged, while the 16 digits in the next one are
    // starred whole, with no last four kept.
    EXPECT_EQ(MaskTeskText(QStringLiteral("ACLT0001100001000002000")), QStringLiteral("ACLT0001100001000002000"));
    EXPECT_EQ(MaskTeskText(QStringLiteral("00012603051403CQD0000") + QStringLiteral("0000000035714609") + QStringLiteral("0")),
              QStringLiteral("00012603051403CQD0000") + QStringLiteral("****************") + QStringLiteral("0"));
}

} // namespace
