/*
 * Sends each printing call to either the serial or the USB printer's single instance, as a program
 * flag says. The flag is read again at every call and nothing is remembered here, so it should not
 * change between the calls that make up one receipt.
 */
#include "kiosk/controller/ReceiptPrinterInUse.h"

#include "kiosk/devices/serialprinter/frmUserPrinter.h"
#include "kiosk/devices/usbprinter/frmUserPrinterUSB.h"
#include "kiosk/foundation/ProgramFlags.h"

namespace ReceiptPrinterInUse {

bool isSerial()
{
    // Only the value 1 selects the USB printer; 0, 2 or any other value selects the serial one.
    return gFlags.UsbPrinterInUse != 1;
}

bool Working()
{
    return isSerial() ? frmUserPrinter::instance().Working() : frmUserPrinterUSB::instance().Working;
}

void FlushQ()
{
    if (isSerial())
        frmUserPrinter::instance().FlushQ();
    else
        frmUserPrinterUSB::instance().FlushQ();
}

void PrintHead(const QString &accNo, const QString &acctName, const QString &custRef, const QString &bankRef,
               int totCheq, qint64 totAmtCents, const QString &transStat, bool repeat)
{
    if (isSerial())
        frmUserPrinter::instance().PrintHead(accNo, acctName, custRef, bankRef, totCheq, totAmtCents, transStat,
                                             repeat);
    else
        frmUserPrinterUSB::instance().PrintHead(accNo, acctName, custRef, bankRef, totCheq, totAmtCents, transStat,
                                                repeat);
}

void Cut(int chequeCount)
{
    // With the USB printer in use the call does nothing and the count is ignored.
    if (isSerial())
        frmUserPrinter::instance().Cut(chequeCount);
}

} // namespace ReceiptPrinterInUse
