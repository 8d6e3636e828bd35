/*
 * Masks the card number in the XML entries of a batch zip and leaves the file untouched when
 * nothing in it changes. libzip collects the replacements in memory and writes them only in
 * zip_close, so each failure before that discards the open archive and the file on disk stays as
 * it was. The masked texts must outlive the loop, since libzip reads them only at that point.
 */
#include "uploader/KeptBatch.h"

#include "kiosk/foundation/cards/CardMask.h"

#include <QFile>
#include <QList>

#include <zip.h>

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// One entry's bytes; empty with *ok false when it cannot be read.
QByteArray readEntry(zip_t *zip, zip_uint64_t index, zip_uint64_t size, bool *ok)
{
    // The buffer is sized from the entry's recorded length, and a read that yields fewer bytes
    // counts as a failure.
    QByteArray data(qsizetype(size), '\0');
    zip_file_t *entry = zip_fopen_index(zip, index, 0);
    *ok = entry && zip_fread(entry, data.data(), size) == zip_int64_t(size);
    if (entry)
        zip_fclose(entry);
    return data;
}

} // namespace

bool KeptBatch::maskCardNumber(const QString &zipPath, QString *error)
{
    int openError = 0;
    zip_t *zip = zip_open(QFile::encodeName(zipPath).constData(), 0, &openError);
    if (!zip) {
        if (openError == ZIP_ER_NOZIP)
            return true;
        zip_error_t reason;
        zip_error_init_with_code(&reason, openError);
        const QString text = QString::fromUtf8(zip_error_strerror(&reason));
        zip_error_fini(&reason);
        return fail(error, text);
    }
    // The new texts live until the zip is written.
    QList<QByteArray> masked;
    const zip_int64_t entries = zip_get_num_entries(zip, 0);
    // zip_get_num_entries can give -1, which must not reach reserve().
    masked.reserve(qsizetype(qMax<zip_int64_t>(entries, 0)));
    for (zip_int64_t i = 0; i < entries; ++i) {
        zip_stat_t stat;
        // An entry is skipped unless both its name and its size are known, as the code below
        // relies on both. The suffix is compared in lower case, so "BATCH.XML" is handled too.
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)
            || !(stat.valid & ZIP_STAT_SIZE) || !QByteArray(stat.name).toLower().endsWith(".xml"))
            continue;
        bool read = false;
        const QByteArray text = readEntry(zip, zip_uint64_t(i), stat.size, &read);
        if (!read) {
            zip_discard(zip);
            return fail(error, QStringLiteral("Cannot read ") + QString::fromUtf8(stat.name));
        }
        const QByteArray rewritten = maskBatchXmlCardNumber(QString::fromUtf8(text)).toUtf8();
        // An entry the masking did not change is not replaced, which keeps masked empty for a zip
        // with nothing to do.
        if (rewritten == text)
            continue;
        masked.append(rewritten);
        // The last argument, 0, leaves the buffer with the caller: libzip neither copies nor frees
        // it.
        zip_source_t *source = zip_source_buffer(zip, masked.last().constData(), zip_uint64_t(masked.last().size()), 0);
        if (!source || zip_file_replace(zip, zip_uint64_t(i), source, 0) != 0) {
            // The archive takes over the source only when the replacement succeeds, so after a
            // failure it is still ours to free.
            zip_source_free(source);
            const QString text = QString::fromUtf8(zip_strerror(zip));
            zip_discard(zip);
            return fail(error, text);
        }
        zip_set_file_compression(zip, zip_uint64_t(i), ZIP_CM_DEFLATE, 1);
    }
    if (masked.isEmpty()) {
        zip_discard(zip);
        return true;
    }
    if (zip_close(zip) != 0) {
        const QString text = QString::fromUtf8(zip_strerror(zip));
        // A failed zip_close leaves the archive open, so it still has to be discarded, after its
        // error text has been read.
        zip_discard(zip);
        return fail(error, text);
    }
    QFile::setPermissions(zipPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}
