#pragma once

class CardReaderEvents;

// The card reader as the engine drives it. The engine hears it from its
// making on.
class CardReaderPort
{
public:
    virtual ~CardReaderPort() = default;

    virtual void listen(CardReaderEvents *events) = 0;

    // False when the reader did not come up.
    virtual bool init() = 0;
    virtual void DeviceClose() = 0;
    // Whether the kiosk has a card reader at all.
    virtual bool WithReader() const = 0;
    // A customer's visit: the reader takes cards from its begin to its end.
    virtual void transactionBegin() = 0;
    virtual void transactionEnd() = 0;
    // Keeps the card the customer did not take.
    virtual void CaptureCard() = 0;
    // Asks the reader for its status; its answer comes as a report.
    virtual void CheckMCRW() = 0;
    // The reader's failures since the count was last cleared.
    virtual int cntFailure() const = 0;
    virtual void setCntFailure(int count) = 0;
};
