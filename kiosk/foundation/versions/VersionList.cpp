/*
 * Keeps the record of which versions are running, kept and dropped, and works out how it changes.
 * The two record functions alter only the object in memory; the caller has to write it afterwards.
 * They place versions by CompareVersions(), but recognise a selected version by its exact text.
 */
#include "kiosk/foundation/versions/VersionList.h"

#include "ini_component/ReadWriteINI.h"
#include "kiosk/foundation/versions/ProgramVersions.h"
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

// With 1.3.0 running, 1.2.0 and 1.1.0 kept, and 1.4.0 installed, the pair becomes 1.3.0 and 1.2.0,
// and 1.1.0 goes to RemovedVersion. Empty entries compare as 0.0.0 and sink to the end, so a list
// that is not yet full drops an empty text.
void VersionList::recordLoad(const QString &installed)
{
    QStringList known { CurrentVersion, FirstVersion, SecondVersion };
    SortVersions(known);
    CurrentVersion = installed;
    FirstVersion = known.at(0);
    SecondVersion = known.at(1);
    RemovedVersion = known.at(2);
}

// With 1.3.0 running and 1.2.0 and 1.1.0 kept, selecting 1.1.0 gives the pair 1.3.0 and 1.2.0. If
// selected is in neither place the pair stays as it is, and the version that ran is not added to
// it. RemovedVersion is left alone.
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
    return WriteListFile(file, VersionsSection,
        { { QStringLiteral("CurrentVersion"), CurrentVersion }, { QStringLiteral("FirstVersion"), FirstVersion },
            { QStringLiteral("SecondVersion"), SecondVersion }, { QStringLiteral("RemovedVersion"), RemovedVersion },
            { QStringLiteral("StartVersion"), StartVersion } },
        error);
}
