/*
 * Holds the fixed list of receipt printer models and finds the entry for a choice text. An entry
 * pairs its text with a function that fetches the printer, so looking up a model touches no
 * printer until that function is called.
 */
#include "kiosk/devices/receiptprinter/ReceiptPrinterModels.h"

#include "kiosk/devices/plainpaperprinter/frmUserPrinterOri.h"
#include "kiosk/devices/serialprinter/frmUserPrinter.h"
#include "kiosk/devices/usbnotchprinter/frmUserPrinterUSB_NOTCH.h"
#include "kiosk/devices/usbprinter/frmUserPrinterUSB.h"

namespace {

// Shared by the list entry and the fallback search, so the default is found wherever it stands in
// the list.
const QString UsbPrinterChoice = QStringLiteral("USB Printer");

} // namespace

const QList<ReceiptPrinterModel> &receiptPrinterModels()
{
    // Built on the first call and then kept, so references to its entries stay valid after the
    // lookup returns.
    static const QList<ReceiptPrinterModel> models {
        { UsbPrinterChoice, []() -> ReceiptPrinter & { return frmUserPrinterUSB::instance(); } },
        { QStringLiteral("Serial Printer"), []() -> ReceiptPrinter & { return frmUserPrinter::instance(); } },
        // The printer for notch-marked deposit forms, for sites that name it.
        { QStringLiteral("USB Notch Printer"), []() -> ReceiptPrinter & { return frmUserPrinterUSB_NOTCH::instance(); },
          false },
        // The serial printer for plain paper rolls, for sites that name it.
        { QStringLiteral("Serial Plain Paper Printer"),
          []() -> ReceiptPrinter & { return frmUserPrinterOri::instance(); }, false },
    };
    return models;
}

const ReceiptPrinterModel &receiptPrinterModel(const QString &choice)
{
    const QList<ReceiptPrinterModel> &models = receiptPrinterModels();
    for (const ReceiptPrinterModel &model : models) {
        if (model.choice == choice)
            return model;
    }
    for (const ReceiptPrinterModel &model : models) {
        if (model.choice == UsbPrinterChoice)
            return model;
    }
    return models.first();
}
