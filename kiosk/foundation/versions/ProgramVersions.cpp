/*
 * Turns version numbers into paths of the backup folder and makes the changes there: moving the
 * current link, keeping a database copy, deleting a version, composing list files. Version paths
 * come from versionFolder(), whose empty answer for a bad version stops the callers before they
 * touch the disk. The link and the database backup are put in place by renaming a finished one
 * over the old.
 */
#include "kiosk/foundation/versions/ProgramVersions.h"

#include "ini_component/CodePage.h"
#include "ini_component/ReadWriteINI.h"
#include "kiosk/foundation/FileFunctions.h"
#include "kiosk/foundation/versions/VersionText.h"
#include "platform/SiteFolder.h"
#include "platform/SiteLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

// An empty folder stays empty instead of becoming a path, because versionFolder() and planSwitch()
// take the empty text to mean that there is no backup folder.
ProgramVersions::ProgramVersions(const QString &folder)
    : m_folder(folder.isEmpty() ? QString() : withTrailingSlash(normalisePath(folder)))
{ }

ProgramVersions ProgramVersions::ofSite(const SiteLayout &site)
{
    return ProgramVersions(site.ZarnBackupPath);
}

// A valid version is three runs of digits with two dots, so the result is a direct child of the
// backup folder: "1.2.3" in "/b/" gives "/b/1.2.3". Leading zeros are kept, so "1.02.3" names
// another folder although CompareVersions() finds the two equal.
QString ProgramVersions::versionFolder(const QString &version) const
{
    if (m_folder.isEmpty() || !IsValidVersion(version))
        return QString();
    return m_folder + version.trimmed();
}

QString ProgramVersions::databaseBackup(const QString &version) const
{
    const QString folder = versionFolder(version);
    return folder.isEmpty() ? QString() : folder + QStringLiteral(".db");
}

QString ProgramVersions::currentFolder() const
{
    const QFileInfo link(currentLinkPath());
    if (!link.isSymLink())
        return QString();
    return QFileInfo(link.symLinkTarget()).absoluteFilePath();
}

bool ProgramVersions::pointCurrentAt(const QString &version, QString *error) const
{
    const QString target = versionFolder(version);
    if (target.isEmpty() || !QFileInfo(target).isDir()) {
        if (error)
            *error = QStringLiteral("No folder of version ") + version;
        return false;
    }
    // Relative, so that the backup folder can move as a whole.
    const QString fresh = currentLinkPath() + QStringLiteral(".new");
    // A run cut short may have left this name behind, and QFile::link does not overwrite an
    // existing one.
    QFile::remove(fresh);
    if (!QFile::link(version.trimmed(), fresh)) {
        if (error)
            *error = QStringLiteral("Cannot make the link ") + fresh;
        return false;
    }
    // rename(2) replaces the old link atomically; QFile::rename does not
    // replace an existing name.
    if (::rename(
            QFile::encodeName(fresh).constData(), QFile::encodeName(currentLinkPath()).constData())
        != 0) {
        QFile::remove(fresh);
        if (error)
            *error = QStringLiteral("Cannot replace the link ") + currentLinkPath();
        return false;
    }
    return true;
}

// The copy is moved, not duplicated: on success its old name is gone. rename(2) works only within
// one file system, so the copy has to be made on the one that holds the backup folder.
bool ProgramVersions::keepDatabaseBackup(const QString &version, const QString &copy, QString *error) const
{
    const QString kept = databaseBackup(version);
    if (!kept.isEmpty()
        && ::rename(QFile::encodeName(copy).constData(), QFile::encodeName(kept).constData()) == 0)
        return true;
    if (error)
        *error = QStringLiteral("Cannot keep the database backup ") + copy + QStringLiteral(" as ") + kept;
    return false;
}

bool ProgramVersions::removeVersion(const QString &version) const
{
    const QString folder = versionFolder(version);
    if (folder.isEmpty())
        return false;
    // Programs are started through the current link, so deleting its target would leave nothing to
    // start.
    if (QFileInfo(folder).absoluteFilePath() == currentFolder())
        return false;
    bool ok = true;
    if (QFileInfo(folder).isDir())
        ok = QDir(folder).removeRecursively();
    const QString database = databaseBackup(version);
    // The database backup is removed even when deleting the folder failed, and the result still
    // reports that failure. A folder or backup that is already gone counts as success, which lets
    // an interrupted deletion be repeated.
    if (QFileInfo::exists(database))
        ok = QFile::remove(database) && ok;
    return ok;
}

QString ApplicationListIn(const QString &folder)
{
    const QString base = withTrailingSlash(folder);
    for (const char *name : { "Packing.lst", "Update.lst" }) {
        const QString path = base + QString::fromLatin1(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

// A missing list, a text that is not a number and a number below 1 all give 0. VersionCheck::of()
// then accepts the version only for a database whose schema is not above 0.
int SchemaVersionIn(_ReadWriteINI &ini, const QString &folder)
{
    const QString list = ApplicationListIn(folder);
    if (list.isEmpty())
        return 0;
    bool ok = false;
    const int version
        = ini.ReadINI(QStringLiteral("Application"), QStringLiteral("SchemaVersion"), list)
              .trimmed()
              .toInt(&ok);
    return ok && version > 0 ? version : 0;
}

bool WriteListFile(const QString &file, const QString &section,
    const QList<std::pair<QString, QString>> &keys, QString *error)
{
    QString text = QLatin1Char('[') + section + QStringLiteral("]\r\n");
    for (const auto &[key, value] : keys)
        text += key + QLatin1Char('=') + value + QStringLiteral("\r\n");
    QByteArray bytes;
    // Text that does not fit the code page is refused here, before the existing file is touched.
    // Keys and values go in as they are, so none may contain a line break.
    if (!CodePage::fromUnicode(text, &bytes)) {
        if (error)
            *error = file + QStringLiteral(" cannot be written in the INI files' code page");
        return false;
    }
    return ReplaceFile(file, bytes, error);
}

QString UpdateListText(const QString &version, const QString &date, int schema)
{
    // Both values are filled in by one arg() call, so a "%2" inside the version would not be
    // replaced by the date.
    QString text
        = QStringLiteral("[Application]\r\nAppVersion=%1\r\nAppDate=%2\r\n").arg(version, date);
    if (schema > 0)
        text += QStringLiteral("SchemaVersion=%1\r\n").arg(schema);
    return text;
}
