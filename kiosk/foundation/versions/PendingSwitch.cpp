/*
 * Stores a requested version change as one INI section and loads it back for the switch applier.
 * Writing checks nothing, so reading is the gate: the kind and both versions are tested there, and
 * a record that fails leaves the caller's object as it was. Both directions take the names of the
 * kinds from kindText(), which keeps them in step.
 */
#include "kiosk/foundation/versions/PendingSwitch.h"

#include "ini_component/ReadWriteINI.h"
#include "kiosk/foundation/versions/ProgramVersions.h"
#include "kiosk/foundation/versions/VersionText.h"

#include <QFileInfo>

namespace {

const QString PendingSection = QStringLiteral("PendingSwitch");

QString kindText(PendingSwitch::Kind kind)
{
    return kind == PendingSwitch::Kind::Load ? QStringLiteral("Load") : QStringLiteral("Switch");
}

bool pendingFailure(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool PendingSwitch::write(const QString &file, QString *error) const
{
    return WriteListFile(file, PendingSection,
        { { QStringLiteral("Kind"), kindText(kind) }, { QStringLiteral("FromVersion"), fromVersion },
            { QStringLiteral("ToVersion"), toVersion }, { QStringLiteral("ToDate"), toDate } },
        error);
}

bool PendingSwitch::read(
    _ReadWriteINI &ini, const QString &file, PendingSwitch *record, QString *error)
{
    if (!QFileInfo(file).isFile())
        return pendingFailure(error, QStringLiteral("No pending switch"));
    const auto value = [&](const char *key) {
        return ini.ReadINI(PendingSection, QString::fromLatin1(key), file).trimmed();
    };
    PendingSwitch read;
    const QString kind = value("Kind");
    if (kind == kindText(Kind::Load))
        read.kind = Kind::Load;
    else if (kind == kindText(Kind::Switch))
        read.kind = Kind::Switch;
    else
        return pendingFailure(error, QStringLiteral("Unknown kind of switch: ") + kind);
    read.fromVersion = value("FromVersion");
    read.toVersion = value("ToVersion");
    // The date is taken as stored, neither trimmed nor checked, so an odd date does not fail the
    // read.
    read.toDate = ini.ReadINI(PendingSection, QStringLiteral("ToDate"), file);
    if (!IsValidVersion(read.toVersion))
        return pendingFailure(
            error, QStringLiteral("Invalid version to switch to: ") + read.toVersion);
    // An empty old version is accepted: planSwitch() then lets it match only a version list whose
    // CurrentVersion is empty too, unless the list names the new version already.
    if (!read.fromVersion.isEmpty() && !IsValidVersion(read.fromVersion))
        return pendingFailure(
            error, QStringLiteral("Invalid version to switch from: ") + read.fromVersion);
    *record = read;
    return true;
}
