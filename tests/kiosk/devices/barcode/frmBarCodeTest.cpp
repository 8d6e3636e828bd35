/*
 * Drives the bar code reader against a simulated scanner and checks the bytes it sends, the codes
 * it hands on and what it logs. A test calls init first, gives the simulator labels or raw bytes,
 * usually sends a trigger, and then waits, because input arrives through the event loop and not
 * within the call. The reader keeps unfinished input in its receive buffer until a line end
 * completes it, so several tests leave half a code there and check which events clear it: a second
 * init, a close or a quiet line.
 */
#include "tests/kiosk/devices/barcode/BarCodeFixture.h"

#include "platform/Clock.h"

using Command = BarCodeSim::Command;

namespace {
// Takes the list by value, so the caller's table stays unchanged. { "A", "B" } becomes { "A", "B",
// "END" }, and comparing whole lists makes a surplus, missing or misplaced code fail.
QStringList withEnd(QStringList codes)
{
    codes << QStringLiteral("END");
    return codes;
}
} // namespace

TEST_F(BarCodeFixture, InitOpensTheStoredPortAndLogsIt)
{
    ASSERT_TRUE(reader->init());
    EXPECT_TRUE(reader->portOpen());
    EXPECT_TRUE(logged('-', QStringLiteral("BarCode on COM5")));
    EXPECT_FALSE(log.contains(QStringLiteral("BarCode init error")));
    // The pseudo-terminal takes neither the parity nor the modem lines: the
    // reader warns and goes on.
    for (const QString &line : log.lines)
        EXPECT_FALSE(line.startsWith(QStringLiteral("E "))) << line.toStdString();
}

TEST_F(BarCodeFixture, TriggerCommandsAreTheirExactBytes)
{
    ASSERT_TRUE(reader->init());
    reader->TriggerOn();
    reader->TriggerOff();
    // The off command goes out last, so once it has arrived the on command ahead of it has too,
    // and the full record can be compared.
    ASSERT_TRUE(waitForCommands(Command::TriggerOff, 1));
    EXPECT_EQ(sim.receivedBytes().toHex(' '), QByteArray("16 54 0d 16 55 0d"));
    EXPECT_EQ(sim.receivedCommands(), QList<Command>({ Command::TriggerOn, Command::TriggerOff }));
}

TEST_F(BarCodeFixture, ScannedLabelsArriveAsOneCodeEach)
{
    const struct
    {
        const char *name;
        // Each element is a write of its own, so the places where a code is split belong to the
        // case. A control byte drops what was collected before it: "98", ACK, "76" gives 76. In
        // "8\0057" the octal escape ends after three digits, so the bytes are 8, ENQ and 7.
        QList<QByteArray> writes;
        QStringList codes;
    } cases[] = {
        { "whole", { "4006381333931\r\n" }, { "4006381333931" } },
        { "split writes", { "400", "6381", "333931\r", "\n" }, { "4006381333931" } },
        { "ACK in the middle", { "98", "\x06", "76\r\n" }, { "76" } },
        { "NAK in the middle", { "98\x15", "76\r\n" }, { "76" } },
        { "ENQ in the middle", { "9", "8\0057", "6\r\n" }, { "76" } },
        { "two codes in one write", { "A\r\nB\r\n" }, { "A", "B" } },
    };
    ASSERT_TRUE(reader->init());
    for (const auto &c : cases) {
        // One reader runs through all the cases, so codes from the last one must go before the
        // next comparison.
        codes.clear();
        sim.presentWrites(c.writes);
        reader->TriggerOn();
        ASSERT_TRUE(readToEnd()) << c.name;
        EXPECT_EQ(codes, withEnd(c.codes)) << c.name;
    }
}

TEST_F(BarCodeFixture, AnIgnoredTriggerReadsNothingAndTheNextOneReads)
{
    ASSERT_TRUE(reader->init());
    sim.ignoreTriggers(1);
    sim.presentCode("77");
    reader->TriggerOn();
    // Without this wait the label would still be there merely because the trigger had not yet
    // arrived. After it, the count of 1 shows that the ignored trigger used nothing up, and the
    // second trigger reads that same label.
    ASSERT_TRUE(waitForCommands(Command::TriggerOn, 1));
    EXPECT_EQ(sim.labelsWaiting(), 1);
    EXPECT_FALSE(sim.scanning());

    reader->TriggerOn();
    ASSERT_TRUE(readToEnd());
    EXPECT_EQ(codes, withEnd({ QStringLiteral("77") }));
}

TEST_F(BarCodeFixture, ASecondInitOnTheOpenPortStartsAfresh)
{
    ASSERT_TRUE(reader->init());
    sim.presentWrites({ "999" }); // no LF: the reader keeps it
    reader->TriggerOn();
    // The half code must be in the buffer before the second init, or there would be nothing for it
    // to clear.
    ASSERT_TRUE(waitUntil([&] { return reader->receiveBuffer() == "999"; }, Limit));

    ASSERT_TRUE(reader->init());
    EXPECT_TRUE(reader->portOpen());
    EXPECT_TRUE(reader->receiveBuffer().isEmpty());
    EXPECT_FALSE(log.contains(QStringLiteral("BarCode init error")));
    EXPECT_EQ(log.count(QStringLiteral(":BarCode on COM5")), 2);

    sim.presentCode("42");
    reader->TriggerOn();
    ASSERT_TRUE(readToEnd());
    // Had the old characters survived the second init, this code would read 99942.
    EXPECT_EQ(codes, withEnd({ QStringLiteral("42") }));
}

TEST_F(BarCodeFixture, DeviceCloseStopsTheTriggerAndForgetsHalfACode)
{
    ASSERT_TRUE(reader->init());
    // Sent without a trigger, so that the off command from the close is the only one in the
    // record.
    ASSERT_TRUE(sim.send("999"));
    ASSERT_TRUE(waitUntil([&] { return reader->receiveBuffer() == "999"; }, Limit));

    EXPECT_TRUE(reader->DeviceClose());
    EXPECT_FALSE(reader->portOpen());
    EXPECT_TRUE(reader->receiveBuffer().isEmpty());
    ASSERT_TRUE(waitForCommands(Command::TriggerOff, 1));
    EXPECT_EQ(sim.receivedCommands(), QList<Command>({ Command::TriggerOff }));

    // Closed already: nothing to send, nothing wrong.
    EXPECT_TRUE(reader->DeviceClose());
    reader->TriggerOn();
    EXPECT_EQ(sim.count(Command::TriggerOn), 0);
}

TEST_F(BarCodeFixture, AnOverLongRunIsDroppedWithOneWarning)
{
    ASSERT_TRUE(reader->init());
    // The run passes the limit several times over but may warn only once. Its line end closes the
    // dropped run, so the OK that follows is a code of its own. No trigger is needed for the
    // reader to take these bytes.
    ASSERT_TRUE(sim.send(QByteArray(3 * BarCodeParser::MaxCodeLength, 'x') + "\r\n"));
    ASSERT_TRUE(sim.send("OK\r\n"));
    ASSERT_TRUE(readToEnd());
    EXPECT_EQ(codes, withEnd({ QStringLiteral("OK") }));
    EXPECT_EQ(log.count(QStringLiteral("characters without a line end, dropped")), 1);
}

TEST_F(BarCodeFixture, HalfACodeLeftOnAQuietLineIsDroppedWithOneWarning)
{
    FakeClock clock(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    Clock::setInstance(&clock);
    ASSERT_TRUE(reader->init());
    ASSERT_TRUE(sim.send("xy"));
    ASSERT_TRUE(waitUntil([&] { return reader->receiveBuffer() == "xy"; }, Limit));
    // Moving the fake clock makes the two buffered characters stale without a real pause. They are
    // dropped when the next bytes come, and so do not end up in front of the new code.
    clock.advanceSecs(2);
    sim.presentCode("4006381333931");
    reader->TriggerOn();
    ASSERT_TRUE(readToEnd());
    EXPECT_EQ(codes, withEnd({ QStringLiteral("4006381333931") }));
    EXPECT_EQ(log.count(QStringLiteral("BarCode: a partial code of 2 characters, dropped after a quiet line")), 1);
    Clock::setInstance(nullptr);
}

TEST_F(BarCodeFixture, APortThatCannotBeOpenedFailsInit)
{
    ASSERT_TRUE(reader->init());
    // The port is already open here, so init has to look up COM5 again and not go on with the line
    // it holds.
    ComPorts::setDevice(5, settingsDir.filePath(QStringLiteral("no-such-port")));
    EXPECT_FALSE(reader->init());
    EXPECT_FALSE(reader->portOpen());
    EXPECT_TRUE(logged('E', QStringLiteral("BarCode init error")));
    reader->TriggerOn();
    EXPECT_TRUE(reader->DeviceClose());
}

TEST_F(BarCodeFixture, ALineThatGoesAwayIsLoggedAndThePortClosed)
{
    ASSERT_TRUE(reader->init());
    sim.close();
    ASSERT_TRUE(waitUntil([&] { return logged('E', QStringLiteral("Serial Line error")); }, Limit));
    EXPECT_FALSE(reader->portOpen());
    reader->TriggerOn();
    EXPECT_TRUE(reader->DeviceClose());

    // The line back: the next init reads again.
    ASSERT_TRUE(sim.open());
    // A reopened pseudo-terminal can get another device path, so COM5 is pointed at the new one
    // before init.
    ComPorts::setDevice(5, sim.devicePath());
    ASSERT_TRUE(reader->init());
    sim.presentCode("5");
    reader->TriggerOn();
    ASSERT_TRUE(readToEnd());
    EXPECT_EQ(codes, withEnd({ QStringLiteral("5") }));
}
