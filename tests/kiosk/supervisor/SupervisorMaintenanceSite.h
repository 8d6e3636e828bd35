#pragma once

#include "FakeSupervisorHost.h"

#include "kiosk/supervisor/mainMenu.h"
#include "kiosk/supervisor/reportView.h"
#include "tests/kiosk/maintenance/MaintenanceSite.h"

// The maintenance site with the real report menu: its "08" opens the other
// functions as the kiosk opens them.
class SupervisorMaintenanceSite : public MaintenanceSiteWith<FakeSupervisorHost>
{
protected:
    void SetUp() override
    {
        MaintenanceSiteWith<FakeSupervisorHost>::SetUp();
        host.offersOtherFunctions = true;
    }
    void TearDown() override
    {
        delete frmSystemConfig::current();
        delete mainMenu::current();
        MaintenanceSiteWith<FakeSupervisorHost>::TearDown();
    }
};
