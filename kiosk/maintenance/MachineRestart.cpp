#include "kiosk/maintenance/MachineRestart.h"

#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/Journal.h"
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
    mainMenu *menu = mainMenu::current();
    if (menu && menu->host().EngineIsRunning()) {
        LogException(QString(), QStringLiteral("I"), QStringLiteral("999"), QString());
        menu->host().StopEngine();
        frmLogger::instance().DeviceClose();
        CloseJournal();
    }
    if (AccessControl *panel = SupervisorWindow<AccessControl>::current())
        panel->close();
    if (frmSystemConfig *config = frmSystemConfig::current())
        config->close();
    if (menu)
        menu->close();
    RebootMachine();
}
