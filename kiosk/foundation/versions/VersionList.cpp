#include "kiosk/foundation/versions/VersionList.h"

#include "ini_component/CodePage.h"
#include "ini_component/ReadWriteINI.h"
#include "kiosk/foundation/FileFunctions.h"
#include "kiosk/foundation/versions/VersionText.h"

#include <QStringList>

namespace {

const QString VersionsSection = QStringLiteral("Versions");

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

bool VersionList::write(const QString &file, QString *error) const
{
    const std::pair<const char *, QString> keys[] = {
        { "CurrentVersion", CurrentVersion },
        { "FirstVersion", FirstVersion },
        { "SecondVersion", SecondVersion },
        { "RemovedVersion", RemovedVersion },
        { "StartVersion", StartVersion },
    };
    QString text = QLatin1Char('[') + VersionsSection + QStringLiteral("]\r\n");
    for (const auto &[key, value] : keys)
        text += QString::fromLatin1(key) + QLatin1Char('=') + value + QStringLiteral("\r\n");
    QByteArray bytes;
    if (!CodePage::fromUnicode(text, &bytes)) {
        if (error)
            *error = QStringLiteral("The version list cannot be written in the INI files' code page");
        return false;
    }
    return ReplaceFile(file, bytes, error);
}
