#pragma once

#include <QByteArray>
#include <QString>

// The administrator password that guards the printer's own settings, kept in
// the INI file as a salted PBKDF2-HMAC-SHA256 hash, never as the password:
//   pbkdf2-sha256$ITERATIONS$SALT$HASH   (salt and hash in hexadecimal)
// `openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt pass:PASSWORD
//  -kdfopt hexsalt:SALT -kdfopt iter:ITERATIONS PBKDF2` prints the hash (its
// colons may stay).
class NotchAdminPassword
{
public:
    static constexpr int HashBytes = 32;
    static constexpr int MinimumIterations = 1000;

    explicit NotchAdminPassword(const QString &stored);

    // A stored value of the right form with a salt and a hash of 32 bytes.
    bool isSet() const { return m_valid; }
    // Whether the typed text is the password; compared in constant time, and
    // false for an empty text or when no password is set.
    bool matches(const QString &typed) const;

    // The stored form of a password, for setting one up.
    static QString make(const QString &password, const QByteArray &salt, int iterations);

private:
    static QByteArray derive(const QString &password, const QByteArray &salt, int iterations);

    bool m_valid = false;
    int m_iterations = 0;
    QByteArray m_salt;
    QByteArray m_hash;
};
