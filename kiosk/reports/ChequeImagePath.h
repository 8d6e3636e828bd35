#pragma once

#include <QString>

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

}
