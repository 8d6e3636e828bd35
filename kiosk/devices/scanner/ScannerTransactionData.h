#pragma once

#include <QString>

// What the scanner reads of the kiosk's shared data: the SYSTEM_TIMER
// time-outs, the front crossing switch and the current transaction.
int scannerTimerSeconds(const QString &code);
bool scannerFrontCrossing();
int scannerTransNo();
QString scannerMachineId();

// The transaction whose documents are being named.
struct ScannerTransaction
{
    int transNo = 0;
    QString machineId;
};
extern ScannerTransaction gScannerTransaction;
