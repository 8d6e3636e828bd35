/*
 * Formats status words for the log as padded hexadecimal.
 */
#include "kiosk/devices/printing/UsbStatus.h"

QString UsbStatus::hexWord(long word)
{
    // The 32-bit cast makes -256 read FFFFFF00 even where long is wider; 18 reads 0012.
    return QString::number(quint32(word), 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

QString UsbStatus::statusText(long first, long second)
{
    return QStringLiteral("0x") + hexWord(first) + QStringLiteral("-0x") + hexWord(second);
}
