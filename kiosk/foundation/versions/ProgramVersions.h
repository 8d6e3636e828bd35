#pragma once

#include <QList>
#include <QString>

#include <utility>

class _ReadWriteINI;
struct SiteLayout;

// The program versions of a site, side by side in the backup folder (INI
// [PATH] ZarnBackupPath, below the site folder unless absolute):
//   Versions.lst        the version list (VersionList)
//   <version>/          one folder per installed version: the programs, the
//                       version's "Update.lst" or "Packing.lst", and its file
//                       list "Files.sha256" (VersionManifest)
//   <version>.db        an SQLite backup of the site's database, made when
//                       that version last stopped running
//   current             a link to the running version's folder; the programs
//                       are started through it
//   PendingSwitch.lst   a switch to another version, waiting for the next
//                       start (PendingSwitch)
// The site's data (database, images, logs, advertisements) stays in the site
// folder: a version folder holds programs only.
class ProgramVersions
{
public:
    // folder: the backup folder; "/" is added when missing.
    explicit ProgramVersions(const QString &folder);
    // The backup folder of the site.
    static ProgramVersions ofSite(const SiteLayout &site);

    static inline const QString VersionListName = QStringLiteral("Versions.lst");
    static inline const QString CurrentLinkName = QStringLiteral("current");
    static inline const QString PendingSwitchName = QStringLiteral("PendingSwitch.lst");
    // The kiosk program inside a version folder: a version without it cannot run.
    static inline const QString ProgramFileName = QStringLiteral("ZarnKiosk");

    QString folder() const { return m_folder; }
    QString versionListPath() const { return m_folder + VersionListName; }
    QString currentLinkPath() const { return m_folder + CurrentLinkName; }
    QString pendingSwitchPath() const { return m_folder + PendingSwitchName; }
    // Empty for a text that is not a valid version, so that no other text can
    // name a path.
    QString versionFolder(const QString &version) const;
    QString databaseBackup(const QString &version) const;

    // The folder the current link points to; empty without a link.
    QString currentFolder() const;
    // Points the current link at the version's folder in one step (a new link
    // renamed over the old one), so the link is always one or the other.
    bool pointCurrentAt(const QString &version, QString *error = nullptr) const;

    // Makes the copy the version's database backup, in place of the one kept
    // before, in one step: the old backup stays until the new one is in place.
    bool keepDatabaseBackup(const QString &version, const QString &copy, QString *error = nullptr) const;

    // Deletes a version's folder and its database backup; the version the
    // current link points to is never deleted.
    bool removeVersion(const QString &version) const;

private:
    QString m_folder;
};

// The application list of a program folder: "Packing.lst" when it exists,
// else "Update.lst" when that exists, else empty. Section "Application", keys
// "AppVersion", "AppDate" and "SchemaVersion" (the database schema the
// version's programs read, SQLite's user_version).
QString ApplicationListIn(const QString &folder);
int SchemaVersionIn(_ReadWriteINI &ini, const QString &folder);
// Writes a list file of the backup folder whole in one step (ReplaceFile):
// one section with its keys, in the INI files' code page.
bool WriteListFile(const QString &file, const QString &section,
    const QList<std::pair<QString, QString>> &keys, QString *error = nullptr);

// The text of a version's "Update.lst" (schema 0 leaves SchemaVersion out).
QString UpdateListText(const QString &version, const QString &date, int schema);
