#pragma once

#include <QString>
#include <QStringList>

// The maintenance tools the operator starts from the main window's menus.
// Each is a command in the INI file's [TOOLS] section: a program followed by
// its arguments, split like a command line but run without a shell. A tool
// whose key is missing or empty is not configured, and is not offered.
namespace OperatorTools {

enum Tool { TestContainer, Terminal, Shell, LogViewer, SystemInfo };

// The INI key of a tool.
QString key(Tool tool);
// The program and arguments configured for the tool; empty when none.
QStringList command(Tool tool);
bool isConfigured(Tool tool);
// Starts the tool with its arguments followed by the extra ones, not waiting
// for it; false when it is not configured or did not start.
bool start(Tool tool, const QStringList &extraArguments = {});
// The menu's way: every file of the command that names one (the program and,
// for the terminal, its settings file) must exist, else a message names them
// ("File: " ... " not found."); a start that fails gives "Program failed to
// run.". Both messages carry the title.
void runFromMenu(Tool tool, const QString &title);

} // namespace OperatorTools
