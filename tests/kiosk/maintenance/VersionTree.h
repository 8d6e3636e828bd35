#pragma once

#include "kiosk/foundation/Database.h"

#include <QString>

// Program versions laid out in a backup folder as an installation leaves
// them: a folder per version with its kiosk program (a script), its
// "Update.lst" and its file list, the current link and "Versions.lst".
class VersionTree
{
public:
    explicit VersionTree(const QString &backupFolder);

    QString folder() const { return m_folder; }
    QString versionFolder(const QString &version) const { return m_folder + version; }

    // schema: the key SchemaVersion of its Update.lst (0 leaves it out); by
    // default the schema this build's database has.
    void addVersion(const QString &version, int schema = Database::SchemaVersion, bool withProgram = true) const;
    void pointCurrentAt(const QString &version) const;
    // The version the current link points to; empty without one.
    QString currentVersion() const;
    void writeList(const QString &current, const QString &first, const QString &second,
        const QString &removed = QString(), const QString &start = QString()) const;
    QString listKey(const QString &key) const;

    // An installer that lays out the version in the folder after --target,
    // or ends with the exit code, or only sleeps for the seconds.
    static QByteArray installer(const QString &version, int exitCode = 0, int sleepSeconds = 0);
    // An installer that lays out the version with the schema in its
    // Update.lst (0 leaves it out) and, only withProgram, its kiosk program.
    static QByteArray layingInstaller(const QString &version, int schema, bool withProgram);

private:
    QString m_folder;
};
