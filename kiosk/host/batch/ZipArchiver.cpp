#include "kiosk/host/batch/ZipArchiver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

namespace {

QString archiveError(zip_t *archive)
{
    return QString::fromUtf8(zip_strerror(archive));
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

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

bool ZipArchiver::create(const QString &zipPath, const QStringList &files, QString *error)
{
    if (files.isEmpty()) {
        setError(error, QStringLiteral("Nothing to zip"));
        return false;
    }
    const QByteArray path = QFile::encodeName(zipPath);
    int openError = 0;
    zip_t *archive = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &openError);
    if (!archive) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, openError);
        setError(error, QString::fromUtf8(zip_error_strerror(&reason)));
        zip_error_fini(&reason);
        return false;
    }
    for (const QString &file : files) {
        const QByteArray source = QFile::encodeName(file);
        zip_source_t *data = zip_source_file(archive, source.constData(), 0, -1);
        if (!data) {
            setError(error, file + QStringLiteral(": ") + archiveError(archive));
            zip_discard(archive);
            return false;
        }
        const QByteArray entryName = QFileInfo(file).fileName().toUtf8();
        const zip_int64_t index = zip_file_add(
            archive, entryName.constData(), data, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(data);
            setError(error, file + QStringLiteral(": ") + archiveError(archive));
            zip_discard(archive);
            return false;
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    }
    if (zip_close(archive) != 0) {
        setError(error, archiveError(archive));
        zip_discard(archive);
        return false;
    }
    return true;
}
