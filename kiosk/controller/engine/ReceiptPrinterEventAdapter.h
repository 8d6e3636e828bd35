#pragma once

#include "kiosk/controller/engine/ReceiptPrinterEvents.h"

class CustomerEngine;

// The receipt printer's reports, handed to the engine's procedure for the
// printer's kind: with a presenter (mUserPrinter_*) or without one
// (mUserPrinterUsb_*).
class ReceiptPrinterEventAdapter : public ReceiptPrinterEvents
{
public:
    explicit ReceiptPrinterEventAdapter(CustomerEngine &engine) : m_engine(engine) { }

    void receiptPrinterEvent(Event event) override;

private:
    CustomerEngine &m_engine;
};
