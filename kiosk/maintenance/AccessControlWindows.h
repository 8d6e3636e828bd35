#pragma once

#include <functional>

class AccessControl;

// The functions of the dual-control panel that open a window of their own.
enum class AccessFunction {
    ParameterEnquiry,
    JammedChequeRemoval,
    ProgramLoading,
    VersionSwitching,
    TerminalParameters,
    CertificateLoading,
};

namespace AccessControlWindows {

// Opens (or brings forward) the function's window over the unlocked panel.
using Opener = std::function<void(AccessControl &panel)>;

// The function's opener; empty while the program has no window for it,
// and then the panel does not offer the function.
Opener openerOf(AccessFunction function);

// Closes every window the panel opens: none of them outlives the panel that
// let the supervisors in.
void closeWindows();

} // namespace AccessControlWindows
