#pragma once

#include "kiosk/controller/engine/HostAgentEvents.h"

class CustomerEngine;

// The host agent's reports and their procedures: the card host's replies to
// the deposit, the parameters, the link test and the uploads.
class HostAgentEventAdapter : public HostAgentEvents
{
public:
    explicit HostAgentEventAdapter(CustomerEngine &engine) : m_engine(engine) { }

    void mAgent_RADready(bool sta) override;
    void mAgent_OEX2037(bool sta) override;
    void mAgent_CQDReady(bool sta, const QString &rej_code) override;
    void mAgent_CQCready(bool sta, const QString &rej_code) override;
    void mAgent_CLTready(bool sta) override;
    void mAgent_Paramready(const QString &errcd) override;
    void mAgent_ImageCD(const QString &errcd) override;
    void mAgent_UploaderEvt(const QString &errcd) override;
    void mAgent_LinkTest(const QString &errcd) override;

private:
    void askSorterGroupFile();
    void depositHostFailure(const QString &rejcd);

    CustomerEngine &m_engine;
};
