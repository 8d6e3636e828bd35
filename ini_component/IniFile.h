#pragma once

#include "ini_component/ReadWriteINI.h"

#include <QHash>
#include <QSet>
#include <QString>

// A Windows-style INI file: "[Section]" lines open sections, "key=value"
// lines hold values, names match without regard to case and blanks around
// names and values are trimmed. The file is 8-bit text in the bank's code
// page (CodePage); a write changes only the line it writes and keeps every
// other line byte for byte.
//
// The kiosk and the uploader write the same file, so every write takes a
// lock file beside it and replaces the file by renaming a complete copy.
class IniFile : public _ReadWriteINI
{
public:
    static constexpr int MaxValueLength = 1023;

    QString ReadINI(const QString &Section, const QString &KeyName, const QString &filename) override;
    int WriteINI(const QString &sSection, const QString &sKeyName, const QString &sNewString,
                 const QString &sFileName) override;
    int RemoveSection(const QString &sSection, const QString &sFileName) override;
    int RemoveKey(const QString &sSection, const QString &sKeyName, const QString &sFileName) override;

    // The file's sections, each with the names of its keys, all case-folded
    // (QString::toCaseFolded: names match without regard to case): what the
    // file holds, whatever the values. Empty for a file that cannot be read.
    static QHash<QString, QSet<QString>> Outline(const QString &fileName);

private:
    enum class Change { SetValue, RemoveKey, RemoveSection };
    int change(Change what, const QString &section, const QString &key, const QString &value,
               const QString &fileName);
};
