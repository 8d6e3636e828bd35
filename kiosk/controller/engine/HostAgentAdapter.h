#pragma once

#include "kiosk/controller/engine/HostAgentPort.h"

#include <QMetaObject>
#include <QObject>

class frmAgent;

// The kiosk's host agent as the engine's port. The agent is Qt Core, like
// the engine, so the adapter lives beside the engine and the engine's tests
// drive a real agent that never connects.
class HostAgentAdapter : public QObject, public HostAgentPort
{
    Q_OBJECT

public:
    explicit HostAgentAdapter(frmAgent &agent, QObject *parent = nullptr);
    ~HostAgentAdapter() override;

    frmAgent &agent() const { return m_agent; }

    void listen(HostAgentEvents *events) override;
    void init() override;
    void DeviceClose() override;
    bool TeskisOK() const override;
    bool JoxisOK() const override;
    bool IsAgentOK() const override;
    void sendOEX(const QString &excd) override;
    void sendRAD() override;
    void sendCLT() override;
    void KeepsendCLT() override;
    void sendCQDC(const Deposit &deposit, const QString &trxType, const QString &trxCorrCd) override;
    void ResendCQC() override;
    void GetConfigFile(const QDate &cleardate) override;
    void CheckJoxAvail() override;
    void JoxStartup() override;
    void Halt() override;
    void TotalChequeProcess(int noOfCheque) override;

private:
    frmAgent &m_agent;
    QList<QMetaObject::Connection> m_connections;
};
