/*
 * Passes each printer call on to the serial or the USB printer, reading gFlags.UsbPrinterInUse
 * anew every time, so a changed choice applies from the next call. Callers reach it through
 * instance(), which prefers an object installed with setInstance. initSerial goes to the serial
 * printer whatever the flag says. The print release matters only on the serial path, where
 * waitForDelivery watches it and withdrawPrintRelease clears it.
 */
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
    // The pointer is not owned: the installed object must outlive its use, until another or
    // nullptr is set.
    installedPrinterService = service;
}

frmUserPrinter &ReceiptPrinters::serial() const
{
    return m_serial ? *m_serial : frmUserPrinter::instance();
}

bool ReceiptPrinters::usbInUse() const
{
    return gFlags.UsbPrinterInUse != 0;
}

bool ReceiptPrinters::initSerial()
{
    return serial().init(true);
}

bool ReceiptPrinters::Working() const
{
    return usbInUse() ? frmUserPrinterUSB::instance().Working : serial().Working();
}

void ReceiptPrinters::DeviceClose()
{
    if (usbInUse())
        frmUserPrinterUSB::instance().DeviceClose();
    else
        serial().DeviceClose();
}

void ReceiptPrinters::FlushQ()
{
    if (usbInUse())
        frmUserPrinterUSB::instance().FlushQ();
    else
        serial().FlushQ();
}

bool ReceiptPrinters::PrintLog(const QString &fileName)
{
    return usbInUse() ? frmUserPrinterUSB::instance().PrintLog(fileName)
                      : serial().PrintLog(fileName);
}

bool ReceiptPrinters::waitForDelivery(int limitMs)
{
    if (usbInUse())
        return true;
    // The main window clears the release when the printer reports the last cut.
    const PrintRelease &release = serial().printRelease();
    // The release is captured by reference, so each check sees its present state and not the one
    // at the start of the wait.
    return waitUntil([&release] { return !release.blnStartPrint(); }, limitMs);
}

void ReceiptPrinters::withdrawPrintRelease()
{
    // Clearing the flag also meets the condition that waitForDelivery waits for, so a later wait
    // is not held up by the abandoned printout.
    if (!usbInUse())
        serial().printRelease().setBlnStartPrint(false);
}

bool ReceiptPrinters::AlignCAS(int whichToPrint)
{
    return usbInUse() ? frmUserPrinterUSB::instance().AlignCAS(whichToPrint) : serial().AlignCAS(whichToPrint);
}

bool ReceiptPrinters::TestCASPrinter(const QString &text, const QString &picture)
{
    return usbInUse() ? frmUserPrinterUSB::instance().TestCASPrinter(text, picture)
                      : serial().TestCASPrinter(text, picture);
}
