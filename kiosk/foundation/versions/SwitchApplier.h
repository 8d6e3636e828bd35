#pragma once

#include "kiosk/foundation/versions/ProgramVersions.h"

#include <QString>

class _ReadWriteINI;

// Whether a version folder can be run on the site's database.
struct VersionCheck
{
    enum Result {
        Ready,
        NoFolder, // no folder of the version
        Incomplete, // its files differ from its file list, or its list names another version
        NoProgram, // the kiosk program is missing or cannot be run
        SchemaTooOld, // its programs read an older database schema than the site's
    };
    Result result = NoFolder;
    QString problem;

    // schemaOfDatabase: the site's database's user_version.
    static VersionCheck of(const ProgramVersions &versions, const QString &version,
        _ReadWriteINI &ini, int schemaOfDatabase);
};

// Applies the pending switch of the backup folder, if any, before the kiosk
// starts: checks the record, the version list and the new version's folder,
// points the current link at that folder, records the change in the version
// list (after a loading, the version that dropped out of the kept pair loses
// its folder) and in SYSTEM_PARAM (PROGRAM_VER, PROGRAM_DATE), and removes the
// record. A refused switch changes nothing and keeps its record; a switch
// interrupted after the link moved completes at the next run.
class SwitchApplier
{
public:
    // Ready: check() found nothing against the switch.
    enum class Outcome { NothingPending, Ready, Applied, Refused, Failed };
    struct Result
    {
        Outcome outcome = Outcome::NothingPending;
        QString message;
    };

    static Result apply(
        const ProgramVersions &versions, const QString &databaseFile, _ReadWriteINI &ini);
    // The checks of apply() alone, changing nothing: why a pending switch
    // would be refused.
    static Result check(
        const ProgramVersions &versions, const QString &databaseFile, _ReadWriteINI &ini);
    // The same for the site folder's INI file and database.
    static Result applyForSite(const QString &siteFolder);
};
