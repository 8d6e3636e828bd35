#pragma once

#include <QString>

// Powering the machine off and restarting it, forced and without asking.
// Callers have closed the engine, the journal and the logger before.
void EnableShutdownPrivilege();
// False when the operating system refused to power off or to restart.
bool PowerOffMachine();
bool RebootMachine();

// The operating system's version as the log's start line shows it:
// "<system> Vrs  <major>. <minor> Build: <build> <release text>".
QString GetWindowsVersion();
