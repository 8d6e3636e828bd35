/*
 * Converts between millimetres and the device's dots and passes each call on to the device printer
 * object. The current position is kept only in the device, in whole dots, so the getters derive it
 * afresh and both objects stay in step.
 */
#include "kiosk/devices/usbnotchprinter/MillimetrePrinter.h"

#include <QImage>

#include <cmath>

double MillimetrePrinter::dotsPerMillimetre()
{
    return m_device.DotsPerInch() / MillimetresPerInch;
}

// Rounds to the nearest dot. At 200 dpi, 10 mm is 78.74 dots and becomes 79, so a position set to
// 10 reads back as about 10.03.
int MillimetrePrinter::dots(double mm)
{
    return int(std::lround(mm * dotsPerMillimetre()));
}

double MillimetrePrinter::CurrentX()
{
    return m_device.CurrentX / dotsPerMillimetre();
}

double MillimetrePrinter::CurrentY()
{
    return m_device.CurrentY / dotsPerMillimetre();
}

void MillimetrePrinter::setCurrentX(double mm)
{
    m_device.CurrentX = dots(mm);
}

void MillimetrePrinter::setCurrentY(double mm)
{
    m_device.CurrentY = dots(mm);
}

void MillimetrePrinter::setFont(const QString &family, int pointSize, bool bold, bool italic)
{
    m_device.setFont(family, pointSize, bold, italic);
}

void MillimetrePrinter::Print(const QString &text)
{
    m_device.Print(text);
}

void MillimetrePrinter::PaintPicture(const QImage &picture, double x, double y, double width, double height)
{
    m_device.PaintPicture(picture, dots(x), dots(y), dots(width), dots(height));
}

void MillimetrePrinter::TextOut(double x, double y, const QString &text)
{
    m_device.TextOut(dots(x), dots(y), text);
}

double MillimetrePrinter::ScaleWidth()
{
    return m_device.ScaleWidth() / dotsPerMillimetre();
}

double MillimetrePrinter::TextWidth(const QString &text)
{
    return m_device.TextWidth(text) / dotsPerMillimetre();
}
