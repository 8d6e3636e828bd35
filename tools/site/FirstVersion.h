#pragma once

#include <QString>
#include <QStringList>

class ProgramVersions;

// The first program version of a new site's backup folder, laid out as the
// switch applier and program loading expect a version: a folder of the
// version with copies of the programs, its "Update.lst" and its file list;
// the current link pointing at it; a "Versions.lst" naming it the running
// and the start version.
namespace FirstVersion {

// The files of a program folder that make a version: the kiosk program, the
// switch applier and the uploader, which must all be there, and the shared
// libraries beside them.
bool programFilesIn(const QString &programFolder, QStringList *files, QString *error);

// schema: the database schema the programs read. Refused when the backup
// folder holds a version list or a current link already.
bool layOut(const ProgramVersions &versions, const QString &version,
    const QString &date, int schema, const QString &programFolder, QString *error);

} // namespace FirstVersion
