/*
 * Turns numbers and texts into the forms the serial printers use.
 */
#include "kiosk/devices/printing/PrinterText.h"

namespace PrinterText {

QString hex(qint64 value)
{
    return QString::number(quint32(value), 16).toUpper();
}

QString number(qint64 value)
{
    return value < 0 ? QString::number(value) : QLatin1Char(' ') + QString::number(value);
}

QByteArray bytes(const QString &text)
{
    return text.toLatin1();
}

QByteArray blanks(int count)
{
    // A negative count gives an empty result, so callers may pass a plain difference.
    return QByteArray(qMax(0, count), ' ');
}

} // namespace PrinterText
