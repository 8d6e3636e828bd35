#pragma once

// What the receipt printer in use reports to the engine.
class ReceiptPrinterEvents
{
public:
    virtual ~ReceiptPrinterEvents() = default;

    enum class Event { Failure, NearPaperEnd, PaperEnd, ReceiptDelivered, TicketTaken };
    virtual void receiptPrinterEvent(Event event) = 0;
};
