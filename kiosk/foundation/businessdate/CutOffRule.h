#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

struct ProgramSettings;

// Whether the clock has reached the day's cut-off time (CutOffHour and
// CutOffMinute of the settings); the cut-off minute itself counts as past.
bool PastCutOffTime(const ProgramSettings &settings, const QTime &time);

// Whether a deposit made now goes to a later business date: past the
// cut-off time, on a Saturday or a Sunday, or on a holiday.
bool DepositMovesPastToday(const ProgramSettings &settings, const QDateTime &now);
