/*
 * Pins the exact text layout of the USB receipt: how long holder names wrap, how a second line is
 * padded, and which head lines are dropped when empty.
 */
#include "kiosk/devices/printing/UsbReceiptLayout.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(UsbReceiptLayoutTest, HolderNames)
{
    // The label fills 17 columns and wrapped lines are indented to match. A name of 23 characters
    // stays on one line, one of 24 breaks at a blank, and 26 letters without a blank stay whole.
    const std::pair<const char *, QStringList> cases[] = {
        { "", { "Account Name:    " } },
        { "ABCDEFGHIJ KLMNOPQRS TUV", { "Account Name:    ABCDEFGHIJ KLMNOPQRS", "                 TUV" } },
        { "ABCDEFGHIJ KLMNOPQRS TU", { "Account Name:    ABCDEFGHIJ KLMNOPQRS TU" } },
        { "ABCDEFGHIJ  KLMNOPQRS TUV", { "Account Name:    ", "                 KLMNOPQRS", "                 TUV" } },
        { "ABCDEFGHIJKLMNOPQRSTUVWXYZ", { "Account Name:    ABCDEFGHIJKLMNOPQRSTUVWXYZ" } },
    };
    for (const auto &[name, lines] : cases)
        EXPECT_EQ(UsbReceiptLayout::holderNameLines(QString::fromLatin1(name)), lines) << name;
}

TEST(UsbReceiptLayoutTest, SecondLineEndsInCharacter37)
{
    // Padding is 37 minus the length: 20 characters get 17 blanks, while 37 or more get none and
    // are not cut.
    const std::pair<int, int> cases[] = { { 20, 17 }, { 21, 16 }, { 37, 0 }, { 40, 0 } };
    for (const auto &[length, blanks] : cases) {
        const QString text(length, QLatin1Char('N'));
        EXPECT_EQ(UsbReceiptLayout::secondLine(text), QString(blanks, QLatin1Char(' ')) + text) << length;
    }
}

TEST(UsbReceiptLayoutTest, EmptyCountAndAmountAreLeftOut)
{
    UsbReceiptHead head;
    head.HeadTotCheq = QStringLiteral("0");
    // The empty first entry leaves no blank line; R2 follows directly, indented 17 columns to
    // stand under "Accepted".
    head.HeadTransStat = UsbReceiptLayout::statusBlock(QStringLiteral("Accepted"), { QString(), QStringLiteral("R2") });
    const QStringList lines = UsbReceiptLayout::headLines(head, QString(), QString());
    EXPECT_EQ(lines, (QStringList { QStringLiteral("Account Name:    "),
                                    QStringLiteral("Deposit Status:  Accepted\r\n                 R2\r\n") }));
}

} // namespace
