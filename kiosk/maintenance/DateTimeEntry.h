#pragma once

#include <QDateTime>
#include <QString>

// The date and time a supervisor types into the system parameters editor,
// field by field, and the checks they pass before the clock is set.
struct DateTimeEntry
{
    enum Field { Day, Month, Year, Hour, Minute, Second };

    QString day;
    QString month;
    QString year;
    QString hour;
    QString minute;
    QString second;
};

struct DateTimeCheck
{
    bool ok = false;
    // The field that failed, and whether it is to show the current value
    // again (a value out of range) or keep what was typed (no such date).
    DateTimeEntry::Field field = DateTimeEntry::Day;
    bool restoreField = false;
    QString message;
    // The year as its field shows it after the check: a two-digit year
    // becomes that number plus 2000.
    QString year;
    QDateTime value;
};

// Checks day, month, year, hour, minute and second in that order and stops
// at the first failure; each field counts as the number at its start.
DateTimeCheck CheckDateTimeEntry(const DateTimeEntry &entry);

// The number at the start of a field: its leading digits, 0 when there are none.
int LeadingNumber(const QString &text);
