#pragma once

#include "kiosk/maintenance/frmSystemConfig.h"
#include "kiosk/supervisor/SupervisorHost.h"
#include "kiosk/supervisor/mainMenu.h"
#include "tests/kiosk/maintenance/FakeMaintenanceHost.h"

#include <QString>

// The main window as the supervisor's windows see it: the report menu's
// host, and the maintenance windows' host once it offers the other functions.
class FakeSupervisorHost : public SupervisorHost, public FakeMaintenanceHost
{
public:
    bool EngineIsRunning() const override { return FakeMaintenanceHost::EngineIsRunning(); }
    void StopEngine() override { FakeMaintenanceHost::StopEngine(); }
    void ReStartEngine() override { FakeMaintenanceHost::ReStartEngine(); }
    void SendTimeout(CustomerState state) override
    {
        calls << QStringLiteral("SendTimeout %1").arg(stateNumber(state));
    }
    bool checkPassCutOff() override
    {
        calls << QStringLiteral("checkPassCutOff");
        businessDate = QStringLiteral("2026-03-05");
        return true;
    }
    QString transBusinessDate() const override { return businessDate; }
    frmAgent *agent() override { return agentObject; }
    void ResetChequeProcess() override { calls << QStringLiteral("ResetChequeProcess"); }
    // The other functions open as the kiosk opens them, once offered.
    bool showOtherFunctions(mainMenu &menu) override
    {
        if (!offersOtherFunctions)
            return false;
        frmSystemConfig::showForMenu(menu, *this);
        return true;
    }
    ReportMenu *loadedReportMenu() override { return mainMenu::current(); }

    bool offersOtherFunctions = false;
    // The business date of the main window's transaction record.
    QString businessDate;
    frmAgent *agentObject = nullptr;
};
