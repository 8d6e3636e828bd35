/*
 * Masks card numbers in the XML entries of a zip held in memory, using libzip, and puts the result
 * on disk. The scan in maskedEntries pairs each entry that masking changes with its new text;
 * holdsWholeNumber only asks whether that list is empty, while masked writes the texts back into a
 * copy of the archive. The two file operations, maskCardNumber and keep, read a whole zip, pass it
 * through masked and store the result with ReplaceFile. Failures travel up as false plus an
 * optional reason.
 */
#include "kiosk/foundation/queue/KeptBatch.h"

#include "kiosk/foundation/FileFunctions.h"
#include "kiosk/foundation/cards/CardMask.h"

#include <QFile>
#include <QList>

#include <utility>

#include <zip.h>

namespace {

// Returns false in every case, so a caller can store the reason and leave in one statement. A null
// error is allowed: holdsWholeNumber passes one.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString reasonOf(zip_error_t *reason)
{
    return QString::fromUtf8(zip_error_strerror(reason));
}

// One entry's bytes; empty with *ok false when it cannot be read.
QByteArray readEntry(zip_t *zip, zip_uint64_t index, zip_uint64_t size, bool *ok)
{
    QByteArray data(qsizetype(size), '\0');
    // A null entry ends the test before anything is read, and a read shorter than the size asked
    // for also counts as failure, so the bytes are to be used only when *ok is true.
    zip_file_t *entry = zip_fopen_index(zip, index, 0);
    *ok = entry && zip_fread(entry, data.data(), size) == zip_int64_t(size);
    if (entry)
        zip_fclose(entry);
    return data;
}

// What a source written by zip_close holds now.
bool readSource(zip_source_t *source, QByteArray *bytes, QString *error)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    // libzip fills only the fields flagged in stat.valid, so the size is checked before a buffer
    // is made from it.
    if (zip_source_stat(source, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)
        || zip_source_open(source) != 0)
        return fail(error, reasonOf(zip_source_error(source)));
    QByteArray data(qsizetype(stat.size), '\0');
    const zip_int64_t read = zip_source_read(source, data.data(), stat.size);
    zip_source_close(source);
    if (read != zip_int64_t(stat.size))
        return fail(error, QStringLiteral("The rewritten zip cannot be read"));
    *bytes = data;
    return true;
}

// A batch description with its card number masked, and the entry it replaces.
struct MaskedEntry
{
    zip_uint64_t index = 0;
    QByteArray text;
};

bool maskedEntries(zip_t *zip, QList<MaskedEntry> *entries, QString *error)
{
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        // Entries without a known name or size are passed over. The name is lowered first, so
        // "BATCH.XML" is taken like "batch.xml".
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)
            || !(stat.valid & ZIP_STAT_SIZE) || !QByteArray(stat.name).toLower().endsWith(".xml"))
            continue;
        bool read = false;
        const QByteArray text = readEntry(zip, zip_uint64_t(i), stat.size, &read);
        if (!read)
            return fail(error, QStringLiteral("Cannot read ") + QString::fromUtf8(stat.name));
        const QByteArray rewritten = maskBatchXmlCardNumber(QString::fromUtf8(text)).toUtf8();
        // Only entries whose bytes differ are listed; an empty list tells the callers that there
        // is nothing to rewrite.
        if (rewritten != text)
            entries->append({ zip_uint64_t(i), rewritten });
    }
    return true;
}

} // namespace

bool KeptBatch::masked(const QByteArray &zipBytes, QByteArray *result, QString *error)
{
    *result = zipBytes;
    zip_error_t reason;
    zip_error_init(&reason);
    // The 0 leaves the buffer with the caller: libzip neither copies nor frees it, so zipBytes
    // must stay alive until the source is released.
    zip_source_t *source
        = zip_source_buffer_create(zipBytes.constData(), zip_uint64_t(zipBytes.size()), 0, &reason);
    if (!source) {
        const QString text = reasonOf(&reason);
        zip_error_fini(&reason);
        return fail(error, text);
    }
    zip_t *zip = zip_open_from_source(source, 0, &reason);
    if (!zip) {
        // A failed open does not take over the source, so it is still ours to free.
        zip_source_free(source);
        const bool noZip = zip_error_code_zip(&reason) == ZIP_ER_NOZIP;
        const QString text = reasonOf(&reason);
        zip_error_fini(&reason);
        // Bytes that are no zip count as success, with *result already set to the input; other
        // open errors are reported.
        return noZip || fail(error, text);
    }
    zip_error_fini(&reason);
    // The source outlives the archive: it holds the rewritten bytes.
    zip_source_keep(source);
    // Discarding the archive writes nothing and gives up its own hold on the source; the free then
    // gives up the one taken by zip_source_keep.
    const auto dropBoth = [&] {
        zip_discard(zip);
        zip_source_free(source);
    };

    QList<MaskedEntry> entries;
    if (!maskedEntries(zip, &entries, error)) {
        dropBoth();
        return false;
    }
    if (entries.isEmpty()) {
        dropBoth();
        return true;
    }
    // The new texts are read only when zip_close writes the archive, so entries must outlive that
    // call and stay unchanged.
    for (const MaskedEntry &entry : std::as_const(entries)) {
        zip_source_t *text
            = zip_source_buffer(zip, entry.text.constData(), zip_uint64_t(entry.text.size()), 0);
        if (!text || zip_file_replace(zip, entry.index, text, 0) != 0) {
            // The archive owns the text source only after a successful replace, so here it is
            // freed by hand. The reason is copied before dropBoth destroys the archive that holds
            // it.
            zip_source_free(text);
            const QString why = QString::fromUtf8(zip_strerror(zip));
            dropBoth();
            return fail(error, why);
        }
        zip_set_file_compression(zip, entry.index, ZIP_CM_DEFLATE, 1);
    }
    if (zip_close(zip) != 0) {
        const QString why = QString::fromUtf8(zip_strerror(zip));
        // A failed zip_close leaves the archive open, so it still has to be discarded.
        dropBoth();
        return fail(error, why);
    }
    const bool read = readSource(source, result, error);
    zip_source_free(source);
    if (!read)
        *result = zipBytes;
    return read;
}

bool KeptBatch::holdsWholeNumber(const QString &zipPath)
{
    // Only the directory and the batch description are read: the Done
    // folder keeps many batches, and their images are never looked at.
    int openError = 0;
    zip_t *zip = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY, &openError);
    if (!zip)
        return false;
    QList<MaskedEntry> entries;
    const bool read = maskedEntries(zip, &entries, nullptr);
    zip_discard(zip);
    return read && !entries.isEmpty();
}

bool KeptBatch::maskCardNumber(const QString &zipPath, QString *error, bool *changed)
{
    if (changed)
        *changed = false;
    QFile file(zipPath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, file.errorString());
    const QByteArray original = file.readAll();
    file.close();
    QByteArray maskedZip;
    if (!masked(original, &maskedZip, error))
        return false;
    // Equal bytes mean that nothing was masked, and the file is left untouched.
    if (maskedZip == original)
        return true;
    if (!ReplaceFile(zipPath, maskedZip, error))
        return false;
    QFile::setPermissions(zipPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (changed)
        *changed = true;
    return true;
}

bool KeptBatch::keep(const QString &uploadedFile, const QString &keptFile, QString *error)
{
    QFile file(uploadedFile);
    if (!file.open(QIODevice::ReadOnly))
        return fail(error, uploadedFile + QStringLiteral(": ") + file.errorString());
    const QByteArray original = file.readAll();
    file.close();
    QByteArray maskedZip;
    // ReplaceFile runs only when masking succeeded, so a zip that cannot be rewritten never
    // reaches the kept name.
    if (!masked(original, &maskedZip, error) || !ReplaceFile(keptFile, maskedZip, error))
        return false;
    QFile::setPermissions(keptFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!QFile::remove(uploadedFile))
        return fail(error, QStringLiteral("Kept, but cannot be removed: ") + uploadedFile);
    return true;
}
