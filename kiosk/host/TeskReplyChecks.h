#pragma once

#include "kiosk/host/TeskMessageRecords.h"

#include <QString>
#include <QStringList>

// The kiosk's own checks of a card host reply, and what an accepted reply
// changes: the cut-off, the clock, the card ranges and the advertisement
// screens.

// The reply is meant for this machine (its terminal id equals SP's machine id
// as text), its first six date characters are a valid "YYMMDD" date and,
// when a cut-off field is given, it holds a valid "YYYYMMDD" date.
bool CheckTermDT(const QString &term, const QString &dt, const QString &cutoff = QString());

// Why CheckTermDT refuses the reply, one phrase per failed test ("it is for
// terminal 0002, this kiosk is 0001"); empty when it passes.
QStringList TermDTFaults(const QString &term, const QString &dt, const QString &cutoff = QString());

// The host's reject code is one of the exception codes of ERR_EXCEPTION.
// The kiosk's own codes never are; a failed look-up counts as not found.
bool IsExceptionCode(const QString &code);

// The reply's account and amount match the deposit request (by the request's
// second account type).
bool CheckAccountMatch(const QString &request, const QString &replyAccount, const QString &replyAmount);
// Why CheckAccountMatch refuses the reply, one phrase per difference; no
// digit of either account is told, the amounts are.
QStringList AccountMatchFaults(
    const QString &request, const QString &replyAccount, const QString &replyAmount);

// Takes over the host's cut-off ("YYYYMMDDHHMM") and pass-cut-off flag into
// the kiosk's status; a cut-off date one or more days after the current one is the
// machine exception 2297. False (and nothing changed) for an invalid cut-off.
bool CheckCutoffDate(const QString &cutoff, const QString &flag);

// Sets the machine's clock from the host's "yymmddhhmm" through the
// ClockSetter: the host's date, hour and minute, keeping the kiosk's seconds
// unless the time moves by a minute or more (then 58 or 01 near a minute's
// edge). False, and the clock left alone, for a date or time that is not valid.
bool SetSysDt(const QString &dt);

// After an accepted parameter download: the ATSN counter, the card ranges
// (BIN replaced as a whole), the fifteen advertisement screens and the cut-off.
void ImportRadParams(const RadReplyRecord &record);

// An entry of the card range list with this card identifier ends the list.
inline const QString CardRangeListEnd = QStringLiteral("000000");
