#pragma once

#include "kiosk/controller/engine/CardReaderEvents.h"

class CustomerEngine;

// The card reader's reports and their procedures: a customer card opens the
// transaction, a supervisor card the supervisor functions. While a
// supervisor window holds the reader, its events are that window's and the
// procedures leave them.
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
    // The card validation, and the deposit takes the card facts the host needs.
    QString validateCard(const QString &track1, const QString &Track2, const QString &Track3);
    QString readCard(const QString &track1, const QString &Track2, const QString &Track3);
    void SupervisorEntry(bool customerPath);
    void CardTakeOver();
    void CardReceipt(bool expired);
    void CardFailureThreshold();

    CustomerEngine &m_engine;
};
