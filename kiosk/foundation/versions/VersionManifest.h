#pragma once

#include <QString>

// The file list of a version folder, "Files.sha256" inside it, in the form
// sha256sum writes and checks ("<hash>  <path>" per line, paths relative to
// the folder, sorted). A kept version is complete when its folder holds
// exactly the listed files with the listed contents.
namespace VersionManifest {

inline const QString FileName = QStringLiteral("Files.sha256");

// Lists the folder's files (the list itself left out) into the folder.
bool write(const QString &folder, QString *error = nullptr);

// True when the folder holds exactly the files of its list, each with its
// hash; otherwise *problem names the first difference.
bool verify(const QString &folder, QString *problem = nullptr);

} // namespace VersionManifest
