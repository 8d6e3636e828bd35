#pragma once

#include <QList>
#include <QString>

#include <functional>

class ReceiptPrinter;

// The receipt printer models the kiosk can use, by the printer choice's text
// for them. A new model is a folder of its own and one entry in the list.
struct ReceiptPrinterModel
{
    // The text the printer choice stores for it ([Printer] "Printer Type").
    QString choice;
    // The program's printer of this model, made on first use.
    std::function<ReceiptPrinter &()> printer;
    // Whether the printer choice's window offers it; a model it does not
    // offer is taken only when the INI file names it.
    bool offered = true;
};

const QList<ReceiptPrinterModel> &receiptPrinterModels();
// The model whose text the choice is, exactly; the default model (the
// USB printer) for any other text.
const ReceiptPrinterModel &receiptPrinterModel(const QString &choice);
