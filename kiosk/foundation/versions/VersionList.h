#pragma once

#include <QString>

class _ReadWriteINI;

// The version list "Versions.lst" of the backup folder: section "Versions",
// the running version, the two kept older versions (newer first), the version
// that dropped out of the kept pair at the last loading, and the start
// version, whose folder the kiosk never deletes. Values are trimmed.
struct VersionList
{
    QString CurrentVersion;
    QString FirstVersion;
    QString SecondVersion;
    QString RemovedVersion;
    QString StartVersion;

    static VersionList read(_ReadWriteINI &ini, const QString &file);

    // The version whose folder a loading deletes before it records itself:
    // RemovedVersion, unless it is empty or the start version.
    QString versionToDelete() const;

    // The record after a loading of installed: it becomes the running
    // version, and the three versions known before are sorted, newest first,
    // into FirstVersion, SecondVersion and RemovedVersion.
    void recordLoad(const QString &installed);
    // The record after a switch to selected, one of the kept pair: the
    // version that ran takes its place, keeping the pair newer first.
    void recordSwitch(const QString &selected);

    // Writes the whole list in one step (ReplaceFile): a run cut short at
    // any point leaves either the list before or the list after, never a
    // list with some keys of each. False with *error when it was not written.
    bool write(const QString &file, QString *error = nullptr) const;
};
