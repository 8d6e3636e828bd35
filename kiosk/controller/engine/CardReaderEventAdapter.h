#pragma once

#include "kiosk/controller/engine/CardReaderEvents.h"

class CustomerEngine;

// The card reader's reports, handed to the engine's procedures unless a
// supervisor window holds the reader: its events are that window's then.
class CardReaderEventAdapter : public CardReaderEvents
{
public:
    explicit CardReaderEventAdapter(CustomerEngine &engine) : m_engine(engine) { }

    void mCardReader_CardInPosition(const QString &track1, const QString &Track2, const QString &Track3, int EncodeFault) override;
    void mCardReader_CardTaken() override;
    void mCardReader_CardCapture() override;
    void mCardReader_CardFailure(const QString &str) override;
    void mCardReader_CardJam() override;
    void mCardReader_CardJamIn() override;
    void mCardReader_CardJamOut() override;

private:
    CustomerEngine &m_engine;
};
