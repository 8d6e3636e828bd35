#pragma once

#include <QDateTime>
#include <QString>

// How the kiosk works with its hosts and where it stands against the
// cut-off, kept by the kiosk's status (KioskStatus). Each has one writer,
// named with it; everything else only reads it. What belongs to one deposit
// is the deposit's (Deposit), not a flag.
struct ProgramFlags
{
    // Host messages are sent while online. Written by the customer engine's
    // start and restart, from the operator's online choice.
    bool HostOnline = false;
    // The business date moved past today. Written only through the cut-off
    // functions (businessdate/CutOff.h): the card host's word and the kiosk's
    // own reckoning.
    bool blnPassCutOff = false;
    // The current cut-off as "DD/MM/YYYY HH:MM", mirroring the named value
    // "CurrCutOffDt"; loaded on first use. Written only by fntCutOffTime and
    // ForgetCutOffTime (NamedValues.h).
    QString strfntCutoffDate;
    // The current cut-off date and time, as the card host last gave it.
    // Written only through the cut-off functions (businessdate/CutOff.h).
    QDateTime gtmcurrcutoff;
};
