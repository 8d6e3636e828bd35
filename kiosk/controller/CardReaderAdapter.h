/*
 * Joins a reader form to the CardReaderPort interface: calls go down to the form, and its signals
 * come back to the listener given to listen().
 */
#pragma once

#include "kiosk/controller/engine/CardReaderPort.h"

#include <QList>
#include <QMetaObject>
#include <QObject>

class frmCardReader;

// The kiosk's card reader as the engine's port.
class CardReaderAdapter : public QObject, public CardReaderPort
{
    Q_OBJECT

public:
    explicit CardReaderAdapter(frmCardReader &reader, QObject *parent = nullptr);
    ~CardReaderAdapter() override;

    void listen(CardReaderEvents *events) override;
    bool init() override;
    void DeviceClose() override;
    bool WithReader() const override;
    void transactionBegin() override;
    void transactionEnd() override;
    void CaptureCard() override;
    void CheckMCRW() override;
    int cntFailure() const override;
    void setCntFailure(int count) override;

private:
    // Not owned: the reader must outlive the adapter.
    frmCardReader &m_reader;
    // The current listener's connections, kept so that listen() can break exactly these.
    QList<QMetaObject::Connection> m_connections;
};
