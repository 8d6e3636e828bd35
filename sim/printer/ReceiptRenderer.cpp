/*
 * Keeps a receipt as an ordered list of elements, each with its height in dots, and turns that
 * list into a picture or plain text on demand. The picture is built in two passes: the heights are
 * summed to size the canvas, then each element is drawn at the running offset. Saving writes both
 * forms and leaves the list unchanged.
 */
#include "sim/printer/ReceiptRenderer.h"

#include <QFile>
#include <QFont>
#include <QPainter>

#include <cstdio>

void ReceiptRenderer::addLine(const QString &text)
{
    m_elements.append({ Element::Line, text, LineHeight, {} });
}

void ReceiptRenderer::addFeed(int dots)
{
    m_elements.append({ Element::Feed, {}, dots, {} });
}

void ReceiptRenderer::addImage(const QImage &image)
{
    m_elements.append({ Element::Image, {}, image.height(), image });
}

void ReceiptRenderer::addCut()
{
    m_elements.append({ Element::Cut, {}, LineHeight, {} });
}

QImage ReceiptRenderer::picture() const
{
    // One spare line at the bottom also gives an empty receipt a picture of valid height.
    int height = LineHeight;
    for (const Element &element : m_elements)
        height += element.dots;

    QImage picture(PaperWidth, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(Qt::black);

    int y = 0;
    for (const Element &element : m_elements) {
        switch (element.type) {
        case Element::Line:
            painter.drawText(QRect(0, y, PaperWidth, LineHeight), Qt::AlignLeft | Qt::AlignVCenter, element.text);
            break;
        case Element::Image:
            painter.drawImage(0, y, element.image);
            // Drawn dot for dot from the left edge; what goes beyond PaperWidth is clipped.
            break;
        case Element::Cut: {
            QPen pen(Qt::gray, 2, Qt::DashLine);
            painter.setPen(pen);
            painter.drawLine(0, y + LineHeight / 2, PaperWidth, y + LineHeight / 2);
            // The lines after the cut must be black again.
            painter.setPen(Qt::black);
            break;
        }
        case Element::Feed:
            break;
        }
        y += element.dots;
    }
    return picture;
}

QString ReceiptRenderer::text() const
{
    QString text;
    for (const Element &element : m_elements) {
        switch (element.type) {
        case Element::Line:
            text += element.text + QLatin1Char('\n');
            break;
        case Element::Feed:
            // Whole lines only: 72 dots give three line breaks, 10 dots give none.
            text += QString(element.dots / LineHeight, QLatin1Char('\n'));
            break;
        case Element::Image:
            text += QStringLiteral("[image %1x%2]\n").arg(element.image.width()).arg(element.image.height());
            break;
        case Element::Cut:
            text += QStringLiteral("-------------------- cut --------------------\n");
            break;
        }
    }
    return text;
}

bool ReceiptRenderer::save(const QString &basePath) const
{
    // The text comes first, so that a finished picture already has its text beside it.
    QFile textFile(basePath + QStringLiteral(".txt"));
    if (!textFile.open(QIODevice::WriteOnly))
        return false;
    textFile.write(text().toUtf8());
    textFile.close();
    // The picture takes its name only once it is whole: whoever lists the
    // pictures finds none half written.
    const QString png = basePath + QStringLiteral(".png");
    const QString partial = png + QStringLiteral(".part");
    // The format is named because the .part suffix does not tell it. std::rename() replaces an
    // existing picture on POSIX systems, where QFile::rename() would refuse.
    return picture().save(partial, "PNG")
        && std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(png).constData()) == 0;
}
