#pragma once

#include <QString>

// Where an image batch is sent, and which files may be sent at all.
namespace UploadAddress {

// servlet?deviceid=<id>&filename=<name>&
QString BuildUploadQuery(const QString &servlet, const QString &id, const QString &name);

// The link's object URL for one batch file:
// ObjectUrl?servlet?deviceid=<machine>&filename=<name>&&splitdeposit=Y|N.
// The machine id and the file name are percent-encoded, so that a "&", "="
// or "#" in either stays part of its value.
QString uploadObjectUrl(const QString &objectUrl, const QString &servlet, const QString &machineId,
                        const QString &filePath, bool splitDeposit);

// The last component of the path.
QString fileNameOf(const QString &filePath);

// Whether the file, with every link and ".." resolved, lies inside the
// folder. A file that is not there (yet) is judged by its resolved folder.
bool liesInsideFolder(const QString &filePath, const QString &folder);

} // namespace UploadAddress
