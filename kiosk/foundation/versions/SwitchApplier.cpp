/*
 * Carries out a recorded version change in two stages. planSwitch() reads the record, the version
 * list, the database and the new version's folder without changing any of them, and apply() goes
 * on only when it answers Ready. The changes then run in a fixed order: current link, version
 * list, SYSTEM_PARAM, and last the removal of the record. As the record outlives the other steps,
 * a run that stops midway is picked up by the next one, which sees from the version list how far
 * it got.
 */
#include "kiosk/foundation/versions/SwitchApplier.h"

#include "ini_component/IniFile.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/versions/PendingSwitch.h"
#include "kiosk/foundation/versions/VersionList.h"
#include "kiosk/foundation/versions/VersionManifest.h"
#include "kiosk/foundation/versions/VersionText.h"
#include "platform/SiteLayout.h"

#include <QFile>
#include <QFileInfo>

namespace {

SwitchApplier::Result outcome(SwitchApplier::Outcome kind, const QString &message)
{
    return { kind, message };
}

} // namespace

// The checks build on each other: the file list is verified first, so the application list and the
// program looked at afterwards are known to have the listed contents. The first check that fails
// sets the problem text and ends the work.
VersionCheck VersionCheck::of(const ProgramVersions &versions, const QString &version,
    _ReadWriteINI &ini, int schemaOfDatabase)
{
    VersionCheck check;
    const QString folder = versions.versionFolder(version);
    // The result is still NoFolder from its initialiser. isDir() follows links, so a link in place
    // of the folder needs its own test.
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || QFileInfo(folder).isSymLink()) {
        check.problem = QStringLiteral("No folder of version ") + version;
        return check;
    }
    if (!VersionManifest::verify(folder, &check.problem)) {
        check.result = Incomplete;
        return check;
    }
    const QString list = ApplicationListIn(folder);
    const QString named = list.isEmpty()
        ? QString()
        : ini.ReadINI(QStringLiteral("Application"), QStringLiteral("AppVersion"), list).trimmed();
    // The texts must be equal, not just the versions: a folder "1.2.0" whose list says "1.02.0" is
    // incomplete.
    if (named != version.trimmed()) {
        check.result = Incomplete;
        check.problem
            = QStringLiteral("The folder of version %1 holds version \"%2\"").arg(version, named);
        return check;
    }
    const QFileInfo program(folder + QLatin1Char('/') + ProgramVersions::ProgramFileName);
    if (!program.isFile() || !program.isExecutable()) {
        check.result = NoProgram;
        check.problem = QStringLiteral("No program ") + program.filePath();
        return check;
    }
    const int schema = SchemaVersionIn(ini, folder);
    // Only an older schema is refused. With the database at 4, a version that reads 3 fails, while
    // one that reads 4 or 5 passes.
    if (schema < schemaOfDatabase) {
        check.result = SchemaTooOld;
        check.problem
            = QStringLiteral("Version %1 reads database schema %2, the database has schema %3")
                  .arg(version)
                  .arg(schema)
                  .arg(schemaOfDatabase);
        return check;
    }
    check.result = Ready;
    return check;
}

namespace {

// What a run finds before it changes anything.
struct SwitchPlan
{
    PendingSwitch record;
    VersionList list;
    // The version list names the new version already: a run cut short wrote it.
    bool recorded = false;
    // The new version as VersionNumber() gives it, written to PROGRAM_VER.
    int programVer = 0;
};

// Every check of the pending switch, on the database opened here; Ready when
// it can go through.
SwitchApplier::Result planSwitch(const ProgramVersions &versions, const QString &databaseFile,
    _ReadWriteINI &ini, Database &db, SwitchPlan *plan)
{
    using Outcome = SwitchApplier::Outcome;
    const QString recordFile = versions.pendingSwitchPath();
    if (versions.folder().isEmpty() || !QFileInfo::exists(recordFile))
        return outcome(Outcome::NothingPending, QStringLiteral("No pending switch"));

    QString error;
    if (!PendingSwitch::read(ini, recordFile, &plan->record, &error))
        return outcome(Outcome::Refused, error);
    const PendingSwitch &record = plan->record;
    const QString to = record.toVersion;
    if (!QFileInfo(versions.versionListPath()).isFile())
        return outcome(
            Outcome::Refused, QStringLiteral("No version list ") + versions.versionListPath());
    plan->list = VersionList::read(ini, versions.versionListPath());
    // For a record from 1.0.0 to 1.1.0, a list that names 1.1.0 as current means an earlier run
    // got past the list, and one that names 1.0.0 means a fresh start or a run stopped before it.
    // Any other current version, such as 0.9.0, is refused below, because the record was made for
    // a different situation.
    plan->recorded = plan->list.CurrentVersion == to;
    if (!plan->recorded && plan->list.CurrentVersion != record.fromVersion) {
        return outcome(Outcome::Refused,
            QStringLiteral("The switch from %1 was asked while %2 runs")
                .arg(record.fromVersion, plan->list.CurrentVersion));
    }
    // Worked out before anything changes, so a version whose number does not fit is refused while
    // the link still points at the old one.
    plan->programVer = VersionNumber(to);
    if (plan->programVer < 0)
        return outcome(
            Outcome::Refused, QStringLiteral("Version %1 has no program number").arg(to));

    if (!db.openAsStored(databaseFile, &error))
        return outcome(Outcome::Failed, QStringLiteral("Cannot open the database: ") + error);
    const Recordset schema = db.query(QStringLiteral("PRAGMA user_version"));
    if (schema.isFailed())
        return outcome(Outcome::Failed,
            QStringLiteral("Cannot read the database's schema: ") + schema.error());
    const VersionCheck check = VersionCheck::of(versions, to, ini, schema.field(0).toInt());
    if (check.result != VersionCheck::Ready)
        return outcome(Outcome::Refused, check.problem);
    return outcome(Outcome::Ready, QStringLiteral("Version %1 can run").arg(to));
}

} // namespace

// Returns the plan's outcome and drops the rest, so a switch that could go through gives Ready
// here and never Applied.
SwitchApplier::Result SwitchApplier::check(
    const ProgramVersions &versions, const QString &databaseFile, _ReadWriteINI &ini)
{
    Database db;
    SwitchPlan plan;
    return planSwitch(versions, databaseFile, ini, db, &plan);
}

// The database opened while planning stays open for the update of SYSTEM_PARAM. A step that fails
// returns Failed with the record still in place, and the steps already done are not undone.
SwitchApplier::Result SwitchApplier::apply(
    const ProgramVersions &versions, const QString &databaseFile, _ReadWriteINI &ini)
{
    Database db;
    SwitchPlan plan;
    const Result planned = planSwitch(versions, databaseFile, ini, db, &plan);
    if (planned.outcome != Outcome::Ready)
        return planned;
    const PendingSwitch &record = plan.record;
    const QString to = record.toVersion;
    VersionList &list = plan.list;
    QString error;

    // From here on the switch goes through: each step can be repeated by a
    // later run when this one is cut short, and the version list is written
    // whole, so a later run finds it either before or after the switch.
    if (!versions.pointCurrentAt(to, &error))
        return outcome(Outcome::Failed, error);
    // Skipped when the list already names the new version. Running recordLoad() a second time
    // would put the new version among the older ones and push a kept version out.
    if (!plan.recorded) {
        if (record.kind == PendingSwitch::Kind::Load) {
            // Must be asked before recordLoad(), which overwrites RemovedVersion, so the version
            // deleted is the one that dropped out at the loading before this one. The link has
            // already moved, so removeVersion() no longer protects the version that ran until now;
            // the comparison with fromVersion does. If the list is not written afterwards, the
            // next run asks for the same deletion and finds it done.
            const QString dropped = list.versionToDelete();
            if (!dropped.isEmpty() && dropped != to && dropped != record.fromVersion
                && !versions.removeVersion(dropped))
                return outcome(Outcome::Failed, QStringLiteral("Cannot delete version ") + dropped);
            list.recordLoad(to);
        } else {
            list.recordSwitch(to);
        }
        if (!list.write(versions.versionListPath(), &error))
            return outcome(Outcome::Failed, error);
    }
    // Also done when the list was already written, since the earlier run may have stopped between
    // the two. Setting the same values again does no harm.
    if (!db.execute(QStringLiteral("UPDATE SYSTEM_PARAM SET PROGRAM_VER = ?, PROGRAM_DATE = ?"),
            { plan.programVer, record.toDate }, QStringLiteral("SwitchApplier")))
        return outcome(
            Outcome::Failed, QStringLiteral("Cannot record version %1 in SYSTEM_PARAM").arg(to));
    db.close();
    const QString recordFile = versions.pendingSwitchPath();
    // Comes last because the record is what makes a later run repeat the steps above. If it cannot
    // be removed, the outcome is Failed although the new version is in place, and the next run
    // finds the list already written.
    if (!QFile::remove(recordFile))
        return outcome(Outcome::Failed, QStringLiteral("Cannot remove ") + recordFile);
    return outcome(Outcome::Applied, QStringLiteral("Version %1 runs from now on").arg(to));
}

// One reader serves the site's INI file and the list files alike, as each ReadINI call names its
// file.
SwitchApplier::Result SwitchApplier::applyForSite(const QString &siteFolder)
{
    IniFile ini;
    const QString iniFile = SiteLayout::iniFileIn(siteFolder);
    const SiteLayout site = SiteLayout::read(siteFolder, [&](const QString &section, const QString &key) {
        return ini.ReadINI(section, key, iniFile);
    });
    return apply(ProgramVersions::ofSite(site), site.DatabaseFile, ini);
}
