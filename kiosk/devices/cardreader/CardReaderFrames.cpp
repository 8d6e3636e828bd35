/*
 * Builds and checksums the card reader's frames and holds the ready-made commands. frame() runs
 * crc16 over the start byte, length and text it has just put together. The link calls crc16 again
 * to check each reply.
 */
#include "kiosk/devices/cardreader/CardReaderFrames.h"

// Works bit by bit, high bit first, from 0. The single byte 01 enters as 0100, reaches 8000 after
// seven shifts, and the eighth drops the top bit and XORs in 1021, giving 1021.
quint16 CardReaderFrames::crc16(const QByteArray &bytes)
{
    quint16 crc = 0;
    for (const char byte : bytes) {
        crc ^= quint16(quint8(byte)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

QByteArray CardReaderFrames::frame(const QByteArray &text)
{
    QByteArray bytes;
    bytes.append(Start);
    bytes.append(char((text.size() >> 8) & 0xFF));
    bytes.append(char(text.size() & 0xFF));
    bytes.append(text);
    // Taken before the CRC bytes are added: F2 00 03 43 31 30 gives C52A, which completes
    // StatusRequest.
    const quint16 crc = crc16(bytes);
    bytes.append(char(crc >> 8));
    bytes.append(char(crc & 0xFF));
    return bytes;
}

// Sent as they stand, so a changed text needs a new length and CRC.
const QByteArray CardReaderFrames::Initialize = QByteArray::fromHex("F200084330333332343130071F");
const QByteArray CardReaderFrames::StatusRequest = QByteArray::fromHex("F20003433130C52A");
const QByteArray CardReaderFrames::Enable = QByteArray::fromHex("F20004433A303112BE");
const QByteArray CardReaderFrames::Disable = QByteArray::fromHex("F20003433A3109F1");
const QByteArray CardReaderFrames::Eject = QByteArray::fromHex("F20003433330A348");
const QByteArray CardReaderFrames::Capture = QByteArray::fromHex("F20003433331B369");
const QByteArray CardReaderFrames::Retrieve = QByteArray::fromHex("F200034334303ADF");
const QByteArray CardReaderFrames::AllLedsOff = QByteArray::fromHex("F2000343353009EE");
const QByteArray CardReaderFrames::GreenLed = QByteArray::fromHex("F2000343353119CF");
const QByteArray CardReaderFrames::RedLed = QByteArray::fromHex("F2000343353229AC");
const QByteArray CardReaderFrames::ReadTracks = QByteArray::fromHex("F200034336350C18");
