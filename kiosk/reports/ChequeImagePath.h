#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Where a cheque's image files lie. The database holds each name relative to
// the cheque image folder, written with "\" separators; a name read from it
// is a path only once it is resolved inside that folder.
namespace ChequeImagePath {

// The image path as a clean absolute path when it lies inside the folder,
// with "\" taken as a separator; nothing when it leads out of the folder,
// through ".." or through a link.
std::optional<QString> inside(const QString &folder, const QString &path);

// The file that holds a rear image: the path itself, or, when that JPEG is
// not there, the TIFF of the same stem where there is one (the kiosk keeps
// the rear only as a TIFF).
QString rearFile(const QString &path);

// The files that hold one cheque's images: of its front and its rear path,
// each resolved inside the folder, the file itself and the TIFF of the same
// stem beside a JPEG, those of them that exist.
QStringList chequeFiles(const QString &folder, const QString &front, const QString &rear);

}
