/*
 * Selects files by name prefix and packs them into a zip through libzip. In create, the loop
 * merely registers a source for each entry; reading, compressing and writing happen in zip_close,
 * so the files and the bytes in contents must stay unchanged until then. Each failure after the
 * open discards the archive object, which leaves the disk as it was.
 */
#include "kiosk/host/batch/ZipArchiver.h"

#include "platform/KillPoint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <zip.h>

namespace {

// The message belongs to the archive object, so it has to be fetched before zip_discard frees that
// object.
QString archiveError(zip_t *archive)
{
    return QString::fromUtf8(zip_strerror(archive));
}

// The archive is being written under its temporary name.
void passWritingPlace(zip_t *, double, void *)
{
    KillPoint("zip-writing");
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

// A missing folder or a prefix without matches gives an empty list, which create refuses.
QStringList ZipArchiver::filesWithPrefix(const QString &folder, const QString &prefix)
{
    QStringList files;
    const QDir dir(folder);
    const QStringList names
        = dir.entryList({ prefix + QLatin1Char('*') }, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        // The name filter is case-insensitive on some file systems; the prefix is not.
        if (name.startsWith(prefix))
            files << dir.filePath(name);
    }
    return files;
}

bool ZipArchiver::create(const QString &zipPath, const QStringList &files, QString *error,
    const QHash<QString, QByteArray> &contents)
{
    // Refused before the archive is opened, so a zip already at zipPath stays untouched.
    if (files.isEmpty()) {
        setError(error, QStringLiteral("Nothing to zip"));
        return false;
    }
    const QByteArray path = QFile::encodeName(zipPath);
    int openError = 0;
    zip_t *archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &openError);
    // There is no archive object to ask for a message yet, so the text is made from the open code.
    if (!archive) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, openError);
        setError(error, QString::fromUtf8(zip_error_strerror(&reason)));
        zip_error_fini(&reason);
        return false;
    }
    for (const QString &file : files) {
        const QString name = QFileInfo(file).fileName();
        const QByteArray source = QFile::encodeName(file);
        // The bytes given stay with the caller until the archive is closed.
        const auto given = contents.constFind(name);
        // The 0 for the buffer tells libzip not to free bytes it does not own; 0 and -1 for the
        // file mean from its start to its end.
        zip_source_t *data = given != contents.cend()
            ? zip_source_buffer(archive, given->constData(), zip_uint64_t(given->size()), 0)
            : zip_source_file(archive, source.constData(), 0, -1);
        if (!data) {
            setError(error, file + QStringLiteral(": ") + archiveError(archive));
            zip_discard(archive);
            return false;
        }
        // Entries carry no folder, so two files of the same name from different folders would
        // share one entry, and the later one wins.
        const QByteArray entryName = name.toUtf8();
        const zip_int64_t index = zip_file_add(
            archive, entryName.constData(), data, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        // The archive takes over the source only when the add succeeds; after a failure it must be
        // freed here.
        if (index < 0) {
            zip_source_free(data);
            setError(error, file + QStringLiteral(": ") + archiveError(archive));
            zip_discard(archive);
            return false;
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    }
    zip_register_progress_callback_with_state(archive, 0.0, passWritingPlace, nullptr, nullptr);
    // A successful close frees the archive object; a failed one leaves it alive, hence the
    // discard.
    if (zip_close(archive) != 0) {
        setError(error, archiveError(archive));
        zip_discard(archive);
        return false;
    }
    return true;
}

// The extension is given without its dot and compared by case. For "ZIP", "A.ZIP.a1B2c3" matches,
// while "A.ZIP" and "A.ZIP.a1B2" do not.
bool ZipArchiver::isUnfinishedArchive(const QString &fileName, const QString &archiveExtension)
{
    // libzip writes an archive under a name of its own beside the final one
    // and renames it when it is complete.
    const QRegularExpression unfinished(QStringLiteral("^.+\\.")
        + QRegularExpression::escape(archiveExtension) + QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    return unfinished.match(fileName).hasMatch();
}
