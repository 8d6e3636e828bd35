#pragma once

#include <QString>

// The receipt printer the kiosk uses, serial or USB by the printer choice
// (UsbPrinterInUse), for the closes of a deposit.
namespace ReceiptPrinterInUse {

bool isSerial();
// The printer is open and usable.
bool Working();
// Discards the queued receipt.
void FlushQ();
// Queues (serial) or records (USB) the receipt head.
void PrintHead(const QString &accNo, const QString &acctName, const QString &custRef, const QString &bankRef,
               int totCheq, qint64 totAmtCents, const QString &transStat, bool repeat);
// The serial printer's cut of the receipt; the USB printer cuts by itself.
void Cut(int chequeCount);

} // namespace ReceiptPrinterInUse
