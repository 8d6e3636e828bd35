/*
 * Connects a QSerialPort to the slave end of a PseudoTerminal and passes bytes between them in
 * both directions. The fixture opens the terminal first, because the port needs its slave path.
 * Arrivals are awaited with waitUntil, which keeps events running, and gathered piece by piece
 * since they may come in several parts.
 */
#include "sim/serial/PseudoTerminal.h"

#include "platform/WaitUntil.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
class PseudoTerminalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.open()) << pty.errorString().toStdString();
        port.setPortName(pty.slavePath());
        ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
    }

    // Returns whatever has come when the time is up, so a shortfall shows in the caller's
    // comparison.
    QByteArray readPort(int count)
    {
        QByteArray got;
        waitUntil([&] {
            got += port.readAll();
            return got.size() >= count;
        }, 2000);
        return got;
    }

    PseudoTerminal pty;
    QSerialPort port;
};
} // namespace

TEST_F(PseudoTerminalTest, CarriesEveryByteValueBothWays)
{
    QByteArray all;
    // All 256 values, among them control bytes that a terminal not in raw mode would change or act
    // on.
    for (int i = 0; i < 256; ++i)
        all.append(char(i));

    port.write(all);
    port.flush();
    QByteArray atMaster;
    ASSERT_TRUE(waitUntil([&] {
        atMaster += pty.readAll();
        return atMaster.size() >= all.size();
    }, 2000));
    EXPECT_EQ(atMaster, all);

    ASSERT_TRUE(pty.write(all));
    EXPECT_EQ(readPort(all.size()), all);
}

TEST_F(PseudoTerminalTest, SignalsWhenBytesArrive)
{
    int notices = 0;
    QObject::connect(&pty, &PseudoTerminal::readyRead, [&] { ++notices; });
    // The length is given because the second byte is zero and would otherwise end the string.
    port.write("\xF2\x00", 2);
    port.flush();
    EXPECT_TRUE(waitUntil([&] { return notices > 0; }, 2000));
}

TEST_F(PseudoTerminalTest, SurvivesThePortBeingClosedAndReopened)
{
    port.close();
    // Writing must succeed even while nobody has the slave end open.
    ASSERT_TRUE(pty.write("lost?"));
    ASSERT_TRUE(port.open(QIODevice::ReadWrite));
    port.write("again");
    port.flush();
    QByteArray atMaster;
    ASSERT_TRUE(waitUntil([&] {
        atMaster += pty.readAll();
        return atMaster.endsWith("again");
    }, 2000));
    ASSERT_TRUE(pty.write("back"));
    QByteArray atPort;
    EXPECT_TRUE(waitUntil([&] {
        atPort += port.readAll();
        // Only the end is compared, so it does not matter whether "lost?" arrives first.
        return atPort.endsWith("back");
    }, 2000));
}

TEST_F(PseudoTerminalTest, LinkNamesTheSlaveAndGoesWithTheTerminal)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("COM4"));
    ASSERT_TRUE(pty.createLink(link));
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), pty.slavePath());
    pty.close();
    EXPECT_FALSE(QFileInfo::exists(link));
}
