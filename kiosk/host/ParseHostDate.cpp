/*
 * Reads dates from host fields by the places that the letters Y, M and D take in a pattern.
 * HostDate does the reading and checking, and ParseHostDate only formats its result. Bad input
 * ends as an invalid date or an empty text.
 */
#include "kiosk/host/ParseHostDate.h"

namespace {

// Decimal digits only, none missing; -1 otherwise.
int number(const QString &digits, int width)
{
    // QString::mid returns fewer characters when the field is too short, and this catches it.
    if (digits.size() != width)
        return -1;
    int value = 0;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + c.digitValue();
    }
    return value;
}

} // namespace

QDate HostDate(const QString &text, const QString &pattern)
{
    // Other characters in the pattern only shift the places: "DD/MM/YYYY" reads the day at 0, the
    // month at 3 and the year at 6.
    const qsizetype firstY = pattern.indexOf(QLatin1Char('Y'));
    const qsizetype lastY = pattern.lastIndexOf(QLatin1Char('Y'));
    const qsizetype firstM = pattern.indexOf(QLatin1Char('M'));
    const qsizetype firstD = pattern.indexOf(QLatin1Char('D'));
    if (firstY < 0 || firstM < 0 || firstD < 0)
        return {};
    int year = -1;
    // Exactly two adjacent Y mean a short year, so "250307" with "YYMMDD" is 7 March 2025;
    // otherwise four characters are read.
    if (lastY == firstY + 1) {
        const int shortYear = number(text.mid(firstY, 2), 2);
        year = shortYear < 0 ? -1 : 2000 + shortYear;
    } else {
        year = number(text.mid(firstY, 4), 4);
    }
    const int month = number(text.mid(firstM, 2), 2);
    const int day = number(text.mid(firstD, 2), 2);
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31)
        return {};
    const QDate date(year, month, day);
    // Catches days the range test lets through, such as 30 February.
    return date.isValid() ? date : QDate();
}

QString ParseHostDate(const QString &text, const QString &pattern, const QString &format)
{
    const QDate date = HostDate(text, pattern);
    if (!date.isValid())
        return QString();
    // Month names in English whatever the machine's locale.
    return format.isEmpty() ? date.toString(Qt::ISODate) : QLocale::c().toString(date, format);
}
