#include "kiosk/maintenance/MachineRestart.h"

#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemControl.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/maintenance/AccessControl.h"
#include "kiosk/maintenance/SupervisorWindow.h"
#include "kiosk/maintenance/frmSystemConfig.h"
#include "kiosk/reports/SupervisorHost.h"
#include "kiosk/reports/mainMenu.h"
#include "kiosk/reports/reportView.h"

void RestartMachineFromSupervisorWindows()
{
    frmSystemConfig *config = frmSystemConfig::current();
    mainMenu *menu = config && config->reportMenu() ? config->reportMenu() : mainMenu::current();
    if (menu && menu->host().EngineIsRunning()) {
        LogException(QString(), QStringLiteral("I"), QStringLiteral("999"), QString());
        menu->host().StopEngine();
        frmLogger::instance().DeviceClose();
        CloseJournal();
    }
    // Everything written is in the file before the machine goes down.
    if (gSettings.DBConn) {
        gSettings.DBConn->close();
        gSettings.DBConn.reset();
    }
    if (AccessControl *panel = SupervisorWindow<AccessControl>::current())
        panel->close();
    if (config)
        config->close();
    if (menu)
        menu->close();
    RebootMachine();
}
