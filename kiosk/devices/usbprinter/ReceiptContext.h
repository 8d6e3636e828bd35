#pragma once

// What the USB receipt printer reads of the transaction controller and the
// customer screen while it lays out a receipt. The main window provides it;
// without one the printer takes an ordinary state, no retained cheque and
// English.
class ReceiptContext
{
public:
    virtual ~ReceiptContext() = default;
    // The state the customer state machine was in before the current one.
    virtual int PrevState() const = 0;
    // Documents of the current transaction kept in the retract pocket.
    virtual int GetCapturedDoc() const = 0;
    // The customer's language: 1 English, 2 Chinese.
    virtual int CurrLang() const = 0;
};
