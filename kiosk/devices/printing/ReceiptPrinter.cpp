/*
 * Prints a receipt through the model's own head, picture and cut, in that order.
 */
#include "kiosk/devices/printing/ReceiptPrinter.h"

void ReceiptPrinter::printReceipt(const Receipt &receipt)
{
    head(receipt, false);
    for (const QString &file : receipt.pictures)
        picture(file);
    if (receipt.cut)
        cut(*receipt.cut);
}
