#include "kiosk/foundation/businessdate/CutOff.h"

#include "kiosk/foundation/ProgramFlags.h"

void TakeHostCutOff(const QDateTime &cutOff, bool passed)
{
    gFlags.blnPassCutOff = passed;
    gFlags.gtmcurrcutoff = cutOff;
}

void SetCurrentCutOff(const QDateTime &cutOff)
{
    gFlags.gtmcurrcutoff = cutOff;
}

void StartCutOffDay(const QDate &day)
{
    gFlags.gtmcurrcutoff = QDateTime(day, QTime(0, 0));
}

void SetPassCutOff(bool passed)
{
    gFlags.blnPassCutOff = passed;
}
