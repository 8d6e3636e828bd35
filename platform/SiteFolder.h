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

// The site holds customer data (card numbers, cheque images, logs): every
// file and folder a program of the site creates from now on is readable by
// the kiosk's user only (files 0600, folders 0700).
void keepNewFilesToOwner();

// Makes every folder below root (root included) 0700 and every file 0600,
// keeping a file's owner-execute bit. False when a mode could not be set.
bool restrictTreeToOwner(const QString &root);
