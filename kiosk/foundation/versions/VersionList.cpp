#include "kiosk/foundation/versions/VersionList.h"

#include "ini_component/ReadWriteINI.h"
#include "kiosk/foundation/versions/VersionText.h"

#include <QStringList>

namespace {

const QString VersionsSection = QStringLiteral("Versions");

bool writeKeys(
    _ReadWriteINI &ini, const QString &file, const QList<std::pair<const char *, QString>> &keys)
{
    for (const auto &[key, value] : keys) {
        if (ini.WriteINI(VersionsSection, QString::fromLatin1(key), value, file) == 0)
            return false;
    }
    return true;
}

} // namespace

VersionList VersionList::read(_ReadWriteINI &ini, const QString &file)
{
    const auto value = [&](const char *key) {
        return ini.ReadINI(VersionsSection, QString::fromLatin1(key), file).trimmed();
    };
    VersionList list;
    list.CurrentVersion = value("CurrentVersion");
    list.FirstVersion = value("FirstVersion");
    list.SecondVersion = value("SecondVersion");
    list.RemovedVersion = value("RemovedVersion");
    list.StartVersion = value("StartVersion");
    return list;
}

QString VersionList::versionToDelete() const
{
    if (RemovedVersion.isEmpty() || RemovedVersion == StartVersion)
        return QString();
    return RemovedVersion;
}

void VersionList::recordLoad(const QString &installed)
{
    QStringList known { CurrentVersion, FirstVersion, SecondVersion };
    SortVersions(known);
    CurrentVersion = installed;
    FirstVersion = known.at(0);
    SecondVersion = known.at(1);
    RemovedVersion = known.at(2);
}

void VersionList::recordSwitch(const QString &selected)
{
    const QString running = CurrentVersion;
    const QString firstBefore = FirstVersion;
    if (FirstVersion == selected) {
        if (CompareVersions(running, SecondVersion) <= 0) {
            FirstVersion = SecondVersion;
            SecondVersion = running;
        } else {
            FirstVersion = running;
        }
    }
    if (SecondVersion == selected) {
        if (CompareVersions(running, firstBefore) > 0) {
            SecondVersion = FirstVersion;
            FirstVersion = running;
        } else {
            SecondVersion = running;
        }
    }
    CurrentVersion = selected;
}

bool VersionList::writeAfterLoad(_ReadWriteINI &ini, const QString &file) const
{
    return writeKeys(ini, file,
        { { "CurrentVersion", CurrentVersion }, { "FirstVersion", FirstVersion },
            { "SecondVersion", SecondVersion }, { "RemovedVersion", RemovedVersion } });
}

bool VersionList::writeAfterSwitch(_ReadWriteINI &ini, const QString &file) const
{
    return writeKeys(ini, file,
        { { "CurrentVersion", CurrentVersion }, { "FirstVersion", FirstVersion },
            { "SecondVersion", SecondVersion } });
}

bool VersionList::write(_ReadWriteINI &ini, const QString &file) const
{
    return writeKeys(ini, file,
        { { "CurrentVersion", CurrentVersion }, { "FirstVersion", FirstVersion },
            { "SecondVersion", SecondVersion }, { "RemovedVersion", RemovedVersion },
            { "StartVersion", StartVersion } });
}
