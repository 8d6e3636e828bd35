#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// The log files of one day that the supervisor's log backup packs: the
// program log's dated copies ("Ev" + DDMMYYhhmm + ".log"), the agent's logs
// ("MivAgent" + DDMMYYYY + "_" + n + ".Log") and the uploader's logs ("Jox" +
// DDMMYYYY + "_" + n + ".Log") of the log folder, and the program log
// "events.log" when it was last changed that day.
namespace LogBackup {

// Whether a name in the log folder is a log of the keyed day (DDMMYY as
// keyed). Journal parts and any other names are not.
bool isLogOfDay(const QString &name, const QString &keyed);

// The paths of the day's logs in the folder, by name.
QStringList logFilesOfDay(const QString &logPath, const QString &keyed);

// The program log, when it was last changed on the day; empty otherwise.
QString programLogOfDay(const QString &programLog, const QDate &day);

// The total length of the files below the folder.
qint64 folderSize(const QString &folder);

// "MIV" + machine id + the keyed text + ".zip".
QString zipName(const QString &machId, const QString &keyed);

// The template of the private folder in which a backup makes its zip: in
// the temporary folder, named after the process that makes it.
QString stagingTemplate(const QString &tempFolder);

// Removes the staging folders a backup killed part way left in the
// temporary folder, with the day's logs zipped in them: those of a process
// that no longer runs, and those of versions that did not name theirs.
void removeLeftovers(const QString &tempFolder);

} // namespace LogBackup
