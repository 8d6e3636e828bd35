/*
 * Maps each menu function to a callable that opens its window, and closes groups of windows that
 * must not stay open. The menu gets a callable from openerOf() and passes itself in; the callable
 * takes from it what the window needs, such as the host, the output file or the report menu.
 * Windows are found through SupervisorWindow, so no window pointer is kept here. The alignment and
 * diagnostics openers also ask devicesFree() before opening a window that is not yet open.
 */
#include "kiosk/maintenance/OtherFunctionWindows.h"

#include "kiosk/maintenance/AccessControl.h"
#include "kiosk/maintenance/AccessControlWindows.h"
#include "kiosk/maintenance/DevicesInUse.h"
#include "kiosk/maintenance/JammedChqRemoval.h"
#include "kiosk/maintenance/MaintenanceHost.h"
#include "kiosk/maintenance/ReportMenu.h"
#include "kiosk/maintenance/SupervisorWindow.h"
#include "kiosk/maintenance/frmAlignCAS.h"
#include "kiosk/maintenance/frmCloseMiv.h"
#include "kiosk/maintenance/frmDiagnosticCheck.h"
#include "kiosk/maintenance/frmHoliday.h"
#include "kiosk/maintenance/frmLoadMiv.h"
#include "kiosk/maintenance/frmLoadMivSeq.h"
#include "kiosk/maintenance/frmSystemConfig.h"
#include "kiosk/maintenance/frmSystemParam.h"
#include "kiosk/maintenance/frmTerminal.h"

#include <map>

namespace OtherFunctionWindows {

namespace {

// Serves two menu functions with one window, which differ only in the session shown.
void openDiagnostics(frmSystemConfig &menu, int sessionNo)
{
    // A diagnostics window that is already open skips the device check; otherwise a refusal by
    // devicesFree() means that nothing opens.
    if (!SupervisorWindow<frmDiagnosticCheck>::current()
        && !devicesFree(menu.host(), QStringLiteral("Diagnostic Check")))
        return;
    // showSession() runs on every call that gets here, so a window that was already open also
    // turns to the requested session.
    SupervisorWindow<frmDiagnosticCheck>::show(menu.host(), sessionNo).showSession(sessionNo);
}

// One entry per window the program has. A function's window is added here,
// and its button in the menu is offered from then on.
const std::map<OtherFunction, Opener> &openers()
{
    // Built once, at the first lookup, and shared afterwards. The callables capture nothing and
    // receive the menu at each call, so the table never holds on to a menu that has closed.
    static const std::map<OtherFunction, Opener> table {
        { OtherFunction::AlignCas,
            [](frmSystemConfig &menu) {
                // The || stops at an open window, so devicesFree() is asked only when the
                // alignment window would be new.
                if (SupervisorWindow<frmAlignCAS>::current()
                    || devicesFree(menu.host(), QStringLiteral("CAS Alignment")))
                    SupervisorWindow<frmAlignCAS>::show();
            } },
        { OtherFunction::DiagnosticCheck,
            [](frmSystemConfig &menu) { openDiagnostics(menu, frmDiagnosticCheck::DiagnosticSession); } },
        { OtherFunction::TestDotMatrixPrinter,
            [](frmSystemConfig &menu) { openDiagnostics(menu, frmDiagnosticCheck::DotMatrixPrinterSession); } },
        { OtherFunction::CloseDown,
            [](frmSystemConfig &menu) { SupervisorWindow<frmCloseMiv>::show(menu.host()); } },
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
                // Without a report menu the function does nothing.
                if (ReportMenu *reports = menu.reportMenu())
                    reports->openLogBackup();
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
    // A function missing from the table gives an empty Opener. Callers must test it first, because
    // calling an empty std::function throws std::bad_function_call.
    return found == openers().end() ? Opener() : found->second;
}

// A window that is not open is simply skipped, so this can be called at any time. Jammed cheque
// removal has no entry in the table above but is closed here too; a new window that drives the
// devices needs its own lines here.
void closeDeviceWindows()
{
    if (frmDiagnosticCheck *diagnostics = SupervisorWindow<frmDiagnosticCheck>::current())
        diagnostics->close();
    if (frmAlignCAS *alignment = SupervisorWindow<frmAlignCAS>::current())
        alignment->close();
    if (JammedChqRemoval *jam = SupervisorWindow<JammedChqRemoval>::current())
        jam->close();
}

void closeAccessWindows()
{
    // The panel goes first, and the closing of the other windows below does not depend on whether
    // a panel was found.
    if (AccessControl *panel = SupervisorWindow<AccessControl>::current())
        panel->close();
    // Also what was opened without the panel, or outlived it.
    AccessControlWindows::closeWindows();
}

} // namespace OtherFunctionWindows
