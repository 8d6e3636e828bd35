/*
 * Passes each card reader call straight to the reader form it was given, and turns that form's
 * signals into calls on one listener. listen() decides who hears them: it breaks the connections
 * it made before and then makes new ones, so at most one listener is served at a time. The
 * listener is kept as a bare pointer inside those connections, so it must stay alive until
 * listen() is called again or the adapter is destroyed.
 */
#include "kiosk/controller/CardReaderAdapter.h"

#include "kiosk/controller/engine/CardReaderEvents.h"
#include "kiosk/devices/cardreader/frmCardReader.h"

CardReaderAdapter::CardReaderAdapter(frmCardReader &reader, QObject *parent) : QObject(parent), m_reader(reader) { }

CardReaderAdapter::~CardReaderAdapter()
{
    listen(nullptr);
}

void CardReaderAdapter::listen(CardReaderEvents *events)
{
    // Only the stored connections are broken, so other objects connected to the same reader keep
    // theirs. Without this step a second call to listen() would report each card event twice.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    // A null listener leaves the adapter silent: calls still reach the reader, but its signals go
    // nowhere from here.
    if (!events)
        return;
    frmCardReader *r = &m_reader;
    m_connections = {
        connect(r, &frmCardReader::CardInPosition, this,
                [events](const QString &track1, const QString &track2, const QString &track3, int fault) {
                    events->mCardReader_CardInPosition(track1, track2, track3, fault);
                }),
        connect(r, &frmCardReader::CardTaken, this, [events] { events->mCardReader_CardTaken(); }),
        connect(r, &frmCardReader::CardCapture, this, [events] { events->mCardReader_CardCapture(); }),
        connect(r, &frmCardReader::CardFailure, this,
                [events](const QString &str) { events->mCardReader_CardFailure(str); }),
        connect(r, &frmCardReader::CardJam, this, [events] { events->mCardReader_CardJam(); }),
        connect(r, &frmCardReader::CardJamIn, this, [events] { events->mCardReader_CardJamIn(); }),
        connect(r, &frmCardReader::CardJamOut, this, [events] { events->mCardReader_CardJamOut(); }),
    };
}

bool CardReaderAdapter::init()
{
    return m_reader.init();
}

void CardReaderAdapter::DeviceClose()
{
    m_reader.DeviceClose();
}

bool CardReaderAdapter::WithReader() const
{
    return m_reader.WithReader();
}

void CardReaderAdapter::transactionBegin()
{
    m_reader.transactionBegin();
}

void CardReaderAdapter::transactionEnd()
{
    m_reader.transactionEnd();
}

void CardReaderAdapter::CaptureCard()
{
    m_reader.CaptureCard();
}

void CardReaderAdapter::CheckMCRW()
{
    m_reader.CheckMCRW();
}

int CardReaderAdapter::cntFailure() const
{
    return m_reader.cntFailure();
}

void CardReaderAdapter::setCntFailure(int count)
{
    m_reader.setCntFailure(count);
}
