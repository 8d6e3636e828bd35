/*
 * Checks a typed password against a stored hash and builds such stored texts. The constructor
 * parses the text once into salt, hash and iteration count; matches feeds that salt and count to
 * derive and compares the results. make goes through the same derive, so both sides encode the
 * password alike.
 */
#include "kiosk/devices/usbnotchprinter/NotchAdminPassword.h"

#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace {

const QString storedScheme = QStringLiteral("pbkdf2-sha256");

QByteArray fromHexText(QString text)
{
    // "AB:CD" becomes the bytes AB CD. An odd count is refused too: "ABC" decodes to 0A BC, whose
    // four digits differ from the three given.
    text.remove(QLatin1Char(':'));
    const QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    // fromHex skips what is not a digit: a text with anything else is refused.
    return bytes.toHex() == text.toLower().toLatin1() ? bytes : QByteArray();
}

} // namespace

NotchAdminPassword::NotchAdminPassword(const QString &stored)
{
    const QStringList parts = stored.trimmed().split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != storedScheme)
        return;
    bool ok = false;
    m_iterations = parts[1].toInt(&ok);
    m_salt = fromHexText(parts[2]);
    m_hash = fromHexText(parts[3]);
    // The split keeps empty parts, so a missing salt still gives four parts and is caught here.
    m_valid = ok && m_iterations >= MinimumIterations && !m_salt.isEmpty() && m_hash.size() == HashBytes;
}

bool NotchAdminPassword::matches(const QString &typed) const
{
    if (!m_valid || typed.isEmpty())
        return false;
    const QByteArray derived = derive(typed, m_salt, m_iterations);
    // The size test must come first: a failed derive returns an empty array, and CRYPTO_memcmp
    // would read 32 bytes from it.
    return derived.size() == m_hash.size() && CRYPTO_memcmp(derived.constData(), m_hash.constData(), size_t(m_hash.size())) == 0;
}

QString NotchAdminPassword::make(const QString &password, const QByteArray &salt, int iterations)
{
    return storedScheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toHex()) + QLatin1Char('$')
        + QString::fromLatin1(derive(password, salt, iterations).toHex());
}

QByteArray NotchAdminPassword::derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray secret = password.toUtf8();
    QByteArray out(HashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), HashBytes,
                          reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        return QByteArray();
    return out;
}
