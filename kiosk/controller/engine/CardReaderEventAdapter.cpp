#include "kiosk/controller/engine/CardReaderEventAdapter.h"

#include "kiosk/controller/engine/CustomerEngine.h"

void CardReaderEventAdapter::mCardReader_CardInPosition(const QString &track1, const QString &Track2, const QString &Track3, int EncodeFault)
{
    if (!m_engine.CardReaderHeld)
        m_engine.mCardReader_CardInPosition(track1, Track2, Track3, EncodeFault);
}

void CardReaderEventAdapter::mCardReader_CardTaken()
{
    if (!m_engine.CardReaderHeld)
        m_engine.mCardReader_CardTaken();
}

void CardReaderEventAdapter::mCardReader_CardCapture()
{
    if (!m_engine.CardReaderHeld)
        m_engine.mCardReader_CardCapture();
}

void CardReaderEventAdapter::mCardReader_CardFailure(const QString &str)
{
    if (!m_engine.CardReaderHeld)
        m_engine.mCardReader_CardFailure(str);
}

void CardReaderEventAdapter::mCardReader_CardJam()
{
    if (!m_engine.CardReaderHeld)
        m_engine.mCardReader_CardJam();
}

void CardReaderEventAdapter::mCardReader_CardJamIn()
{
    if (!m_engine.CardReaderHeld)
        m_engine.mCardReader_CardJamIn();
}

void CardReaderEventAdapter::mCardReader_CardJamOut()
{
    if (!m_engine.CardReaderHeld)
        m_engine.mCardReader_CardJamOut();
}
