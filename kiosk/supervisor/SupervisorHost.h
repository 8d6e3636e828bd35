#pragma once

#include "kiosk/foundation/CustomerState.h"

#include <QString>

class frmAgent;
class mainMenu;

// What the supervisor's report menu and viewer need of the kiosk's main
// window: its engine, its idle state, the business-date check and the host
// agent. The main window implements it and hands itself to
// mainMenu::showForSupervisor.
class SupervisorHost
{
public:
    virtual ~SupervisorHost() = default;

    virtual bool EngineIsRunning() const = 0;
    virtual void StopEngine() = 0;
    virtual void ReStartEngine() = 0;
    // Enters a customer state (CustomerState::) at once.
    virtual void SendTimeout(CustomerState state) = 0;
    // Brings the transaction record's business date up to the present.
    virtual bool checkPassCutOff() = 0;
    // The business date the transaction record holds ("YYYY-MM-DD"; empty
    // when it holds none).
    virtual QString transBusinessDate() const = 0;
    // The program's host agent; null while there is none.
    virtual frmAgent *agent() = 0;
    // Moves finished upload files aside and empties the upload queue.
    virtual void ResetChequeProcess() = 0;
    // Shows the other administrative functions in front of the report menu,
    // which comes back when they close; false when the program has none.
    virtual bool showOtherFunctions(mainMenu & /*menu*/) { return false; }
};
