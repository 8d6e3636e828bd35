/*
 * Passes the host agent's signals on to the engine as calls on a HostAgentEvents listener, and the
 * engine's requests to the agent as plain calls. Requests go straight through without checks or
 * state of their own. Answers come back through the connections that listen() makes, so none reach
 * the engine until it has been called with a listener. One listener is served at a time.
 */
#include "kiosk/controller/engine/HostAgentAdapter.h"

#include "kiosk/controller/engine/HostAgentEvents.h"
#include "kiosk/host/frmAgent.h"

// The agent is held by reference and not owned, so it must outlive the adapter; the destructor
// does not touch its lifetime.
HostAgentAdapter::HostAgentAdapter(frmAgent &agent, QObject *parent) : QObject(parent), m_agent(agent) { }

HostAgentAdapter::~HostAgentAdapter()
{
    // Drops the connections while the adapter's members still exist.
    listen(nullptr);
}

void HostAgentAdapter::listen(HostAgentEvents *events)
{
    // The old connections go first, so a second call replaces the listener; otherwise one signal
    // would be delivered twice.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    // A null listener means disconnecting only.
    if (!events)
        return;
    // The lambdas keep the bare listener pointer. A listener that is destroyed before the adapter
    // must first be taken off with listen(nullptr).
    m_connections = {
        connect(&m_agent, &frmAgent::RADready, this, [events](bool sta) { events->mAgent_RADready(sta); }),
        connect(&m_agent, &frmAgent::OEX2037, this, [events](bool sta) { events->mAgent_OEX2037(sta); }),
        connect(&m_agent, &frmAgent::CQDready, this,
                [events](bool sta, const QString &code) { events->mAgent_CQDReady(sta, code); }),
        connect(&m_agent, &frmAgent::CQCready, this,
                [events](bool sta, const QString &code) { events->mAgent_CQCready(sta, code); }),
        connect(&m_agent, &frmAgent::CLTready, this, [events](bool sta) { events->mAgent_CLTready(sta); }),
        connect(&m_agent, &frmAgent::Paramready, this,
                [events](const QString &errcd) { events->mAgent_Paramready(errcd); }),
        connect(&m_agent, &frmAgent::ImageCD, this, [events](const QString &errcd) { events->mAgent_ImageCD(errcd); }),
        connect(&m_agent, &frmAgent::UploaderEvt, this,
                [events](const QString &errcd) { events->mAgent_UploaderEvt(errcd); }),
        connect(&m_agent, &frmAgent::LinkTest, this,
                [events](const QString &errcd) { events->mAgent_LinkTest(errcd); }),
    };
}

void HostAgentAdapter::init()
{
    m_agent.init();
}

void HostAgentAdapter::DeviceClose()
{
    m_agent.DeviceClose();
}

bool HostAgentAdapter::TeskisOK() const
{
    return m_agent.TeskisOK();
}

bool HostAgentAdapter::JoxisOK() const
{
    return m_agent.JoxisOK();
}

bool HostAgentAdapter::IsAgentOK() const
{
    return m_agent.IsAgentOK();
}

void HostAgentAdapter::sendOEX(const QString &excd)
{
    m_agent.sendOEX(excd);
}

void HostAgentAdapter::sendRAD()
{
    m_agent.sendRAD();
}

void HostAgentAdapter::sendCLT()
{
    m_agent.sendCLT();
}

void HostAgentAdapter::KeepsendCLT()
{
    m_agent.KeepsendCLT();
}

void HostAgentAdapter::sendCQDC(const Deposit &deposit, const QString &trxType, const QString &trxCorrCd)
{
    m_agent.sendCQDC(deposit, trxType, trxCorrCd);
}

void HostAgentAdapter::ResendCQC()
{
    m_agent.ResendCQC();
}

void HostAgentAdapter::GetConfigFile(const QDate &cleardate)
{
    m_agent.GetConfigFile(cleardate);
}

void HostAgentAdapter::CheckJoxAvail()
{
    m_agent.CheckJoxAvail();
}

void HostAgentAdapter::JoxStartup()
{
    m_agent.JoxStartup();
}

void HostAgentAdapter::Halt()
{
    m_agent.Halt();
}

void HostAgentAdapter::TotalChequeProcess(int noOfCheque)
{
    m_agent.TotalChequeProcess(noOfCheque);
}
