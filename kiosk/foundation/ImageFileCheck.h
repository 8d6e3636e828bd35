#pragma once

#include <QByteArray>
#include <QString>

// Whether an image file the scanner left is whole: it is there, not empty,
// and holds an image of the type its name says whose structure lies inside
// the file (a JPEG's segments up to its end-of-image marker, a TIFF's
// directories and strips, a BMP's size fields and pixel rows). The picture
// itself is not decoded: a cut-short or wrongly typed file is found from its
// structure at a small part of a decode's cost.
namespace ImageFileCheck {

enum class Type { Jpeg, Tiff, Bmp, Unknown };

// The type by the file name's suffix: .jpg/.jpeg, .tif/.tiff, .bmp.
Type typeOfName(const QString &fileName);

// False, with what is wrong in *fault, when the bytes are not a whole image
// of the type.
bool isWhole(const QByteArray &bytes, Type type, QString *fault);

// The same for a file, read whole; *fault names what is wrong without the
// file's name.
bool isWholeFile(const QString &fileName, QString *fault);

} // namespace ImageFileCheck
