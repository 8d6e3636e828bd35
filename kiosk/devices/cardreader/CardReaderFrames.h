#pragma once

#include <QByteArray>

// The card reader's frame: start byte, text length (two bytes, high first),
// text, CRC-16/XMODEM over everything before it (two bytes, high first).
// The command frames are fixed byte strings with their CRC in place.
class CardReaderFrames
{
public:
    static constexpr char Start = char(0xF2);
    static constexpr char Ack = char(0x06);
    static constexpr char Nak = char(0x15);

    static quint16 crc16(const QByteArray &bytes);
    static QByteArray frame(const QByteArray &text);

    static const QByteArray Initialize;
    static const QByteArray StatusRequest;
    static const QByteArray Enable;
    static const QByteArray Disable;
    static const QByteArray Eject;
    static const QByteArray Capture;
    static const QByteArray Retrieve;
    static const QByteArray AllLedsOff;
    static const QByteArray GreenLed;
    static const QByteArray RedLed;
    static const QByteArray ReadTracks;
};
