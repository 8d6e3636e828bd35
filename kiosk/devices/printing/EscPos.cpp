/*
 * Builds printer command bytes and decodes the answers to them, with free functions that keep no
 * state. The answers must be passed to statusWordFromReplies in the order statusRequests asks for
 * them, as each position has its own bit meanings.
 */
#include "kiosk/devices/printing/EscPos.h"

#include "kiosk/devices/printing/PrinterEngine.h"

namespace EscPos {

QByteArray statusRequests()
{
    QByteArray requests;
    for (int n = 1; n <= StatusRequestCount; ++n) {
        requests.append(DLE);
        requests.append(EOT);
        requests.append(char(n));
    }
    return requests;
}

bool isStatusByte(quint8 byte)
{
    // The mask keeps bits 7, 4, 1 and 0: 0x16 gives 0x12 and passes, 0x13 keeps bit 0 and fails.
    return (byte & 0x93) == 0x12;
}

quint32 statusWordFromReplies(const QByteArray &replies)
{
    // Index i holds the answer to request i + 1, and the caller must supply at least five bytes.
    const auto byteAt = [&](int i) { return quint8(replies.at(i)); };
    quint32 word = 0;
    if (byteAt(0) & 0x08)
        word |= PrinterEngine::Offline;
    if (byteAt(1) & 0x04)
        word |= PrinterEngine::CoverOpen;
    if (byteAt(1) & 0x20)
        word |= PrinterEngine::PaperEnd;
    if (byteAt(2) & 0x08)
        word |= PrinterEngine::CutterError;
    if (byteAt(2) & 0x20)
        word |= PrinterEngine::UnrecoverableError;
    if (byteAt(2) & 0x40)
        word |= PrinterEngine::RecoverableError;
    if (byteAt(3) & 0x0C)
        word |= PrinterEngine::NearPaperEnd;
    if (byteAt(3) & 0x60)
        word |= PrinterEngine::PaperEnd;
    if (byteAt(4) & 0x04)
        word |= PrinterEngine::TicketInPresenter;
    return word;
}

QByteArray rasterImage(const QImage &source)
{
    QImage image = source;
    if (image.width() > MaxRasterWidth)
        image = image.scaledToWidth(MaxRasterWidth, Qt::SmoothTransformation);
    // One byte per pixel lets the loop below index a scan line by x.
    image = image.convertToFormat(QImage::Format_Grayscale8);

    // Rounds up to whole bytes: a width of 570 dots needs 72 bytes.
    const int bytesPerRow = (image.width() + 7) / 8;
    QByteArray out;
    for (int top = 0; top < image.height(); top += RasterBandRows) {
        // An image of 600 rows goes out as bands of 256, 256 and 88.
        const int rows = qMin(RasterBandRows, image.height() - top);
        // The explicit length keeps the trailing zero byte, which would otherwise end the string.
        out.append("\x1D\x76\x30\x00", 4);
        // Both sizes go low byte first, so 256 rows are sent as 00 01.
        out.append(char(bytesPerRow & 0xFF));
        out.append(char(bytesPerRow >> 8));
        out.append(char(rows & 0xFF));
        out.append(char(rows >> 8));
        for (int y = top; y < top + rows; ++y) {
            const uchar *line = image.constScanLine(y);
            for (int byteIndex = 0; byteIndex < bytesPerRow; ++byteIndex) {
                quint8 bits = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    const int x = byteIndex * 8 + bit;
                    // Padding dots past the right edge stay white; grey values below 128 print
                    // black.
                    if (x < image.width() && line[x] < 128)
                        bits |= quint8(0x80 >> bit);
                }
                out.append(char(bits));
            }
        }
    }
    return out;
}

} // namespace EscPos
