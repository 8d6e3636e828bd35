#pragma once

#include <QString>

// A batch zip the site keeps in the Jox Done folder once Jox has
// acknowledged it. Jox got the card payment's whole card number in the
// batch description; the kept zip has it masked, so that the one whole copy
// on the site is the sealed column of the deposit's record.
class KeptBatch
{
public:
    // Rewrites the batch descriptions (".xml" entries) of the zip with their
    // card number masked; every other entry stays as it is, and the zip is
    // replaced whole or not at all. A file that is no zip is left alone.
    // False, with the reason, when the zip could not be rewritten.
    static bool maskCardNumber(const QString &zipPath, QString *error);
};
