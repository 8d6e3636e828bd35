#include "kiosk/foundation/StartupCommands.h"

#include "kiosk/foundation/frmLogger.h"

void zarnRunCommand(const QString &file)
{
    frmLogger::instance().Info(QStringLiteral("Start-up commands found in ") + file);
}
