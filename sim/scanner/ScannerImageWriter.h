#pragma once

#include <QImage>
#include <QString>

// Draws the simulated cheque images and writes them as real image files.
class ScannerImageWriter
{
public:
    static QImage front(const QString &codeLine, int documentNumber);
    static QImage rear(int documentNumber);
    // The front image reduced to one bit per pixel at the given width.
    static QImage dithered(const QImage &front, int width);

    // Writes the image in the format of the file's extension, a TIFF in one
    // bit per pixel as cheque scanners store them (tens of KB); false when
    // the file cannot be written.
    static bool write(const QImage &image, const QString &fileName);
};
