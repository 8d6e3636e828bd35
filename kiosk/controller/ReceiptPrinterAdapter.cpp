/*
 * Sends the engine's receipt printer calls to whichever printer is in use and reports the
 * printers' signals to one listener as event codes. The printer is looked up again at each call
 * through inUse(), so a change of model takes effect at the next call. The adapter also owns the
 * print release: the printers hold a pointer to it from construction until destruction, and the
 * engine sets it through this class.
 */
#include "kiosk/controller/ReceiptPrinterAdapter.h"

#include "kiosk/controller/engine/ReceiptPrinterEvents.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinters.h"

ReceiptPrinterAdapter::ReceiptPrinterAdapter(ReceiptPrinters &printers, QObject *parent)
    : QObject(parent)
    , m_printers(printers)
{
    // The printers get the address of a member, so the adapter must stay where it is and take the
    // pointer back before it goes.
    m_printers.setPrintRelease(&m_release);
}

ReceiptPrinterAdapter::~ReceiptPrinterAdapter()
{
    listen(nullptr);
    // The program-wide printers outlive the adapter: they must not keep its
    // print release.
    m_printers.setPrintRelease(nullptr);
}

void ReceiptPrinterAdapter::listen(ReceiptPrinterEvents *events)
{
    // Dropping the earlier connections first keeps a repeated call from reporting each event
    // twice.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    if (!events)
        return;
    using Event = ReceiptPrinterEvents::Event;
    // Makes one handler for each event code. The returned lambda copies the listener pointer and
    // the code, because it is called long after this function has returned.
    const auto report = [events](Event event) { return [events, event] { events->receiptPrinterEvent(event); }; };
    // The signals come from the printers' owner and not from one model, so these connections need
    // not be made again when the printer in use changes.
    m_connections = {
        connect(&m_printers, &ReceiptPrinters::Failure, this, report(Event::Failure)),
        connect(&m_printers, &ReceiptPrinters::NearPaperEnd, this, report(Event::NearPaperEnd)),
        connect(&m_printers, &ReceiptPrinters::PaperEnd, this, report(Event::PaperEnd)),
        connect(&m_printers, &ReceiptPrinters::ReceiptDelivered, this, report(Event::ReceiptDelivered)),
        connect(&m_printers, &ReceiptPrinters::TicketTaken, this, report(Event::TicketTaken)),
    };
}

ReceiptPrinter &ReceiptPrinterAdapter::inUse() const
{
    // The reference is for immediate use: one kept across useChosenPrinter() may no longer be the
    // printer in use.
    return m_printers.inUse();
}

void ReceiptPrinterAdapter::useChosenPrinter()
{
    m_printers.chooseStored();
}

QString ReceiptPrinterAdapter::displayName() const
{
    return inUse().displayName();
}

bool ReceiptPrinterAdapter::hasPresenter() const
{
    return inUse().hasPresenter();
}

bool ReceiptPrinterAdapter::staysOpen() const
{
    return inUse().staysOpen();
}

int ReceiptPrinterAdapter::pictureWidth() const
{
    return inUse().pictureWidth();
}

bool ReceiptPrinterAdapter::connectsByUsb() const
{
    return inUse().connectsByUsb();
}

bool ReceiptPrinterAdapter::open(bool testPrint)
{
    return inUse().open(testPrint);
}

void ReceiptPrinterAdapter::close()
{
    inUse().close();
}

bool ReceiptPrinterAdapter::working() const
{
    return inUse().working();
}

void ReceiptPrinterAdapter::flush()
{
    inUse().flush();
}

void ReceiptPrinterAdapter::printReceipt(const Receipt &receipt)
{
    inUse().printReceipt(receipt);
}

void ReceiptPrinterAdapter::pictureTaken(const QString &file)
{
    inUse().pictureTaken(file);
}

bool ReceiptPrinterAdapter::blnStartPrint() const
{
    return m_release.blnStartPrint();
}

void ReceiptPrinterAdapter::setBlnStartPrint(bool value)
{
    m_release.setBlnStartPrint(value);
}
