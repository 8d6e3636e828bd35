#include "kiosk/reports/ReceiptPrinterService.h"

#include "kiosk/devices/serialprinter/frmUserPrinter.h"
#include "kiosk/devices/usbprinter/frmUserPrinterUSB.h"
#include "kiosk/foundation/ProgramFlags.h"
#include "platform/WaitUntil.h"

namespace {
ReceiptPrinterService *installedPrinterService = nullptr;
}

ReceiptPrinterService &ReceiptPrinterService::instance()
{
    static ReceiptPrinters printers;
    return installedPrinterService ? *installedPrinterService : printers;
}

void ReceiptPrinterService::setInstance(ReceiptPrinterService *service)
{
    installedPrinterService = service;
}

bool ReceiptPrinters::usbInUse() const
{
    return gFlags.UsbPrinterInUse != 0;
}

bool ReceiptPrinters::initSerial()
{
    return frmUserPrinter::instance().init(true);
}

bool ReceiptPrinters::Working() const
{
    return usbInUse() ? frmUserPrinterUSB::instance().Working : frmUserPrinter::instance().Working();
}

void ReceiptPrinters::DeviceClose()
{
    if (usbInUse())
        frmUserPrinterUSB::instance().DeviceClose();
    else
        frmUserPrinter::instance().DeviceClose();
}

void ReceiptPrinters::FlushQ()
{
    if (usbInUse())
        frmUserPrinterUSB::instance().FlushQ();
    else
        frmUserPrinter::instance().FlushQ();
}

bool ReceiptPrinters::PrintLog(const QString &fileName)
{
    return usbInUse() ? frmUserPrinterUSB::instance().PrintLog(fileName)
                      : frmUserPrinter::instance().PrintLog(fileName);
}

void ReceiptPrinters::waitForDelivery(int limitMs)
{
    if (usbInUse())
        return;
    // The main window clears the release when the printer reports the last cut.
    const PrintRelease &release = frmUserPrinter::instance().printRelease();
    waitUntil([&release] { return !release.blnStartPrint(); }, limitMs);
}
