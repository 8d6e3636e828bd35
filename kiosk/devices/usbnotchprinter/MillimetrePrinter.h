#pragma once

#include "kiosk/devices/printing/PrinterObject.h"

#include <QPageSize>
#include <QString>

class QImage;

// A printer object in millimetres from the top-left corner of the page, over
// a device printer object of its own. There is one coordinate system: the
// device's dots per millimetre, taken from its resolution, convert every
// position and size. Fixed points that a form layout gives in dots are dots
// of the 200 dpi printer the forms were drawn for (designDots).
class MillimetrePrinter
{
public:
    static constexpr double MillimetresPerInch = 25.4;
    static constexpr int DesignDotsPerInch = 200;

    MillimetrePrinter() = default;

    PrinterObject &device() { return m_device; }
    const PrinterObject &device() const { return m_device; }

    double dotsPerMillimetre();
    // A position a form layout gives in dots, in millimetres.
    static double designDots(double dots) { return dots * MillimetresPerInch / DesignDotsPerInch; }

    double CurrentX();
    double CurrentY();
    void setCurrentX(double mm);
    void setCurrentY(double mm);

    void setFont(const QString &family, int pointSize, bool bold, bool italic);
    // The paper of the following documents: the driver's number for the
    // record and the media the site names for it.
    void setPaper(int number, const QPageSize &size) { m_device.setPaperSize(number, size); }

    // Prints the text at the current position and moves to the left edge of
    // the next line.
    void Print(const QString &text = QString());
    void PaintPicture(const QImage &picture, double x, double y, double width, double height);
    // Draws the text at the point without moving the current position.
    void TextOut(double x, double y, const QString &text);

    double ScaleWidth();
    double TextWidth(const QString &text);

    void EndDoc() { m_device.EndDoc(); }
    void KillDoc() { m_device.KillDoc(); }

private:
    int dots(double mm);

    PrinterObject m_device;
};
