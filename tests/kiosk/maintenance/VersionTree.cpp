/*
 * Builds real version folders, the current link and the version list on disk for tests, and reads
 * the link and the list back. It also produces shell scripts that stand in for installers: they
 * lay out a version, fail with a chosen exit code, or sleep. Paths are formed by appending names
 * to the one stored folder.
 */
#include "VersionTree.h"

#include "PackageMaker.h"
#include "ini_component/IniFile.h"
#include "kiosk/foundation/versions/ProgramVersions.h"
#include "kiosk/foundation/versions/VersionList.h"
#include "kiosk/foundation/versions/VersionManifest.h"
#include "platform/SiteFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The trailing slash is needed because names are appended to the folder directly.
VersionTree::VersionTree(const QString &backupFolder)
    : m_folder(withTrailingSlash(backupFolder))
{
    QDir().mkpath(m_folder);
}

void VersionTree::addVersion(const QString &version, int schema, bool withProgram) const
{
    const QString folder = versionFolder(version);
    QDir().mkpath(folder + QStringLiteral("/lib"));
    PackageMaker::writeFile(folder + QStringLiteral("/Update.lst"),
        UpdateListText(version, QStringLiteral("Built ") + version, schema).toLatin1());
    PackageMaker::writeFile(
        folder + QStringLiteral("/lib/libzarn.so"), "library of " + version.toLatin1());
    if (withProgram) {
        const QString program = folder + QStringLiteral("/ZarnKiosk");
        PackageMaker::writeFile(program, "#!/bin/sh\nexit 0\n");
        QFile::setPermissions(
            program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Written last, once the version's other files are in place.
    VersionManifest::write(folder);
}

void VersionTree::pointCurrentAt(const QString &version) const
{
    // QFile::link does not replace an existing name, so the old link goes first.
    QFile::remove(m_folder + QStringLiteral("current"));
    // The target is the bare version name, so it resolves inside the backup folder.
    QFile::link(version, m_folder + QStringLiteral("current"));
}

QString VersionTree::currentVersion() const
{
    const QFileInfo link(m_folder + QStringLiteral("current"));
    return link.isSymLink() ? QFileInfo(link.symLinkTarget()).fileName() : QString();
}

void VersionTree::writeList(const QString &current, const QString &first, const QString &second,
    const QString &removed, const QString &start) const
{
    VersionList { current, first, second, removed, start }.write(m_folder + QStringLiteral("Versions.lst"));
}

QString VersionTree::listKey(const QString &key) const
{
    IniFile ini;
    return ini.ReadINI(QStringLiteral("Versions"), key, m_folder + QStringLiteral("Versions.lst"));
}

QByteArray VersionTree::installer(const QString &version, int exitCode, int sleepSeconds)
{
    QByteArray script = "#!/bin/sh\n[ \"$1\" = \"--target\" ] || exit 9\n";
    // The shell becomes the sleep, so that stopping it at its limit ends it.
    if (sleepSeconds > 0)
        return script + "exec sleep " + QByteArray::number(sleepSeconds) + "\n";
    // Reached only without a sleep, which takes precedence over the exit code.
    if (exitCode != 0)
        return script + "exit " + QByteArray::number(exitCode) + "\n";
    return layingInstaller(version, Database::SchemaVersion, true);
}

QByteArray VersionTree::layingInstaller(const QString &version, int schema, bool withProgram)
{
    QByteArray script = "#!/bin/sh\n[ \"$1\" = \"--target\" ] || exit 9\n"
                        "mkdir -p \"$2\" || exit 8\n";
    // Each step that fails has its own exit code, from 8 down to 6.
    if (withProgram)
        script += "printf '#!/bin/sh\\nexit 0\\n' > \"$2/ZarnKiosk\" && chmod 700 \"$2/ZarnKiosk\" || "
                  "exit 7\n";
    // Line ends become printf escapes, which printf turns back into CR LF. The text is a
    // single-quoted format, so it must hold no quote or percent sign.
    script += "printf '"
        + UpdateListText(version, QStringLiteral("Built ") + version, schema)
              .toLatin1()
              .replace("\r\n", "\\r\\n")
        + "' > \"$2/Update.lst\" || exit 6\n";
    return script;
}
