/*
 * Reads a tool's command line from the INI file, splits it into program and arguments, and starts
 * it as a detached process. command() is the common source: the configured check, the plain start
 * and the menu's start all go through it and read the setting afresh, so an empty list means "not
 * configured" everywhere.
 */
#include "kiosk/controller/OperatorTools.h"

#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/Prompter.h"

#include <QFileInfo>
#include <QProcess>

namespace OperatorTools {

namespace {
const QString ToolsSection = QStringLiteral("TOOLS");
}

QString key(Tool tool)
{
    switch (tool) {
    case TestContainer:
        return QStringLiteral("TestContainer");
    case Terminal:
        return QStringLiteral("Terminal");
    case Shell:
        return QStringLiteral("Shell");
    case LogViewer:
        return QStringLiteral("LogViewer");
    case SystemInfo:
        return QStringLiteral("SystemInfo");
    }
    return QString();
}

QStringList command(Tool tool)
{
    // Without an INI object there is nothing to read, so every tool counts as not configured.
    if (!gSettings.IniObject)
        return {};
    // Double quotes keep spaces inside one entry: "/opt/my tools/view" -x gives two entries, the
    // path and -x. A value of blanks only gives an empty list.
    return QProcess::splitCommand(gSettings.readIni(ToolsSection, key(tool)).trimmed());
}

bool isConfigured(Tool tool)
{
    return !command(tool).isEmpty();
}

bool start(Tool tool, const QStringList &extraArguments)
{
    QStringList arguments = command(tool);
    if (arguments.isEmpty())
        return false;
    const QString program = arguments.takeFirst();
    // The tool runs with the program's folder as its working directory, so relative arguments are
    // resolved there.
    const bool started = QProcess::startDetached(program, arguments + extraArguments, gSettings.AppPath);
    if (!started)
        frmLogger::instance().Warn(QStringLiteral("Tool did not start: ") + program);
    return started;
}

void runFromMenu(Tool tool, const QString &title)
{
    const QStringList arguments = command(tool);
    if (arguments.isEmpty())
        return;
    // The terminal's settings file is the file it is given; both must be there.
    QStringList files { arguments.first() };
    // For a terminal command "term a.ini -x" the files checked are term and a.ini; -x is not. For
    // the other tools only the program is checked.
    if (tool == Terminal && arguments.size() > 1)
        files << arguments.at(1);
    bool allThere = true;
    for (const QString &file : files)
        allThere = allThere && QFileInfo(file).isFile();
    if (!allThere) {
        showMessage(title, QStringLiteral("File: ") + files.join(QLatin1Char(' ')) + QStringLiteral(" not found."),
                    Prompter::Icon::Exclamation);
        return;
    }
    if (!start(tool))
        showMessage(title, QStringLiteral("Program failed to run."), Prompter::Icon::Exclamation);
}

} // namespace OperatorTools
