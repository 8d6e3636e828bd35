/*
 * Forwards the device windows' printer calls to the printer that ReceiptPrinters has in use at
 * that moment, and keeps no reference of its own between calls.
 */
#include "kiosk/maintenance/MaintenancePrinter.h"

#include "kiosk/devices/receiptprinter/ReceiptPrinters.h"

#include <QObject>

namespace MaintenancePrinter {

namespace {
ReceiptPrinter &printerInUse()
{
    return ReceiptPrinters::instance().inUse();
}
} // namespace

bool usbInUse()
{
    return printerInUse().connectsByUsb();
}

bool AlignCAS(int whichToPrint)
{
    return printerInUse().align(whichToPrint);
}

bool TestCASPrinter(const QString &text, const QString &picture)
{
    return printerInUse().testPrint(text, picture);
}

bool awaitDelivery(int limitMs)
{
    if (printerInUse().waitForDelivery(limitMs))
        return true;
    // Reached only when the wait has failed; a delivered job returns before its release is
    // touched.
    printerInUse().withdrawPrintRelease();
    return false;
}

void closeIfWorking()
{
    if (printerInUse().working())
        printerInUse().close();
}

void closeOnFault(QObject *context)
{
    // Captures nothing and looks the printer up when the signal arrives, so it closes the one in
    // use then, not the one in use when connecting.
    const auto close = [] { printerInUse().close(); };
    ReceiptPrinters &printers = ReceiptPrinters::instance();
    QObject::connect(&printers, &ReceiptPrinters::Failure, context, close);
    QObject::connect(&printers, &ReceiptPrinters::PaperEnd, context, close);
}

} // namespace MaintenancePrinter
