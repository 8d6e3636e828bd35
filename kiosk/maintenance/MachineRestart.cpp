#include "kiosk/maintenance/MachineRestart.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/ProgramStartup.h"
#include "kiosk/foundation/SystemControl.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/maintenance/AccessControl.h"
#include "kiosk/maintenance/MaintenanceHost.h"
#include "kiosk/maintenance/ReportMenu.h"
#include "kiosk/maintenance/SupervisorJournal.h"
#include "kiosk/maintenance/SupervisorWindow.h"
#include "kiosk/maintenance/frmSystemConfig.h"
#include "platform/Prompter.h"

namespace {

// The program goes on as before the loading, its database, journal and
// engine as the supervisor's menu would have left them; what was loaded
// waits for the machine's next start.
void carryOnWithoutRestart(MaintenanceHost *host, bool engineWasRunning)
{
    if (gSettings.DBConn) {
        QString error;
        if (!gSettings.DBConn->open(gSettings.DatabaseFile, &error)) {
            logErrorEntry({ 0, QStringLiteral("SQLite"), error },
                          QStringLiteral("RestartMachineFromSupervisorWindows"));
            gSettings.DBConn.reset();
        }
    }
    frmLogger::instance().Error(
        QStringLiteral("The machine did not restart; what was loaded takes effect at its next start."));
    // The line opens the journal again.
    WriteLoadingJournal(QStringLiteral(": The machine did not restart."));
    showMessage(ApplicationTitle,
                QStringLiteral("The machine did not restart.\r\nWhat was loaded takes effect at its next start."),
                Prompter::Icon::Exclamation);
    if (host && engineWasRunning)
        host->ReStartEngine();
}

} // namespace

void RestartMachineFromSupervisorWindows()
{
    frmSystemConfig *config = frmSystemConfig::current();
    AccessControl *panel = SupervisorWindow<AccessControl>::current();
    // The main window's, it outlives the windows closed below.
    MaintenanceHost *kiosk = config ? &config->host() : panel ? &panel->host() : nullptr;
    ReportMenu *menu = config && config->reportMenu() ? config->reportMenu()
        : kiosk ? kiosk->loadedReportMenu()
                : nullptr;
    // The engine is the one the report menu stopped and starts again.
    MaintenanceHost *host = menu ? kiosk : nullptr;
    const bool engineWasRunning = host && host->EngineIsRunning();
    if (engineWasRunning) {
        LogException(QString(), QStringLiteral("I"), QStringLiteral("999"), QString());
        host->StopEngine();
        frmLogger::instance().DeviceClose();
        CloseJournal();
    }
    // Everything written is in the file before the machine goes down.
    if (gSettings.DBConn)
        gSettings.DBConn->close();
    if (panel)
        panel->close();
    if (config)
        config->close();
    if (menu)
        menu->menuWindow().close();
    if (RebootMachine())
        gSettings.DBConn.reset();
    else
        carryOnWithoutRestart(host, engineWasRunning);
}
