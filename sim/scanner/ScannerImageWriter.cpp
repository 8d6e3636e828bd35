/*
 * Paints the two sides of a cheque from its code line and document number, and saves images in a
 * format picked from the file name. Nothing is kept between calls, so the same input gives the
 * same drawing, and a false from write is the one report of failure.
 */
#include "sim/scanner/ScannerImageWriter.h"

#include <QFileInfo>
#include <QPainter>

namespace {
constexpr int Width = 800;
constexpr int Height = 360;
} // namespace

QImage ScannerImageWriter::front(const QString &codeLine, int documentNumber)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(QColor(236, 242, 228));
    QPainter painter(&image);
    painter.setPen(QPen(Qt::darkGreen, 3));
    painter.drawRect(8, 8, Width - 16, Height - 16);
    painter.setPen(Qt::black);
    painter.drawText(QRect(30, 30, 500, 30), Qt::AlignLeft, QStringLiteral("KELV BANK  -  cheque %1").arg(documentNumber));
    painter.drawLine(30, 200, Width - 200, 200);
    painter.drawRect(Width - 220, 120, 180, 40);
    painter.drawText(QRect(30, Height - 60, Width - 60, 30), Qt::AlignLeft, codeLine);
    return image;
}

QImage ScannerImageWriter::rear(int documentNumber)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::gray);
    painter.drawRect(8, 8, Width - 16, Height - 16);
    painter.drawText(QRect(30, 30, 500, 30), Qt::AlignLeft, QStringLiteral("endorsement %1").arg(documentNumber));
    return image;
}

QImage ScannerImageWriter::dithered(const QImage &front, int width)
{
    // A width of zero or less, such as toInt gives for text that is no number, falls back to 640.
    // The height follows in proportion: 800 by 360 becomes 640 by 288.
    const int targetWidth = width > 0 ? width : 640;
    return front.scaledToWidth(targetWidth, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_Mono, Qt::DiffuseDither);
}

bool ScannerImageWriter::write(const QImage &image, const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // An unknown or missing suffix falls through to JPG, so "x.png" would hold JPEG data.
    const char *format = suffix == QLatin1String("tif") || suffix == QLatin1String("tiff") ? "TIFF"
        : suffix == QLatin1String("bmp")                                                   ? "BMP"
                                                                                           : "JPG";
    // A plain threshold keeps strokes solid and turns the pale background white.
    if (qstrcmp(format, "TIFF") == 0)
        return image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither).save(fileName, format);
    return image.save(fileName, format);
}
