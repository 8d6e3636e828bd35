/*
 * Checks that the two power functions reach the power control as separate requests, and that the
 * system's version text keeps a fixed layout.
 */
#include "kiosk/foundation/SystemControl.h"
#include "tests/support/FakePowerControl.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(SystemControlTest, PowerOffAndRestartAreToldApart)
{
    // Created before the calls so that it is there to record them.
    FakePowerControl power;
    PowerOffMachine();
    RebootMachine();
    EXPECT_EQ(power.calls, (QStringList { QStringLiteral("powerOff"), QStringLiteral("reboot") }));
}

TEST(SystemControlTest, VersionTextKeepsTheBlanksBeforeEachNumber)
{
    const QString text = GetWindowsVersion();
    // A text such as "X Vrs  10. 0 Build: 19045 " matches, with two blanks before the first number
    // and one before the second.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\S+ Vrs  \\d+\\. \\d+ Build: \\d+ ")).match(text).hasMatch())
        << text.toStdString();
}
