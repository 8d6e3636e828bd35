/*
 * Keeps one program-wide set of window callbacks and runs them on request, logging a warning when
 * the one asked for is not set.
 */
#include "kiosk/controller/MaintenanceWindows.h"

#include "kiosk/foundation/frmLogger.h"

namespace MaintenanceWindows {

namespace {

Hooks &installed()
{
    static Hooks hooks;
    return hooks;
}

void call(const std::function<void()> &hook, const char *window)
{
    if (hook)
        hook();
    else
        frmLogger::instance().Warn(QStringLiteral("Window not available: ") + QLatin1String(window));
}

} // namespace

void install(const Hooks &hooks)
{
    // Replaces the whole set: a hook left empty in the new one becomes unavailable, even if it was
    // set before.
    installed() = hooks;
}

void showStatusDecoder()
{
    call(installed().showStatusDecoder, "StatusDecoder");
}

void unloadStatusDecoder()
{
    call(installed().unloadStatusDecoder, "StatusDecoder");
}

void showAbout()
{
    call(installed().showAbout, "frmAbout");
}

} // namespace MaintenanceWindows
