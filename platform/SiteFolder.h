#pragma once

#include <QString>
#include <QStringList>

// The site folder holds the INI file, the relative folders of the INI file and
// the database. It is given by --home DIR, else ZARN_HOME, else it is the
// executable's folder. The result always ends in "/".
QString siteFolderFromArguments(const QStringList &arguments);

// INI values may be written with "\"; the programs use "/".
QString normalisePath(const QString &path);

// Makes sure a folder path ends with "/" so file names can be appended.
QString withTrailingSlash(const QString &path);
