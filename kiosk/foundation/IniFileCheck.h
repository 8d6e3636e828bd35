#pragma once

#include <QString>
#include <QStringList>

// Whether the INI file holds what the programs need of it. A file cut off
// while it was written (a power cut, a full disk) or by an editor lacks
// everything after the cut; the programs must not start on the rest with
// some settings empty.
class IniFileCheck
{
public:
    // Text only: no control bytes other than tabs and line ends.
    static bool isText(const QString &fileName);

    // What the file lacks, in the file's own order: "[SECTION]" for a
    // section that is not there at all, "[SECTION] Key" for a key missing
    // from a section that is. A key that is there with an empty value is
    // there: what an empty value means is up to its reader. A key that
    // only one device reads is needed only when the file names that device.
    static QStringList missing(const QString &fileName);

    // The keys that are there but empty where nothing can stand for the
    // value (a number, a host's address), as "[SECTION] Key" in the file's
    // own order. An empty folder means the site folder, and the keys with a
    // box of their own for a bad value (the database, the card key) are left
    // to it.
    static QStringList empty(const QString &fileName);
};
