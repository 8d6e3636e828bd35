#pragma once

#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"

// The site the kiosk program runs on, as one value: built once at start-up
// and given to the parts that read the site (the customer engine, the
// customer's windows, the scanner's time-outs), so that they read nothing
// program-wide of their own.
struct SiteContext
{
    // The site's folders, INI file and database connection.
    ProgramSettings &settings;
    // The machine's identity, switches and limits: the row of SYSTEM_PARAM.
    SystemParams &params;
    // What the machine stands at during the run.
    KioskStatus &status;
    // The customer-facing time-outs of SYSTEM_TIMER, loaded by the engine's
    // bring-up.
    SystemTimerSeconds timers;
};
