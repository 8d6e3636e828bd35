#pragma once

#include <QByteArray>
#include <QString>

// The site's card key, kept in a file of the site outside the database
// (INI [CARDKEY] KeyFile) and readable by the kiosk's user only. Two keys are
// derived from it:
// - the look-up key: account table rows of card numbers hold the number's
//   keyed hash (HMAC-SHA256), never the number;
// - the sealing key: the one column that keeps a deposit's whole card number
//   (TRANS_HEAD.ACC_NO_SEALED) holds it encrypted (AES-256-GCM).
// Losing the key file makes the card rows unfindable and the sealed numbers
// unreadable, so the site tool makes it once and it is never replaced.
class CardKeys
{
public:
    static constexpr int KeyBytes = 32;

    // Reads the key file (the key as 64 hexadecimal digits). False, with the
    // reason, when the file is missing or holds no key.
    static bool load(const QString &keyFile, QString *error = nullptr);
    // A key given directly (32 bytes); an empty one forgets the key.
    static void setKey(const QByteArray &key);
    static bool isLoaded();

    // Writes a new random key into a new file, readable by its owner only.
    // Refuses to replace an existing file.
    static bool createKeyFile(const QString &keyFile, QString *error = nullptr);

    // What the account table holds for a number: the keyed hash of a card
    // number (64 hexadecimal digits), any other number as it is. Raises the
    // procedure's error when a card number comes and no key is loaded.
    static QString lookupKey(const QString &number);

    // The number encrypted for the one column that keeps it; raises the
    // procedure's error without a key or when encryption fails.
    static QString seal(const QString &number);
    // The number back from seal(); false when the text was not sealed with
    // this site's key or was changed.
    static bool unseal(const QString &sealed, QString *number);
};
