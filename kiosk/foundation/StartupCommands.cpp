/*
 * Carries out a bar-separated command file line by line and leaves an archive of the outcomes in
 * its place. zarnRunCommand opens the source and a temporary archive, lets
 * StartupCommandLine::parse sort each line, and passes SQL to the shared connection in gSettings
 * or starts a program. The bool that comes back goes into archived, which forms the line to write.
 * A failed command is logged and the loop goes on, so it does not hold up the rest. The files are
 * swapped after the last line.
 */
#include "kiosk/foundation/StartupCommands.h"

#include "ini_component/CodePage.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {

const QString Procedure = QStringLiteral("zarnRunCommand");

void logFailure(const QString &description, const QString &line = QString())
{
    logErrorEntry({ 0, QStringLiteral("ZarnKiosk"), description }, Procedure, line);
}

bool runStatement(const QString &statement)
{
    QString error;
    // DBConn may be null, so it has to be tested before the call. In that case error stays empty
    // and the log takes the fixed text instead.
    if (!gSettings.DBConn || !gSettings.DBConn->executeScript(statement, &error)) {
        logFailure(gSettings.DBConn ? error : QStringLiteral("The database is not open"),
                   QStringLiteral("Error SQL ") + statement);
        return false;
    }
    return true;
}

// The command line is split into its arguments first, so a program folder
// with blanks in its name stays one argument.
bool startCommand(const QString &commandLine, const QString &programFolder)
{
    static const QRegularExpression appPath(QStringLiteral("%APATH%"), QRegularExpression::CaseInsensitiveOption);
    QStringList arguments = QProcess::splitCommand(commandLine);
    for (QString &argument : arguments)
        argument.replace(appPath, programFolder);
    if (arguments.isEmpty()) {
        logFailure(QStringLiteral("Empty command line"));
        return false;
    }
    const QString program = arguments.takeFirst();
    // True means the program was started. Its exit code is not seen here, so a command that starts
    // and then fails still counts as run.
    if (!QProcess::startDetached(program, arguments, programFolder)) {
        logFailure(QStringLiteral("Cannot start the command"), QStringLiteral("Command: ") + commandLine);
        return false;
    }
    return true;
}

} // namespace

StartupCommandLine StartupCommandLine::parse(QByteArray line)
{
    StartupCommandLine parsed;
    if (line.endsWith('\r'))
        line.chop(1);
    const QList<QByteArray> fields = line.split('|');
    if (fields.size() < 2)
        return parsed;
    // The word must match exactly once trimmed. A line marked FAILED is pending again if it is
    // read, while a finished one comes back with isLine false, so it is neither run nor archived.
    if (fields.size() > 2 && fields.at(2).trimmed() == "DONE")
        return parsed;
    parsed.isLine = true;
    parsed.typeField = fields.at(0);
    parsed.commandField = fields.at(1);
    parsed.command = CodePage::toUnicode(fields.at(1)).trimmed();
    const QByteArray type = fields.at(0).trimmed();
    if (type == "SQL")
        parsed.kind = Kind::Sql;
    else if (type == "CMD")
        parsed.kind = Kind::Command;
    return parsed;
}

// The fields are written from the raw bytes, so a failed "CMD|%APATH%/a" becomes
// "CMD|%APATH%/a|FAILED" with the placeholder unexpanded.
QByteArray StartupCommandLine::archived(bool ran) const
{
    if (!isLine)
        return QByteArray();
    return typeField + '|' + commandField + '|' + (ran ? QByteArrayLiteral("DONE") : QByteArrayLiteral("FAILED"))
        + "\r\n";
}

void zarnRunCommand(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QString programFolder = QDir::cleanPath(folder);
    const QString archivePath = folder + QStringLiteral("/UpSync.bak");
    const QString tempPath = path + QStringLiteral(".TMP");

    QFile commands(path);
    if (!commands.open(QIODevice::ReadOnly)) {
        logFailure(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + commands.errorString());
        return;
    }
    // Without a record of what ran nothing is run: the file stays for the next start.
    QFile archive(tempPath);
    if (!archive.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        logFailure(QStringLiteral("Cannot write ") + tempPath + QStringLiteral(": ") + archive.errorString());
        return;
    }

    // The file is 8-bit text in the bank's code page: the archive keeps the
    // bytes of each line's fields as they stood, and only the command to run
    // is decoded.
    const QList<QByteArray> lines = commands.readAll().split('\n');
    // Closed before the file is deleted below, as some platforms refuse to delete an open file.
    commands.close();
    for (const QByteArray &text : lines) {
        const StartupCommandLine line = StartupCommandLine::parse(text);
        bool ran = true;
        if (line.kind == StartupCommandLine::Kind::Sql)
            ran = runStatement(line.command);
        else if (line.kind == StartupCommandLine::Kind::Command)
            ran = startCommand(line.command, programFolder);
        archive.write(line.archived(ran));
    }
    if (!archive.flush()) {
        logFailure(QStringLiteral("Cannot write ") + tempPath + QStringLiteral(": ") + archive.errorString());
    }
    archive.close();

    if (!QFile::remove(path))
        logFailure(QStringLiteral("Cannot delete ") + path);
    // QFile::rename does not overwrite, so the previous archive has to go before the new one can
    // take its name.
    if (QFileInfo::exists(archivePath) && !QFile::remove(archivePath))
        logFailure(QStringLiteral("Cannot delete ") + archivePath);
    if (!QFile::rename(tempPath, archivePath))
        logFailure(QStringLiteral("Cannot move ") + tempPath + QStringLiteral(" to ") + archivePath);
}
