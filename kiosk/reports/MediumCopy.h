#pragma once

#include <QString>

// One file put on the removable medium so that it is really there: written
// beside the copy it replaces under a temporary name, synced to the medium,
// read back and compared with its source, and only then renamed over the old
// copy. A medium that is no longer mounted where it was found is refused, so
// that nothing lands in the bare mount-point folder of the kiosk's own disk.
namespace MediumCopy {

// Copies the file into the medium's root (drivePath) under its own name.
// False, with the reason in *why, when the copy is not on the medium whole;
// a copy of that name already there then stays as it was.
bool copyFile(const QString &file, const QString &drivePath, QString *why);

// Whether the copy holds the source's bytes: the same length and the same
// SHA-256, the copy read back from the medium rather than from the system's
// cache. False when either cannot be read whole.
bool sameContent(const QString &source, const QString &copy);

// The name a file gets on the medium's root.
QString onMedium(const QString &drivePath, const QString &file);

} // namespace MediumCopy
