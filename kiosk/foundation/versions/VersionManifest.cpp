/*
 * Records the SHA-256 hash of each file in a folder and later compares the folder with that
 * record. write() and verify() both collect their hashes through hashFolder(), so they agree on
 * which files count and how paths are spelled. The list has to be written after the folder's other
 * files are final, since a file added, changed or removed later makes verify() fail.
 */
#include "kiosk/foundation/versions/VersionManifest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QSaveFile>

namespace {

using FileHashes = QMap<QString, QByteArray>;

bool hashFile(const QString &path, QByteArray *hash)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QCryptographicHash sha(QCryptographicHash::Sha256);
    if (!sha.addData(&file))
        return false;
    *hash = sha.result().toHex();
    return true;
}

// Every file below the folder, by relative path; false with the path that
// could not be read.
bool hashFolder(const QString &folder, FileHashes *hashes, QString *unreadable)
{
    // Hidden and system entries are included so that a stray one is noticed too. Only files are
    // collected, so an empty subfolder makes no difference.
    const QDir base(folder);
    QDirIterator files(
        folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = base.relativeFilePath(path);
        // The list cannot hold its own hash. Only the one at the top is left out:
        // "sub/Files.sha256" is hashed like any other file.
        if (relative == VersionManifest::FileName)
            continue;
        QByteArray hash;
        if (!hashFile(path, &hash)) {
            *unreadable = relative;
            return false;
        }
        hashes->insert(relative, hash);
    }
    return true;
}

void setManifestText(QString *target, const QString &text)
{
    if (target)
        *target = text;
}

} // namespace

namespace VersionManifest {

bool write(const QString &folder, QString *error)
{
    FileHashes hashes;
    QString unreadable;
    // Hashing is finished before the list is opened, because QSaveFile keeps its temporary file in
    // the same folder and that file would be listed as well.
    if (!hashFolder(folder, &hashes, &unreadable)) {
        setManifestText(error, QStringLiteral("Cannot read ") + unreadable);
        return false;
    }
    QSaveFile list(QDir(folder).filePath(FileName));
    if (!list.open(QIODevice::WriteOnly)) {
        setManifestText(error, list.errorString());
        return false;
    }
    // QMap runs in key order, which is what sorts the lines by path. Results of the single writes
    // are not tested, since QSaveFile remembers a failed write and commit() then returns false.
    for (auto it = hashes.cbegin(); it != hashes.cend(); ++it)
        list.write(it.value() + "  " + QFile::encodeName(it.key()) + '\n');
    if (!list.commit()) {
        setManifestText(error, list.errorString());
        return false;
    }
    return true;
}

bool verify(const QString &folder, QString *problem)
{
    QFile list(QDir(folder).filePath(FileName));
    if (!list.open(QIODevice::ReadOnly)) {
        setManifestText(problem, QStringLiteral("No file list ") + list.fileName());
        return false;
    }
    FileHashes listed;
    for (const QByteArray &line : list.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        const qsizetype gap = line.indexOf("  ");
        // A SHA-256 hash is 64 hex digits, so the two spaces must start at index 64 and the path
        // at 66. A line without them gives -1 and is refused; further double spaces inside a path
        // do no harm, as the first pair counts.
        if (gap != 64) {
            setManifestText(problem,
                QStringLiteral("Bad line in the file list: ") + QString::fromUtf8(line.left(80)));
            return false;
        }
        listed.insert(QFile::decodeName(line.mid(gap + 2)), line.left(gap));
    }
    FileHashes present;
    QString unreadable;
    if (!hashFolder(folder, &present, &unreadable)) {
        setManifestText(problem, QStringLiteral("Cannot read ") + unreadable);
        return false;
    }
    // This pass finds missing and changed files but cannot see extra ones, which the second pass
    // looks for. Hashes are compared as text and hashFile() writes lower case, so a hash listed in
    // capitals counts as changed.
    for (auto it = listed.cbegin(); it != listed.cend(); ++it) {
        const auto found = present.constFind(it.key());
        if (found == present.cend()) {
            setManifestText(problem, QStringLiteral("Missing: ") + it.key());
            return false;
        }
        if (found.value() != it.value()) {
            setManifestText(problem, QStringLiteral("Changed: ") + it.key());
            return false;
        }
    }
    for (auto it = present.cbegin(); it != present.cend(); ++it) {
        if (!listed.contains(it.key())) {
            setManifestText(problem, QStringLiteral("Not listed: ") + it.key());
            return false;
        }
    }
    return true;
}

} // namespace VersionManifest
