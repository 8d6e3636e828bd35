#pragma once

#include <QDate>
#include <QDateTime>

#include <optional>

struct ProgramSettings;

// The first date from dt's own date on that is not a public holiday (table
// HOLIDAY); a holiday Friday or Saturday steps to the Monday. Weekends that are
// not holidays are the caller's to step over.
//
// Gives no date when the holiday table cannot be read: a date that may be a
// holiday is never handed out as a business date, so the caller must not
// start the transaction.
std::optional<QDate> cCHECKHOLIDAYFIRST(const QDateTime &dt);

// Whether day is a public holiday (table HOLIDAY). A table that cannot be
// read, or no database at all, counts as a holiday, so that a deposit is
// never booked to a day that may be closed.
bool HolidayOrUnknown(const ProgramSettings &settings, const QDate &day);
