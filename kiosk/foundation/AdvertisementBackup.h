#pragma once

#include <QString>

// The advertisement folder while a loading replaces its files: the folder is
// moved aside whole, beside itself (AdsPath without its "/" and ".backup"),
// and a new empty one takes its place for the new files. Until the loading
// succeeds the backup is the only copy of the old advertisements: a loading
// that fails puts it back, and one cut short (a kill, a power cut) is put
// back at the next start. A backup that cannot be put back stays where it is.
namespace AdvertisementBackup {

QString folderFor(const QString &adsPath);
// A backup is waiting: a loading has not ended, or its roll-back failed.
bool isPending(const QString &adsPath);

// Moves the folder aside and makes a new one; false, with the old folder
// where it was, when either cannot be done.
bool moveAside(const QString &adsPath, QString *problem);
// Deletes the new folder and puts the backup back in its place; false, with
// the backup kept, when that cannot be done.
bool putBack(const QString &adsPath, QString *problem);
// The loading succeeded: the backup goes.
bool drop(const QString &adsPath);

} // namespace AdvertisementBackup
