/*
 * Keeps track of which receipt printer is in use and passes its signals on, so that listeners
 * connect to this one object whatever the model. A printer is chosen by text, and another can be
 * set to stand in for it. attach() switches between them, moving the signal connections and the
 * holder's print release together. The release is remembered here, so a printer attached later
 * receives it too.
 */
#include "kiosk/devices/receiptprinter/ReceiptPrinters.h"

#include "kiosk/devices/receiptprinter/ReceiptPrinterModels.h"
#include "kiosk/foundation/ProgramSettings.h"

ReceiptPrinters &ReceiptPrinters::instance()
{
    static ReceiptPrinters *owner = new ReceiptPrinters;
    return *owner;
}

void ReceiptPrinters::choose(const QString &choice)
{
    const ReceiptPrinterModel &model = receiptPrinterModel(choice);
    ReceiptPrinter *printer = &model.printer();
    // A printer taken into use has reported nothing yet: the card host hears
    // it ready until it reads its status.
    if (m_chosen && m_chosen != printer)
        printer->setHostState(0);
    m_choice = model.choice;
    m_chosen = printer;
    attach(m_instead ? m_instead : m_chosen);
}

void ReceiptPrinters::chooseStored()
{
    choose(storedChoice());
}

QString ReceiptPrinters::storedChoice()
{
    return gSettings.readIni(QStringLiteral("Printer"), QStringLiteral("Printer Type"));
}

int ReceiptPrinters::hostState() const
{
    return m_attached ? m_attached->hostState() : 0;
}

ReceiptPrinter &ReceiptPrinters::inUse()
{
    // choose() leaves a printer attached in every case, which makes the dereference below valid.
    if (!m_attached)
        choose(m_choice);
    return *m_attached;
}

void ReceiptPrinters::useInstead(ReceiptPrinter *printer)
{
    // Null ends the replacement: the chosen printer returns, or, if none was chosen yet, nothing
    // is attached until inUse() or choose() is called.
    m_instead = printer;
    if (printer)
        attach(printer);
    else if (m_chosen)
        attach(m_chosen);
    else
        attach(nullptr);
}

void ReceiptPrinters::setPrintRelease(PrintRelease *release)
{
    m_release = release;
    if (m_attached)
        m_attached->setPrintRelease(release);
}

void ReceiptPrinters::attach(ReceiptPrinter *printer)
{
    if (printer == m_attached)
        return;
    // Without this the printer put aside would still have its signals forwarded.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    // The printer put aside keeps no holder's release: only the one in use
    // prints what the holder releases.
    if (m_attached && m_release)
        m_attached->setPrintRelease(nullptr);
    m_attached = printer;
    if (!printer)
        return;
    if (m_release)
        printer->setPrintRelease(m_release);
    m_connections << connect(printer, &ReceiptPrinter::Failure, this, &ReceiptPrinters::Failure)
                  << connect(printer, &ReceiptPrinter::NearPaperEnd, this, &ReceiptPrinters::NearPaperEnd)
                  << connect(printer, &ReceiptPrinter::PaperEnd, this, &ReceiptPrinters::PaperEnd)
                  << connect(printer, &ReceiptPrinter::ReceiptDelivered, this, &ReceiptPrinters::ReceiptDelivered)
                  << connect(printer, &ReceiptPrinter::TicketTaken, this, &ReceiptPrinters::TicketTaken);
}
