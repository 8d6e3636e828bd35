#pragma once

#include "kiosk/reports/SupervisorHost.h"

class frmMain;

// The main window as the supervisor's report menu sees it.
class MainSupervisorHost : public SupervisorHost
{
public:
    explicit MainSupervisorHost(frmMain &window) : m_window(window) { }

    bool EngineIsRunning() const override;
    void StopEngine() override;
    void ReStartEngine() override;
    void SendTimeout(int state) override;
    bool checkPassCutOff() override;
    frmAgent *agent() override;
    void ResetChequeProcess() override;

private:
    frmMain &m_window;
};
