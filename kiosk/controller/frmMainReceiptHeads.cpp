// The receipt heads that the main window's event handlers hand to the
// receipt printer in use when a visit ends without a deposit.

#include "kiosk/controller/frmMain.h"

#include "kiosk/devices/serialprinter/frmUserPrinter.h"
#include "kiosk/devices/usbprinter/frmUserPrinterUSB.h"
#include "kiosk/foundation/ProgramFlags.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/TransactionRecords.h"

namespace {
// Chooses between the USB and the serial printer by gFlags.UsbPrinterInUse and prints a receipt
// head there from the global transaction record.
const QString ReceiptStatusTitle = QStringLiteral("Transaction Status");
}

// Any value of the flag other than zero means USB; the head below is chosen by the same test, so
// the answer concerns the printer that will be used.
bool frmMain::ReceiptPrinterWorking() const
{
    if (gFlags.UsbPrinterInUse != 0)
        return frmUserPrinterUSB::instance().Working;
    return frmUserPrinter::instance().Working();
}

// The holder's name is left empty, and both numeric arguments are zero.
void frmMain::PrintHeadOnPrinterInUse(const QString &accNo, const QString &custRef, const QString &bankRef)
{
    const QString holder;
    if (gFlags.UsbPrinterInUse != 0)
        frmUserPrinterUSB::instance().PrintHead(accNo, holder, custRef, bankRef, 0, 0, ReceiptStatusTitle, false);
    else
        frmUserPrinter::instance().PrintHead(accNo, holder, custRef, bankRef, 0, 0, ReceiptStatusTitle, false);
}

// FormatAccNo takes the card access flag as the text True or False, hence the conversion.
void frmMain::PrintFailureReceiptHead()
{
    PrintHeadOnPrinterInUse(FormatAccNo(::tr.straccno, ::tr.lngacctype, ::tr.blncardaccess ? QStringLiteral("True")
                                                                                       : QStringLiteral("False")),
                            ::tr.strrefno, ::tr.strmachid);
}
