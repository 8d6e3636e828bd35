// The transaction procedures that the customer screen's commands call. They
// take the customer from the payment choice to the receipt; until they are
// in place each call only leaves its trace in the log.

#include "kiosk/controller/frmMain.h"
#include "kiosk/foundation/frmLogger.h"

namespace {
void trace(const QString &procedure)
{
    frmLogger::instance().Info(QStringLiteral("Not available yet: ") + procedure);
}
} // namespace

void frmMain::StartImageTimer(int)
{
    trace(QStringLiteral("StartImageTimer"));
}

void frmMain::StopImageTimer()
{
    trace(QStringLiteral("StopImageTimer"));
}

// The device reply watchdog: the flag the bring-up waits on goes with it.
void frmMain::StopDeviceReplyTimer()
{
    bAwaitDeviceReply = false;
}
