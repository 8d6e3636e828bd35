#pragma once

#include <QStringList>

#include <functional>

// What start-up needs of the device and controller layers, which sit above
// the foundation.
struct StartupHooks
{
    std::function<void()> initPrinterChoice;
    std::function<void()> showMainWindow;
};

inline const QString ApplicationTitle = QStringLiteral("ZarnKiosk");

// The kiosk program's start-up. Returns true when the main window was shown;
// false after a failure, which has shown its message box or written its error
// entry, and then the program ends.
bool Main(const QStringList &arguments, const StartupHooks &hooks);

// Lets a later start in the same process (tests) take the instance lock.
void releaseInstanceLock();
