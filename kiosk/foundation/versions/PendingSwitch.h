#pragma once

#include <QString>

class _ReadWriteINI;

// A change of the running version that waits for the next start, when the
// switch applier (run before the kiosk starts) checks and applies it: the
// running program cannot replace itself, and nothing is recorded as running
// before it does run. Kept as "PendingSwitch.lst" in the backup folder,
// section "PendingSwitch".
struct PendingSwitch
{
    enum class Kind { Load, Switch };

    Kind kind = Kind::Switch;
    // The version running when the change was asked for, and the one to run.
    QString fromVersion;
    QString toVersion;
    // The new version's program date, for SYSTEM_PARAM.PROGRAM_DATE.
    QString toDate;

    // Writes the whole record in one step (ReplaceFile).
    bool write(const QString &file, QString *error = nullptr) const;
    // False when there is no record or it is not one of ours; *error says which.
    static bool read(
        _ReadWriteINI &ini, const QString &file, PendingSwitch *record, QString *error = nullptr);
};
