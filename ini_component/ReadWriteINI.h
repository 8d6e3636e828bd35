#pragma once

#include <QString>

// The interface of Tallisk's INI class, as both programs call it. Callers
// pass the section first, the key second and the file last.
class _ReadWriteINI
{
public:
    virtual ~_ReadWriteINI() = default;

    // "" for a missing file, section or key; values are cut to 1023 characters.
    virtual QString ReadINI(const QString &Section, const QString &KeyName, const QString &filename) = 0;
    // Non-zero when written; creates the file, the section and the key as needed.
    virtual int WriteINI(const QString &sSection, const QString &sKeyName, const QString &sNewString,
                         const QString &sFileName) = 0;
    virtual int RemoveSection(const QString &sSection, const QString &sFileName) = 0;
    virtual int RemoveKey(const QString &sSection, const QString &sKeyName, const QString &sFileName) = 0;
};

inline const QString ReadWriteINIClassId = QStringLiteral("{C176262B-0440-4DC9-A63D-469D62F47BEB}");
