// The return to idle and the machine test that decides whether the kiosk may
// serve the next customer.

#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/controller/engine/CardReaderPort.h"
#include "kiosk/controller/engine/HostAgentPort.h"
#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/PocketBookkeeping.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/frmLogger.h"

// Every fact is a stored flag and every one is read, the host agent first.
bool CustomerEngine::IsMachineOK()
{
    const bool hostsUsable = mAgent->IsAgentOK();
    const bool scannerUsable = m_health.bScannerOK();
    // A database that failed its check stays unusable until the program
    // starts again, whatever an engine restart reloads from it; one whose
    // last write found the disk full, until a write succeeds again.
    const Database *db = site().settings.DBConn.get();
    const bool valuesUsable = bDBValueOK && !(db && db->isDamaged()) && !diskFull();
    const bool cutOffUsable = bCutOffHndlOK;
    const bool imagesArrived = !IsImageNotArrive;
    const bool retractRoom = !pocketState().blnRetBinFull;
    const bool pocketRoom = !pocketState().blnAllBinFull;
    return hostsUsable && scannerUsable && valuesUsable && cutOffUsable && imagesArrived && retractRoom && pocketRoom;
}

bool CustomerEngine::diskFull() const
{
    const Database *db = site().settings.DBConn.get();
    return db && (db->isFull() || !db->diskHasRoom());
}

void CustomerEngine::GoIdle()
{
    ClearTransaction();
    if (!IsMachineOK()) {
        if (pocketState().blnAllBinFull || pocketState().blnRetBinFull) {
            LogException(deposit(), QStringLiteral("OEX"), QStringLiteral("H"),
                QStringLiteral("2125"), QString());
            SendTimeout(CustomerState::OutOfService);
            frmLogger::instance().Warn(QStringLiteral("All bins are full (Software)."));
        } else {
            if (diskFull())
                frmLogger::instance().Error(
                    QStringLiteral("The disk is full: the kiosk cannot record a deposit."));
            LogException(deposit(), QStringLiteral("OEX"), QStringLiteral("S"),
                bCutOffHndlOK ? QStringLiteral("2211") : QStringLiteral("2296"), QString());
            SendTimeout(CustomerState::OutOfService);
        }
        return;
    }
    SendTimeout(cardReader().WithReader() ? CustomerState::WelcomeWithCardReader
                                          : CustomerState::WelcomeNoCardReader);
}

void CustomerEngine::returnToIdle()
{
    SendTimeout(CustomerState::ReturnToIdle);
}
