#pragma once

#include <QString>

// What the card reader reports to the engine, under the procedures' names.
class CardReaderEvents
{
public:
    virtual ~CardReaderEvents() = default;

    virtual void mCardReader_CardInPosition(const QString &track1, const QString &Track2, const QString &Track3,
                                            int EncodeFault) = 0;
    virtual void mCardReader_CardTaken() = 0;
    virtual void mCardReader_CardCapture() = 0;
    virtual void mCardReader_CardFailure(const QString &str) = 0;
    virtual void mCardReader_CardJam() = 0;
    virtual void mCardReader_CardJamIn() = 0;
    virtual void mCardReader_CardJamOut() = 0;
};
