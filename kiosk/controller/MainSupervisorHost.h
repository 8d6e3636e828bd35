/*
 * One object serves two interfaces, the supervisor's and maintenance's, and answers both from the
 * engine, the host agent and the customer screen it was built with. It keeps no state of its own,
 * so a call sees or changes what those objects hold at that moment.
 */
#pragma once

#include "kiosk/maintenance/MaintenanceHost.h"
#include "kiosk/supervisor/SupervisorHost.h"

class CustomerEngine;
class WindowCustomerScreen;

// The customer engine as the supervisor's report menu and maintenance windows see it.
class MainSupervisorHost : public SupervisorHost, public MaintenanceHost
{
public:
    MainSupervisorHost(CustomerEngine &engine, frmAgent &agent, WindowCustomerScreen &customerScreen)
        : m_engine(engine)
        , m_agent(agent)
        , m_customerScreen(customerScreen)
    {
    }

    bool EngineIsRunning() const override;
    void StopEngine() override;
    void ReStartEngine() override;
    void SendTimeout(CustomerState state) override;
    bool checkPassCutOff() override;
    QString transBusinessDate() const override;
    frmAgent *agent() override;
    void ResetChequeProcess() override;
    bool showOtherFunctions(mainMenu &menu) override;
    void reloadAdvertisements() override;
    QString firstSupervisorNumber() const override;
    void holdCardReader(bool held) override;
    // Does nothing while the agent's uploader is halted; otherwise stops it and starts it again.
    void restartUploader() override;
    void closeHostAgent() override;
    void openHostAgent() override;
    ReportMenu *loadedReportMenu() override;

private:
    // None of the three is owned: they must outlive this object.
    CustomerEngine &m_engine;
    frmAgent &m_agent;
    WindowCustomerScreen &m_customerScreen;
};
