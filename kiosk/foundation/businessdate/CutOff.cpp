/*
 * Writes two shared KioskStatus flags: the card host's answer sets the cut-off and the passed flag
 * together, while the other functions set one and leave the other as it stood.
 */
#include "kiosk/foundation/businessdate/CutOff.h"

#include "kiosk/foundation/KioskStatus.h"

void TakeHostCutOff(const QDateTime &cutOff, bool passed)
{
    KioskStatus::instance().flags.blnPassCutOff = passed;
    KioskStatus::instance().flags.gtmcurrcutoff = cutOff;
}

void SetCurrentCutOff(const QDateTime &cutOff)
{
    KioskStatus::instance().flags.gtmcurrcutoff = cutOff;
}

void StartCutOffDay(const QDate &day)
{
    KioskStatus::instance().flags.gtmcurrcutoff = QDateTime(day, QTime(0, 0));
}

void SetPassCutOff(bool passed)
{
    KioskStatus::instance().flags.blnPassCutOff = passed;
}
