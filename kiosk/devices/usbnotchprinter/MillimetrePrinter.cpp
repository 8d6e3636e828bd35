#include "kiosk/devices/usbnotchprinter/MillimetrePrinter.h"

#include <QImage>
#include <QRegularExpression>

#include <cmath>

double MillimetrePrinter::dotsPerMillimetre()
{
    return m_device.DotsPerInch() / MillimetresPerInch;
}

int MillimetrePrinter::dots(double mm)
{
    return int(std::lround(mm * dotsPerMillimetre()));
}

QPageSize MillimetrePrinter::mediaSize(const QString &media)
{
    static const QRegularExpression size(QStringLiteral("^[a-z0-9]+_[^_]*_(\\d+(?:\\.\\d+)?)x(\\d+(?:\\.\\d+)?)(mm|in)$"));
    const QRegularExpressionMatch match = size.match(media.trimmed());
    if (!match.hasMatch())
        return QPageSize();
    const double width = match.captured(1).toDouble();
    const double length = match.captured(2).toDouble();
    if (width <= 0 || length <= 0)
        return QPageSize();
    const QPageSize::Unit unit = match.captured(3) == QLatin1String("in") ? QPageSize::Inch : QPageSize::Millimeter;
    return QPageSize(QSizeF(width, length), unit, media.trimmed(), QPageSize::ExactMatch);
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
