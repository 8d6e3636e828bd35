#pragma once

#include "kiosk/devices/printing/ReceiptPrinter.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

// The one owner of the receipt printer in use, and the one place that knows
// which it is (what the program once kept as the flag UsbPrinterInUse). It
// takes the model the stored choice names (chooseStored) at start-up and at
// each bring-up of the devices; the printer choice's window (frmPrinterConfig)
// stores the choice. Whoever prints asks it for the printer in use, and
// whoever handles the printer's events hears them from it.
class ReceiptPrinters : public QObject
{
    Q_OBJECT

public:
    static ReceiptPrinters &instance();

    // Takes the model of the choice's text (the default model for a text
    // that names none) and passes on its printer's events from now on.
    void choose(const QString &choice);
    // Takes the model of the stored choice: the USB printer unless the text
    // is exactly "Serial Printer" or another registered model's.
    void chooseStored();
    // The stored choice's text, as the INI file holds it ([Printer]
    // "Printer Type").
    static QString storedChoice();
    // The choice text of the model in use.
    QString choice() const { return m_choice; }
    ReceiptPrinter &inUse();
    // The state the card host hears of the printer in use (ReceiptPrinter::
    // hostState); 0 before one is taken.
    int hostState() const;

    // Tests put a printer of their own in use; nullptr gives the chosen
    // model's back.
    void useInstead(ReceiptPrinter *printer);

    // The holder's print release, handed to the printer in use (and to the
    // next one taken); nullptr takes it back.
    void setPrintRelease(PrintRelease *release);

signals:
    // The events of the printer in use.
    void Failure();
    void NearPaperEnd();
    void PaperEnd();
    void ReceiptDelivered();
    void TicketTaken();

private:
    ReceiptPrinters() = default;
    void attach(ReceiptPrinter *printer);

    QString m_choice;
    // Guarded: a test's printer may go before the owner does.
    QPointer<ReceiptPrinter> m_chosen;
    QPointer<ReceiptPrinter> m_instead;
    QPointer<ReceiptPrinter> m_attached;
    PrintRelease *m_release = nullptr;
    QList<QMetaObject::Connection> m_connections;
};
