#include "kiosk/maintenance/MaintenancePrinter.h"

#include "kiosk/devices/serialprinter/frmUserPrinter.h"
#include "kiosk/devices/usbprinter/frmUserPrinterUSB.h"
#include "kiosk/reports/ReceiptPrinterService.h"

#include <QObject>

namespace MaintenancePrinter {

namespace {
ReceiptPrinterService &printerInUse()
{
    return ReceiptPrinterService::instance();
}
} // namespace

bool usbInUse()
{
    return printerInUse().usbInUse();
}

bool AlignCAS(int whichToPrint)
{
    return printerInUse().AlignCAS(whichToPrint);
}

bool TestCASPrinter(const QString &text, const QString &picture)
{
    return printerInUse().TestCASPrinter(text, picture);
}

bool awaitDelivery(int limitMs)
{
    if (printerInUse().waitForDelivery(limitMs))
        return true;
    printerInUse().withdrawPrintRelease();
    return false;
}

void closeIfWorking()
{
    if (printerInUse().Working())
        printerInUse().DeviceClose();
}

void closeOnFault(QObject *context)
{
    const auto close = [] { printerInUse().DeviceClose(); };
    if (usbInUse()) {
        frmUserPrinterUSB &usb = frmUserPrinterUSB::instance();
        QObject::connect(&usb, &frmUserPrinterUSB::Failure, context, close);
        QObject::connect(&usb, &frmUserPrinterUSB::PaperEnd, context, close);
    } else {
        frmUserPrinter &serial = frmUserPrinter::instance();
        QObject::connect(&serial, &frmUserPrinter::Failure, context, close);
        QObject::connect(&serial, &frmUserPrinter::PaperEnd, context, close);
    }
}

} // namespace MaintenancePrinter
