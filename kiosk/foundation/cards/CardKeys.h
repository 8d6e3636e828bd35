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
    // A key file holds the key in hexadecimal and a line end; anything much
    // larger is not a key file.
    static constexpr qint64 KeyFileLimit = 1024;

    // What can be wrong with a key file.
    enum class FileFault { None, Missing, Folder, Link, TooLarge, OpenToOthers, WritableByOthers, Unreadable, NoKey };

    // Reads the key file (the key as 64 hexadecimal digits), which must be
    // a file of its owner alone: one that other users can read is refused,
    // as the key lets them read the sealed card numbers, and so is one they
    // can write or one reached through a link, as either lets them put their
    // own key in its place. None when the key was loaded; otherwise the
    // fault, and its reason in *error.
    static FileFault loadKeyFile(const QString &keyFile, QString *error = nullptr);
    // loadKeyFile() == FileFault::None.
    static bool load(const QString &keyFile, QString *error = nullptr);
    // A key given directly (32 bytes); an empty one forgets the key.
    static void setKey(const QByteArray &key);
    static bool isLoaded();

    // The check value of the loaded key (64 hexadecimal digits, which tell
    // nothing of the key): the database keeps it, so that start-up can tell
    // the site's key from any other. Empty without a key.
    static QString checkValue();

    // Writes a new random key into a new file, readable by its owner only,
    // and gives its check value. Refuses to replace an existing file.
    static bool createKeyFile(const QString &keyFile, QString *error = nullptr, QString *checkValue = nullptr);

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
