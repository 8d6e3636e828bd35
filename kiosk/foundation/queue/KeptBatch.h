#pragma once

#include <QByteArray>
#include <QString>

// A batch zip the site keeps in the Jox Done folder once Jox has
// acknowledged it. Jox got the card payment's whole card number in the
// batch description; the kept zip has it masked, so that the one whole copy
// on the site is the sealed column of the deposit's record.
class KeptBatch
{
public:
    // The zip's bytes with the batch descriptions (".xml" entries) holding
    // their card number masked; every other entry stays as it is. Bytes
    // that are no zip, or hold nothing to mask, come back as they are. False,
    // with the reason, when the zip could not be read or rewritten.
    static bool masked(const QByteArray &zip, QByteArray *result, QString *error);

    // Rewrites a kept zip in place with its card number masked: the masked
    // copy is written and synced beside it, and one rename puts it in place.
    // *changed tells whether the zip held a whole number. False, with the
    // reason, when the zip could not be read or rewritten (it is unchanged).
    static bool maskCardNumber(const QString &zipPath, QString *error, bool *changed = nullptr);

    // Keeps an acknowledged batch: its masked copy takes the kept name (a
    // zip of that name already kept is replaced), and only then is the
    // uploaded file removed, so that no moment leaves the whole number in
    // the Done folder nor loses the batch. False, with the reason, when the
    // batch could not be kept (the uploaded file stays).
    static bool keep(const QString &uploadedFile, const QString &keptFile, QString *error);

    // Whether the zip's batch description holds a whole card number (false
    // for a file that cannot be read as a zip).
    static bool holdsWholeNumber(const QString &zipPath);
};
