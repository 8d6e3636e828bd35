#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

// What one print document put on paper, kept so that a print can be checked
// and looked at without a printer.
struct PrintItem
{
    enum class Kind { Text, Picture };
    Kind kind = Kind::Text;
    // Top-left corner, in printer pixels.
    QPoint position;
    QString text;
    QFont font;
    QImage image;
    QSize size;
};

struct PrintedPage
{
    QSize sizePixels;
    QList<PrintItem> items;
};

struct PrintedDocument
{
    QString printerName;
    int paperSize = 0;
    int dotsPerInch = 0;
    // The PDF file of the document when the printer writes files.
    QString outputFile;
    // The print job it became in its queue; 0 when it went to no queue.
    int job = 0;
    QList<PrintedPage> pages;

    // The text lines of all pages, in the order they were printed.
    QStringList texts() const;
    int pictureCount() const;
    // Each page drawn on a white image, as the printer would put it on paper,
    // cut below the last thing printed.
    QList<QImage> toImages() const;
};
