#pragma once

#include "kiosk/foundation/Receipt.h"

#include <QString>

class ReceiptPrinterEvents;

// The receipt printer in use, whichever model the site chose, as the engine
// drives it. The engine hears it from its making on.
class ReceiptPrinterPort
{
public:
    virtual ~ReceiptPrinterPort() = default;

    virtual void listen(ReceiptPrinterEvents *events) = 0;

    // Takes the model the site chose into use (at each bring-up).
    virtual void useChosenPrinter() = 0;
    // What the model is like: how the log names it, whether its tickets wait
    // in a presenter, whether it stays open between uses, the width in dots
    // of its cheque pictures, whether it is attached by USB.
    virtual QString displayName() const = 0;
    virtual bool hasPresenter() const = 0;
    virtual bool staysOpen() const = 0;
    virtual int pictureWidth() const = 0;
    virtual bool connectsByUsb() const = 0;

    virtual bool open(bool testPrint) = 0;
    virtual void close() = 0;
    virtual bool working() const = 0;
    // Discards what is not printed yet.
    virtual void flush() = 0;
    // The deposit's receipt, printed once released; a cheque picture just
    // handed over for the receipt to come.
    virtual void printReceipt(const Receipt &receipt) = 0;
    virtual void pictureTaken(const QString &file) = 0;

    // The print release: the printers print their queue while it is set.
    virtual bool blnStartPrint() const = 0;
    virtual void setBlnStartPrint(bool value) = 0;
};
