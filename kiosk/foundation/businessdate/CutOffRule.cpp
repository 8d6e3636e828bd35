#include "kiosk/foundation/businessdate/CutOffRule.h"

#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/businessdate/HolidayCheck.h"

bool PastCutOffTime(const ProgramSettings &settings, const QTime &time)
{
    return time.hour() > settings.CutOffHour
        || (time.hour() == settings.CutOffHour && time.minute() >= settings.CutOffMinute);
}

bool DepositMovesPastToday(const ProgramSettings &settings, const QDateTime &now)
{
    const QDate today = now.date();
    // The holiday table is asked every time, so that one that cannot be read
    // is logged whatever the clock says.
    const bool holiday = HolidayOrUnknown(settings, today);
    return PastCutOffTime(settings, now.time()) || today.dayOfWeek() == Qt::Saturday
        || today.dayOfWeek() == Qt::Sunday || holiday;
}
