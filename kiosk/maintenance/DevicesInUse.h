#pragma once

#include <QString>

class MaintenanceHost;

// The windows that drive the customer engine's devices are refused while it
// runs (the operator's console, a customer perhaps at the kiosk): the
// devices' answers would reach the engine. False, after telling the
// supervisor in a box of the window's title, when the engine runs.
bool devicesFree(MaintenanceHost &host, const QString &title);
