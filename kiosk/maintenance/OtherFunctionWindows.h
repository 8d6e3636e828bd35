#pragma once

#include <functional>

class frmSystemConfig;

// The functions of the other-functions menu that open a window of their own.
enum class OtherFunction {
    AlignCas,
    DiagnosticCheck,
    UpdateSystemParameters,
    HolidayHandling,
    AccessDualControl,
    LoadAdvertising,
    DefineAdScreenNumber,
    TestDotMatrixPrinter,
    CloseDown,
    BackupLogs,
    TerminalParameters,
};

namespace OtherFunctionWindows {

// Opens (or brings forward) the function's window over the menu.
using Opener = std::function<void(frmSystemConfig &menu)>;

// The function's opener; empty while the program has no window for it,
// and then the menu does not offer the function.
Opener openerOf(OtherFunction function);

// Closes the windows that drive the customer engine's devices (diagnostics,
// alignment, jammed cheque removal), so that none outlives the menu: the report menu's exit starts
// the engine again.
void closeDeviceWindows();

// Closes the dual-control panel and every window behind it (the terminal
// identity among them), so that nothing the second supervisor let in stays
// open once the menu is gone.
void closeAccessWindows();

} // namespace OtherFunctionWindows
