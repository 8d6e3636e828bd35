#include "kiosk/maintenance/OtherFunctionWindows.h"

#include "kiosk/maintenance/AccessControl.h"
#include "kiosk/maintenance/SupervisorWindow.h"
#include "kiosk/maintenance/frmHoliday.h"
#include "kiosk/maintenance/frmLoadMiv.h"
#include "kiosk/maintenance/frmLoadMivSeq.h"
#include "kiosk/maintenance/frmSystemConfig.h"
#include "kiosk/maintenance/frmSystemParam.h"
#include "kiosk/maintenance/frmTerminal.h"
#include "kiosk/reports/mainMenu.h"

#include <map>

namespace OtherFunctionWindows {

namespace {

// One entry per window the program has. A function's window is added here,
// and its button in the menu is offered from then on.
const std::map<OtherFunction, Opener> &openers()
{
    static const std::map<OtherFunction, Opener> table {
        { OtherFunction::UpdateSystemParameters,
            [](frmSystemConfig &) { SupervisorWindow<frmSystemParam>::show(); } },
        { OtherFunction::HolidayHandling,
            [](frmSystemConfig &menu) { SupervisorWindow<frmHoliday>::show(menu.outputFile()); } },
        { OtherFunction::LoadAdvertising,
            [](frmSystemConfig &) { SupervisorWindow<frmLoadMiv>::show(); } },
        { OtherFunction::DefineAdScreenNumber,
            [](frmSystemConfig &menu) { SupervisorWindow<frmLoadMivSeq>::show(menu.host()); } },
        { OtherFunction::BackupLogs,
            [](frmSystemConfig &menu) {
                if (mainMenu *reports = menu.reportMenu())
                    reports->openFunction(QStringLiteral("O09"));
            } },
        { OtherFunction::AccessDualControl,
            [](frmSystemConfig &menu) { SupervisorWindow<AccessControl>::show(menu.host()); } },
        // The machine id stays disabled: only the branch can change here.
        { OtherFunction::TerminalParameters,
            [](frmSystemConfig &menu) { SupervisorWindow<frmTerminal>::show(menu.host()); } },
    };
    return table;
}

} // namespace

Opener openerOf(OtherFunction function)
{
    const auto found = openers().find(function);
    return found == openers().end() ? Opener() : found->second;
}

} // namespace OtherFunctionWindows
