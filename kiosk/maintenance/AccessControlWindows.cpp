/*
 * Ties each panel function to a callable that opens its window, and closes those windows again.
 * openerOf looks the function up in one table, built on first use; the callable takes the panel,
 * so a window that needs the host gets it from there. closeWindows does not go through the table
 * but keeps its own list, so a new window has to be added in both places.
 */
#include "kiosk/maintenance/AccessControlWindows.h"

#include "kiosk/maintenance/AccessControl.h"
#include "kiosk/maintenance/DevicesInUse.h"
#include "kiosk/maintenance/JammedChqRemoval.h"
#include "kiosk/maintenance/SupervisorWindow.h"
#include "kiosk/maintenance/frmCertLoad.h"
#include "kiosk/maintenance/frmParamEnq.h"
#include "kiosk/maintenance/frmPrgLoad.h"
#include "kiosk/maintenance/frmTerminal.h"

#include <QLineEdit>
#include <QList>

#include <map>

namespace AccessControlWindows {

namespace {

// One entry per window the program has. A function's window is added here,
// and its button on the panel is offered from then on.
const std::map<AccessFunction, Opener> &accessOpeners()
{
    static const std::map<AccessFunction, Opener> table {
        { AccessFunction::ParameterEnquiry, [](AccessControl &) { SupervisorWindow<frmParamEnq>::show(); } },
        { AccessFunction::JammedChequeRemoval,
            [](AccessControl &panel) {
                // The order matters: with the window already open devicesFree is not called and
                // the window is shown again; a first opening depends on its answer.
                if (SupervisorWindow<JammedChqRemoval>::current()
                    || devicesFree(panel.host(), QStringLiteral("Jammed Cheque Removal")))
                    SupervisorWindow<JammedChqRemoval>::show(panel.host());
            } },
        { AccessFunction::ProgramLoading,
            [](AccessControl &) { frmPrgLoad::showScreen(frmPrgLoad::ProgramLoading); } },
        { AccessFunction::VersionSwitching,
            [](AccessControl &) { frmPrgLoad::showScreen(frmPrgLoad::VersionSwitching); } },
        { AccessFunction::TerminalParameters,
            [](AccessControl &panel) {
                // Behind the second card the machine id may change too.
                SupervisorWindow<frmTerminal>::show(panel.host()).txtTerminal[0]->setEnabled(true);
            } },
        { AccessFunction::CertificateLoading, [](AccessControl &) { SupervisorWindow<frmCertLoad>::show(); } },
    };
    return table;
}

} // namespace

Opener openerOf(AccessFunction function)
{
    const auto found = accessOpeners().find(function);
    // An empty std::function tests as false, but calling it throws std::bad_function_call, so a
    // caller has to test it first.
    return found == accessOpeners().end() ? Opener() : found->second;
}

void closeWindows()
{
    // Program loading and version switching share frmPrgLoad, so five entries cover the table's
    // six functions.
    const QList<QWidget *> windows { SupervisorWindow<frmParamEnq>::current(),
        SupervisorWindow<JammedChqRemoval>::current(), frmPrgLoad::current(), SupervisorWindow<frmTerminal>::current(),
        SupervisorWindow<frmCertLoad>::current() };
    for (QWidget *window : windows) {
        if (window)
            window->close();
    }
}

} // namespace AccessControlWindows
