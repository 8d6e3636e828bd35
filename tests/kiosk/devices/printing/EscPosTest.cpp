/*
 * Pins the ESC/POS bytes built for status requests and raster images, and the decoding of the
 * status answers.
 */
#include "kiosk/devices/printing/EscPos.h"
#include "kiosk/devices/printing/PrinterEngine.h"

#include <gtest/gtest.h>

namespace {

TEST(EscPos, StatusRequestsAreRealTimeRequestsOneToFive)
{
    EXPECT_EQ(EscPos::statusRequests(), QByteArray::fromHex("100401 100402 100403 100404 100405"));
}

TEST(EscPos, StatusWordFromTheAnswerBytes)
{
    // One answer byte for each of the five requests, in order, with 0x12 as the quiet answer.
    // Position decides the meaning: 0x16 is an open cover in the second byte but a ticket in the
    // presenter in the fifth.
    const struct { const char *replies; quint32 word; } table[] = {
        { "1212121212", 0 },
        { "1212120C12", PrinterEngine::NearPaperEnd },
        { "1A32127212", PrinterEngine::Offline | PrinterEngine::PaperEnd },
        { "1216121212", PrinterEngine::CoverOpen },
        { "1212321212", PrinterEngine::UnrecoverableError },
        { "12121A1212", PrinterEngine::CutterError },
        { "1212121216", PrinterEngine::TicketInPresenter },
        { "1212120C16", PrinterEngine::NearPaperEnd | PrinterEngine::TicketInPresenter },
    };
    for (const auto &row : table)
        EXPECT_EQ(EscPos::statusWordFromReplies(QByteArray::fromHex(row.replies)), row.word) << row.replies;
}

TEST(EscPos, OnlyWellFormedStatusBytesAreAccepted)
{
    EXPECT_TRUE(EscPos::isStatusByte(0x12));
    EXPECT_TRUE(EscPos::isStatusByte(0x7E));
    // Each one breaks the fixed pattern of 0x12: 0x13 sets bit 0, 0x92 sets bit 7, 0x10 lacks bit
    // 1 and 0x02 lacks bit 4.
    for (quint8 bad : { 0x00, 0xFF, 0x13, 0x92, 0x10, 0x02, 0x41 })
        EXPECT_FALSE(EscPos::isStatusByte(bad)) << int(bad);
}

TEST(EscPos, RasterImageIsGsV0WithBlackDotsSet)
{
    QImage image(10, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(0, 0, 0));
    image.setPixel(9, 1, qRgb(0, 0, 0));
    // Ten dots need 2 bytes a row, and sizes are sent low byte first. Dot 0 is the top bit of the
    // first byte (80), dot 9 the second bit of the next (40).
    EXPECT_EQ(EscPos::rasterImage(image), QByteArray::fromHex("1D763000 0200 0200 8000 0040"));
}

TEST(EscPos, WideImagesAreScaledToThePrintHeadAndSentInBands)
{
    QImage image(1152, 600, QImage::Format_RGB32);
    image.fill(Qt::black);
    const QByteArray raster = EscPos::rasterImage(image);
    // 300 rows of 72 bytes in bands of 256 and 44 rows.
    EXPECT_EQ(raster.left(8), QByteArray::fromHex("1D763000 4800 0001"));
    EXPECT_EQ(raster.size(), 8 + 72 * 256 + 8 + 72 * 44);
    // The second band has its own header, with 44 rows as 2C00; the full band's 256 rows read
    // 0001.
    EXPECT_EQ(raster.mid(8 + 72 * 256, 8), QByteArray::fromHex("1D763000 4800 2C00"));
}

} // namespace
