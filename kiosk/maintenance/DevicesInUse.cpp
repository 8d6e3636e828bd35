#include "kiosk/maintenance/DevicesInUse.h"

#include "kiosk/maintenance/MaintenanceHost.h"
#include "platform/Prompter.h"

bool devicesFree(MaintenanceHost &host, const QString &title)
{
    if (!host.EngineIsRunning())
        return true;
    showMessage(title,
                QStringLiteral("The devices are in use by the running kiosk.\r\nHalt the program, then try again."),
                Prompter::Icon::Exclamation);
    return false;
}
