#include "kiosk/controller/engine/HostAgentEventAdapter.h"

#include "kiosk/controller/engine/CustomerEngine.h"

void HostAgentEventAdapter::mAgent_RADready(bool sta)
{
    m_engine.mAgent_RADready(sta);
}

void HostAgentEventAdapter::mAgent_OEX2037(bool sta)
{
    m_engine.mAgent_OEX2037(sta);
}

void HostAgentEventAdapter::mAgent_CQDReady(bool sta, const QString &rej_code)
{
    m_engine.mAgent_CQDReady(sta, rej_code);
}

void HostAgentEventAdapter::mAgent_CQCready(bool sta, const QString &rej_code)
{
    m_engine.mAgent_CQCready(sta, rej_code);
}

void HostAgentEventAdapter::mAgent_CLTready(bool sta)
{
    m_engine.mAgent_CLTready(sta);
}

void HostAgentEventAdapter::mAgent_Paramready(const QString &errcd)
{
    m_engine.mAgent_Paramready(errcd);
}

void HostAgentEventAdapter::mAgent_ImageCD(const QString &errcd)
{
    m_engine.mAgent_ImageCD(errcd);
}

void HostAgentEventAdapter::mAgent_UploaderEvt(const QString &errcd)
{
    m_engine.mAgent_UploaderEvt(errcd);
}

void HostAgentEventAdapter::mAgent_LinkTest(const QString &errcd)
{
    m_engine.mAgent_LinkTest(errcd);
}
