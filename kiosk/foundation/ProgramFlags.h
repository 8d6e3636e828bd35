#pragma once

#include <QDateTime>
#include <QString>

// Flags shared by the whole kiosk program; each is written by one owner.
struct ProgramFlags
{
    // 1: the USB receipt printer is in use; 0: the serial one.
    int UsbPrinterInUse = 1;
    // Host messages are sent while online.
    bool HostOnline = false;
    // The customer receipt carries the cheque images and continuation pages.
    bool PrintChequeImages = true;
    // Kept by the serial receipt printer: 0 ready, 1 paper end, 2 near paper
    // end, 3 not responding.
    int PrinterState = 0;
    // The business date moved past today.
    bool blnPassCutOff = false;
    // The current transaction was started with a card.
    bool CardAccess = false;
    // Exception code of the current transaction, empty when there is none.
    QString TransExceptionCode;
    // The current cut-off as "DD/MM/YYYY HH:MM", mirroring the named value
    // "CurrCutOffDt"; loaded on first use.
    QString strfntCutoffDate;
    // The advertisement sequence has something to play.
    bool AdsAvailable = false;
    // The customer has used up the cheque attempts.
    bool blnRetryExceeded = false;
    // Folder of the current business date's batch files (the cheque images
    // and the batch XML), ending in "/"; set when a transaction starts.
    QString BussDateFolder;
    // The current cut-off date and time, as the card host last gave it.
    QDateTime gtmcurrcutoff;
};

extern ProgramFlags gFlags;
