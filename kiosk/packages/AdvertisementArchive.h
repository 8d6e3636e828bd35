#pragma once

#include <QString>

// The payload of an advertisement package: a zip archive of advertisement
// files, which the kiosk extracts itself; nothing in it is run. Only files
// that the advertisement player can find are taken: a name of two digits
// (a screen number, not "00"), "K" and one of FindAdFile's extensions, with
// no folder part. An archive with any other entry (a path, "..", a folder, a
// link, an encrypted file, a name twice) or more than MaxTotalBytes in all is
// refused whole.
namespace AdvertisementArchive {

constexpr qint64 MaxTotalBytes = qint64(1) << 30;

bool isAdvertisementName(const QString &name);

// Checks every entry, then writes each file into folder. False with *problem
// when the archive is refused (nothing written) or a file cannot be read or
// written (files written before it stay; the caller rolls back).
bool extract(const QString &archive, const QString &folder, QString *problem,
    qint64 maxTotalBytes = MaxTotalBytes);

} // namespace AdvertisementArchive
