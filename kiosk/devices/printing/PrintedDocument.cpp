/*
 * Reads back the record of a print by walking its pages and items in stored order. The page images
 * are drawn by PrinterObject::paintItem, the routine that also draws on the printer.
 */
#include "kiosk/devices/printing/PrintedDocument.h"

#include "kiosk/devices/printing/PrinterObject.h"

#include <QPainter>

QStringList PrintedDocument::texts() const
{
    QStringList lines;
    for (const PrintedPage &page : pages) {
        for (const PrintItem &item : page.items) {
            if (item.kind == PrintItem::Kind::Text)
                lines << item.text;
        }
    }
    return lines;
}

int PrintedDocument::pictureCount() const
{
    int count = 0;
    for (const PrintedPage &page : pages) {
        for (const PrintItem &item : page.items)
            count += item.kind == PrintItem::Kind::Picture ? 1 : 0;
    }
    return count;
}

QList<QImage> PrintedDocument::toImages() const
{
    QList<QImage> images;
    // An inch is 0.0254 m, so 200 dots per inch give 7874. It is set before painting because
    // point-sized fonts scale with the image's resolution.
    const int dotsPerMetre = qRound(dotsPerInch / 0.0254);
    for (const PrintedPage &page : pages) {
        // A roll page ends where its content ends, as the cutter would cut it.
        int bottom = 0;
        for (const PrintItem &item : page.items)
            bottom = std::max(bottom, item.position.y() + item.size.height());
        // Content ending at 300 gives 320 rows, or the page's height if that is less.
        const QSize size(page.sizePixels.width(), std::min(page.sizePixels.height(), bottom + 20));
        QImage image(size, QImage::Format_RGB32);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        image.fill(Qt::white);
        QPainter painter(&image);
        for (const PrintItem &item : page.items)
            PrinterObject::paintItem(painter, item);
        painter.end();
        images << image;
    }
    return images;
}
