#pragma once

#include "kiosk/devices/printing/PrintRelease.h"
#include "kiosk/foundation/Receipt.h"

#include <QObject>
#include <QString>

class QWidget;

// A receipt printer as the kiosk uses it, whatever its model and paper: it
// renders the receipt the transaction controller built, prints the
// supervisor's files and its alignment pattern, and raises the five events
// its holder handles. Each model lives in a folder of its own and is
// registered once (ReceiptPrinterModels.h); ReceiptPrinters owns the one in
// use.
class ReceiptPrinter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // What the model is like, for its holder.
    // How the log names it: "Serial printer", "USB printer".
    virtual QString displayName() const = 0;
    // Its tickets wait in a presenter until the customer takes them
    // (TicketTaken); without one a ticket is out once it is printed.
    virtual bool hasPresenter() const = 0;
    // It stays open between uses, watched by a status poll of its own;
    // otherwise it is opened for each use and closed after it.
    virtual bool staysOpen() const = 0;
    // Width in dots of the cheque pictures the scanner dithers for it.
    virtual int pictureWidth() const = 0;
    // It is attached by USB: only then does the account choice offer a card's
    // second account.
    virtual bool connectsByUsb() const = 0;

    // The state the card host hears in every request while this printer is
    // in use: 0 ready, 1 paper end, 2 near paper end, 3 not responding. Set
    // by the printer's status reading; a printer that reads none stays ready.
    int hostState() const { return m_hostState; }
    void setHostState(int state) { m_hostState = state; }

    // Device life: open (with the start-up print when asked), close, whether
    // it is open and usable, and the discarding of what is not yet printed.
    virtual bool open(bool testPrint) = 0;
    virtual void close() = 0;
    virtual bool working() const = 0;
    virtual void flush() = 0;

    // The receipt in its parts: the head (repeat: again at the top of a
    // continuation page), one cheque picture, the cut after the given number
    // of documents (-1: a page break).
    virtual void head(const Receipt &receipt, bool repeat) = 0;
    virtual void picture(const QString &file) = 0;
    // A cheque picture the scanner has just handed over for the receipt to
    // come: a printer that prints masked pictures may mask it at once, so no
    // code line waits on disk unmasked.
    virtual void pictureTaken(const QString &file) { Q_UNUSED(file) }
    virtual void cut(int documents) = 0;
    // The whole receipt: its head, its pictures and its cut. It goes on
    // paper once the holder gives the print release.
    void printReceipt(const Receipt &receipt);

    // Print services: a text file (a line starting "!-" cuts the page),
    // false when the printer did not take it; the alignment pattern
    // (1: a blank form, else the test pattern).
    virtual bool printFile(const QString &fileName) = 0;
    virtual bool align(int whichToPrint) = 0;
    // The printer test of the device windows: the text and, where the
    // printer can, the picture; false when the printer did not take them.
    virtual bool testPrint(const QString &text, const QString &picture) = 0;
    // Keeps the event loop running while what was released is still being
    // printed, at most limitMs; true when it was delivered.
    virtual bool waitForDelivery(int limitMs) = 0;
    // Takes the print release back from a printout that was not delivered.
    virtual void withdrawPrintRelease() = 0;

    // The holder's print release; nullptr: the printer's own.
    virtual void setPrintRelease(PrintRelease *release) = 0;
    // The model's settings dialog, modal.
    virtual void showSettings(QWidget *parent) = 0;

signals:
    void Failure();
    void NearPaperEnd();
    void PaperEnd();
    void ReceiptDelivered();
    void TicketTaken();

private:
    int m_hostState = 0;
};
