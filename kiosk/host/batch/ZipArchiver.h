#pragma once

#include <QString>
#include <QStringList>

// Writes a zip archive in-process. Entries are stored under their file names
// alone (no folders), deflated at the fastest level, which is what the host
// side expects of a batch.
class ZipArchiver
{
public:
    // The files of folder whose names begin with prefix, sorted by name.
    static QStringList filesWithPrefix(const QString &folder, const QString &prefix);

    // Creates (or replaces) zipPath holding the given files. The archive is
    // written beside its final name and appears only when complete. False,
    // with the reason in *error, when a file cannot be read or the archive
    // cannot be written.
    static bool create(const QString &zipPath, const QStringList &files, QString *error = nullptr);
};
