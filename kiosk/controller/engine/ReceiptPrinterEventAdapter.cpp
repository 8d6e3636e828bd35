#include "kiosk/controller/engine/ReceiptPrinterEventAdapter.h"

#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/controller/engine/ReceiptPrinterPort.h"

#include <functional>

namespace {

using Handler = std::function<void(CustomerEngine &)>;

// Each report by the printer's kind: with a presenter (the serial printer's
// mUserPrinter_* procedures), without one (the USB printer's
// mUserPrinterUsb_* procedures).
struct PrinterEventRow
{
    ReceiptPrinterEvents::Event event;
    Handler withPresenter;
    Handler withoutPresenter;
};

const PrinterEventRow &rowOf(ReceiptPrinterEvents::Event event)
{
    using Event = ReceiptPrinterEvents::Event;
    static const PrinterEventRow rows[] = {
        { Event::ReceiptDelivered, [](CustomerEngine &e) { e.ReceiptDelivered(true); },
          [](CustomerEngine &e) { e.ReceiptDelivered(false); } },
        { Event::TicketTaken, [](CustomerEngine &e) { e.TicketTaken(); }, [](CustomerEngine &e) { e.TicketTaken(); } },
        { Event::NearPaperEnd, [](CustomerEngine &e) { e.NearPaperEnd(); },
          [](CustomerEngine &e) { e.NearPaperEnd(); } },
        { Event::PaperEnd, [](CustomerEngine &e) { e.PaperEnd(); }, [](CustomerEngine &e) { e.PaperEnd(); } },
        { Event::Failure, [](CustomerEngine &e) { e.PrinterFailure(true); },
          [](CustomerEngine &e) { e.PrinterFailure(false); } },
    };
    for (const PrinterEventRow &row : rows)
        if (row.event == event)
            return row;
    return rows[0];
}

} // namespace

void ReceiptPrinterEventAdapter::receiptPrinterEvent(Event event)
{
    const PrinterEventRow &row = rowOf(event);
    (m_engine.receiptPrinter().hasPresenter() ? row.withPresenter : row.withoutPresenter)(m_engine);
}
