#pragma once

#include "kiosk/controller/engine/ReceiptPrinterEvents.h"

class CustomerEngine;

// The receipt printer's reports and their procedures. The two families of
// reports, a printer with a presenter's (mUserPrinter_*) and one without
// (mUserPrinterUsb_*), share the procedures, which take the kind.
class ReceiptPrinterEventAdapter : public ReceiptPrinterEvents
{
public:
    explicit ReceiptPrinterEventAdapter(CustomerEngine &engine) : m_engine(engine) { }

    void receiptPrinterEvent(Event event) override;

    void ReceiptDelivered(bool presenter);
    void TicketTaken(bool presenter);
    void NearPaperEnd(bool presenter);
    void PaperEnd(bool presenter);
    void PrinterFailure(bool presenter);

private:
    CustomerEngine &m_engine;
};
