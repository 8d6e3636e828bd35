#pragma once

#include <QString>

// The advertisement folder while a loading replaces its files: the folder is
// moved aside whole, beside itself (AdsPath without its "/" and ".backup"),
// and a new empty one takes its place for the new files. Until the loading
// succeeds the backup is the only copy of the old advertisements: a loading
// that fails puts it back, and one cut short (a kill, a power cut) is put
// back at the next start. A backup that cannot be put back stays where it is.
//
// A loading that succeeds drops the backup in two steps: one rename turns it
// into the old advertisements to be removed (".to-be-removed" in place of
// ".backup"), which is never put back, and only then are its files deleted.
// Whatever a cut leaves under that name goes at the next start.
namespace AdvertisementBackup {

QString folderFor(const QString &adsPath);
// Where the old advertisements of a successful loading wait to be deleted.
QString removalFolderFor(const QString &adsPath);
// A backup is waiting: a loading has not ended, or its roll-back failed.
bool isPending(const QString &adsPath);

// Moves the folder aside and makes a new one; false, with the old folder
// where it was, when either cannot be done or the old advertisements of an
// earlier loading are still in the way and cannot be removed.
bool moveAside(const QString &adsPath, QString *problem);
// Deletes the new folder and puts the backup back in its place; false, with
// the backup kept, when that cannot be done.
bool putBack(const QString &adsPath, QString *problem);

enum class Drop {
    // The backup is gone: the new advertisements stay.
    Dropped,
    // Nothing changed: the backup still waits, to be put back.
    NotDropped,
    // The new advertisements stay, but some of the old ones are left under
    // the removal name until the next start.
    LeftBehind,
};
// The loading succeeded: the new files are made durable, then the backup
// goes. *problem says what failed when the result is not Dropped.
Drop drop(const QString &adsPath, QString *problem);

// Deletes what a drop left under the removal name. True when nothing is
// left (or nothing was there); *removed tells whether there was something.
bool removeDropped(const QString &adsPath, bool *removed, QString *problem);

} // namespace AdvertisementBackup
