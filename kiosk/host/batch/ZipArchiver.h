#pragma once

#include <QByteArray>
#include <QHash>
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
    // contents holds, by entry name, bytes stored in place of the file's own
    // (the entry keeps its place among the files).
    static bool create(const QString &zipPath, const QStringList &files, QString *error = nullptr,
        const QHash<QString, QByteArray> &contents = {});

    // Whether a file in the archive's folder is what a creation cut short
    // left of it: the archive's name followed by "." and six letters or
    // digits.
    static bool isUnfinishedArchive(const QString &fileName, const QString &archiveExtension);
};
