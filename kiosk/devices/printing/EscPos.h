#pragma once

#include <QByteArray>
#include <QImage>

// The ESC/POS-style commands the engine itself sends: real-time status
// requests and raster images.
namespace EscPos {

// DLE EOT n: real-time status requests. 1 printer, 2 off-line cause, 3 error
// cause, 4 paper roll sensor, 5 presenter (kiosk printers).
constexpr char DLE = 0x10;
constexpr char EOT = 0x04;
constexpr int StatusRequestCount = 5;
QByteArray statusRequests();

// Each answer byte has bit 1 and bit 4 set and bits 0 and 7 clear.
bool isStatusByte(quint8 byte);

// Turns the five answer bytes into the engine's status word.
quint32 statusWordFromReplies(const QByteArray &replies);

// Widest raster line of an 80 mm kiosk printer, in dots.
constexpr int MaxRasterWidth = 576;
// Rows per GS v 0 command, so that a long image goes out in bands that fit
// the printer's receive buffer.
constexpr int RasterBandRows = 256;

// The image as GS v 0 raster commands: black dots are set bits. Images wider
// than the print head are scaled down to fit it.
QByteArray rasterImage(const QImage &image);

} // namespace EscPos
