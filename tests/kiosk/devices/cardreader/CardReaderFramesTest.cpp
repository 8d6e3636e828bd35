/*
 * Holds the kiosk's checksum, frame builder and ready-made command frames, and the simulator's
 * counterparts, against the same expected values. Kiosk and simulator therefore cannot share a
 * framing mistake and still pass by agreeing with each other.
 */
#include "kiosk/devices/cardreader/CardReaderFrames.h"
#include "sim/cardreader/CardReaderSim.h"

#include <gtest/gtest.h>

TEST(CardReaderFramesTest, CrcIsXmodem)
{
    // The standard check value of CRC-16/XMODEM, which starts from zero. The same polynomial
    // started from FFFF would give 29B1.
    EXPECT_EQ(CardReaderFrames::crc16("123456789"), 0x31C3);
    EXPECT_EQ(CardReaderSim::crc16("123456789"), 0x31C3);
}

TEST(CardReaderFramesTest, EveryCommandFrameIsItsTextFramed)
{
    const struct
    {
        QByteArray text;
        const QByteArray &frame;
    } commands[] = {
        { "C0332410", CardReaderFrames::Initialize }, { "C10", CardReaderFrames::StatusRequest },
        { "C:01", CardReaderFrames::Enable },         { "C:1", CardReaderFrames::Disable },
        { "C30", CardReaderFrames::Eject },           { "C31", CardReaderFrames::Capture },
        { "C40", CardReaderFrames::Retrieve },        { "C50", CardReaderFrames::AllLedsOff },
        { "C51", CardReaderFrames::GreenLed },        { "C52", CardReaderFrames::RedLed },
        { "C65", CardReaderFrames::ReadTracks },
    };
    for (const auto &command : commands) {
        EXPECT_EQ(CardReaderFrames::frame(command.text).toHex(), command.frame.toHex()) << command.text.constData();
        EXPECT_EQ(CardReaderSim::frame(command.text), command.frame) << command.text.constData();
    }
}
