#pragma once

#include <QDate>
#include <QDateTime>

// The current cut-off of the kiosk (the status flag gtmcurrcutoff) and
// whether the business date moved past today (blnPassCutOff). These
// functions are their only writers.

// The card host's word: the cut-off it gave and whether it has passed.
void TakeHostCutOff(const QDateTime &cutOff, bool passed);
// The cut-off the kiosk works to until the card host gives one.
void SetCurrentCutOff(const QDateTime &cutOff);
// A day with no cut-off from the card host yet: its midnight.
void StartCutOffDay(const QDate &day);
// The kiosk's own reckoning (the clock, the weekend, the holidays).
void SetPassCutOff(bool passed);
