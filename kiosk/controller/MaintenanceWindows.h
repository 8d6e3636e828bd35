#pragma once

#include <functional>

// The supervisor maintenance windows that the main window's menus open: the
// scanner status display and the about box. Maintenance installs them; until
// then the menus only log that the window is not there.
namespace MaintenanceWindows {

struct Hooks
{
    std::function<void()> showStatusDecoder;
    std::function<void()> unloadStatusDecoder;
    std::function<void()> showAbout;
};

void install(const Hooks &hooks);
void showStatusDecoder();
void unloadStatusDecoder();
void showAbout();

} // namespace MaintenanceWindows
