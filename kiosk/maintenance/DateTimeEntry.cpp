#include "kiosk/maintenance/DateTimeEntry.h"

namespace {

DateTimeCheck failure(
    DateTimeEntry::Field field, const QString &message, const QString &year, bool restore = true)
{
    DateTimeCheck check;
    check.field = field;
    check.restoreField = restore;
    check.message = message;
    check.year = year;
    return check;
}

} // namespace

int LeadingNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype digits = 0;
    while (digits < trimmed.size() && trimmed.at(digits).isDigit()
        && trimmed.at(digits).unicode() < 128)
        ++digits;
    // Five digits at most, so that no field overflows into a valid value.
    return digits == 0 ? 0 : trimmed.left(qMin<qsizetype>(digits, 5)).toInt();
}

DateTimeCheck CheckDateTimeEntry(const DateTimeEntry &entry)
{
    QString year = entry.year;
    const int day = LeadingNumber(entry.day);
    if (day < 1 || day > 31)
        return failure(
            DateTimeEntry::Day, QStringLiteral("Please enter a day value between 1 and 31."), year);
    const int month = LeadingNumber(entry.month);
    if (month < 1 || month > 12)
        return failure(DateTimeEntry::Month,
            QStringLiteral("Please enter a month value between 1 and 12."), year);
    const QString yearMessage = QStringLiteral("Please enter a year value between 2000 and 9999.");
    if (year.size() != 4 && year.size() != 2)
        return failure(DateTimeEntry::Year, yearMessage, year);
    if (year.size() == 2)
        year = QString::number(LeadingNumber(year) + 2000);
    const int yearNumber = LeadingNumber(year);
    if (yearNumber < 2000 || yearNumber > 9999)
        return failure(DateTimeEntry::Year, yearMessage, year);
    const int hour = LeadingNumber(entry.hour);
    if (hour < 0 || hour > 23)
        return failure(DateTimeEntry::Hour,
            QStringLiteral("Please enter an hour value between 0 and 23."), year);
    const int minute = LeadingNumber(entry.minute);
    if (minute < 0 || minute > 59)
        return failure(DateTimeEntry::Minute,
            QStringLiteral("Please enter a minute value between 0 and 59."), year);
    const int second = LeadingNumber(entry.second);
    if (second < 0 || second > 59)
        return failure(DateTimeEntry::Second,
            QStringLiteral("Please enter a second value between 0 and 59."), year);

    const QDate date(yearNumber, month, day);
    if (!date.isValid())
        return failure(DateTimeEntry::Day,
            QStringLiteral("The date entered is a not valid date. \r\nPlease verify."), year,
            false);
    const QTime time(hour, minute, second);
    if (!time.isValid())
        return failure(DateTimeEntry::Hour,
            QStringLiteral("The time entered is a not valid time. \r\nPlease verify."), year,
            false);
    DateTimeCheck check;
    check.ok = true;
    check.year = year;
    check.value = QDateTime(date, time);
    return check;
}
