/*
 * Holds the site's card key in derived form and does the cryptography for card numbers.
 * loadKeyFile() checks the key file and passes its bytes to setKey(), which derives one key each
 * for look-up hashes, sealing and the check value; these are shared by the whole process.
 * lookupKey() gives a repeatable hash for finding rows, while seal() and unseal() form a
 * reversible pair. A key must be loaded before card numbers are hashed or sealed; createKeyFile()
 * writes a new key but does not load it.
 */
#include "kiosk/foundation/cards/CardKeys.h"

#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/cards/CardMask.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>

namespace {

// 12 bytes is the nonce length OpenSSL takes for GCM by default, so neither seal() nor unseal()
// sets it. Both sizes are part of the stored format: changing one makes numbers already sealed
// unreadable.
constexpr int NonceBytes = 12;
constexpr int TagBytes = 16;
// Marks the sealed form. The colon is no Base64 character, so the prefix cannot be mistaken for
// data.
const QByteArray SealedPrefix = QByteArrayLiteral("1:");
// This text goes into the derivation: another wording gives another check value, and a database
// that keeps the old one would report that the key differs.
const char *const CheckPurpose = "CARD_KEY check value";

// All three are filled together or all are empty; isLoaded() relies on this and looks at one of
// them.
struct Keys
{
    QByteArray lookup;
    QByteArray sealing;
    QByteArray check;
};

// Never destroyed: a site object that forgets the key may itself be a
// static that goes at the program's exit.
Keys &keys()
{
    static Keys *const current = new Keys;
    return *current;
}

// One site key, two purposes: a key of its own for each, so a hash never
// helps to read a sealed number or the other way round.
QByteArray derivedKey(const QByteArray &siteKey, const char *purpose)
{
    // HMAC-SHA256 with the site key as key and the purpose as message. Its 32 bytes are just the
    // key length AES-256 needs in seal() and unseal().
    return QMessageAuthenticationCode::hash(QByteArray(purpose), siteKey, QCryptographicHash::Sha256);
}

QString checkValueOf(const QByteArray &derivedCheck)
{
    return QString::fromLatin1(derivedCheck.toHex());
}

// Hashing and sealing throw without a key, since handing back the plain number would let it be
// stored as it is.
[[noreturn]] void noKey()
{
    throw ZarnError(5, QStringLiteral("ZarnKiosk"), QStringLiteral("The site's card key is not loaded"));
}

struct CipherContextFree
{
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

} // namespace

// The key is replaced in the last step, so a fault leaves a key loaded earlier in use.
CardKeys::FileFault CardKeys::loadKeyFile(const QString &keyFile, QString *error)
{
    const auto fault = [&](FileFault what, const QString &reason) {
        if (error)
            *error = reason + QStringLiteral(": ") + keyFile;
        return what;
    };
    const QFileInfo info(keyFile);
    // Asked before exists(), which follows links and would report a link to nowhere as a missing
    // file.
    if (info.isSymLink())
        return fault(FileFault::Link, QStringLiteral("The card key file is a symbolic link"));
    if (!info.exists())
        return fault(FileFault::Missing, QStringLiteral("There is no card key file"));
    if (info.isDir())
        return fault(FileFault::Folder, QStringLiteral("The card key file is a folder"));
    // The file is opened without following a link, and its kind, size and
    // modes are read from the open file: a link put in its place after the
    // look above is not followed either.
    const int descriptor = ::open(QFile::encodeName(keyFile).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        // ELOOP is how open() with O_NOFOLLOW reports that the last part of the path is a link.
        if (errno == ELOOP)
            return fault(FileFault::Link, QStringLiteral("The card key file is a symbolic link"));
        return fault(FileFault::Unreadable, QStringLiteral("Cannot read the card key file (")
                         + QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char(')'));
    }
    QFile file;
    // Once this succeeds the QFile closes the descriptor, on the early returns below too; when it
    // fails the descriptor must be closed by hand.
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return fault(FileFault::Unreadable, QStringLiteral("Cannot read the card key file (") + file.errorString()
                         + QLatin1Char(')'));
    }
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return fault(FileFault::Unreadable, QStringLiteral("The card key file is not a plain file"));
    if (status.st_size > KeyFileLimit)
        return fault(FileFault::TooLarge, QStringLiteral("The card key file is too large to hold a key"));
    // Any group or other bit for reading or writing is refused: 0600 passes, 0640 is OpenToOthers
    // and 0620 WritableByOthers. Mode 0666 is reported as OpenToOthers, as reading is tested
    // first.
    if (status.st_mode & (S_IRGRP | S_IROTH))
        return fault(FileFault::OpenToOthers, QStringLiteral("Other users can read the card key file"));
    if (status.st_mode & (S_IWGRP | S_IWOTH))
        return fault(FileFault::WritableByOthers, QStringLiteral("Other users can write the card key file"));
    // Trimming drops the line feed that createKeyFile() puts after the digits.
    const QByteArray hex = file.read(KeyFileLimit).trimmed();
    const QByteArray key = QByteArray::fromHex(hex);
    // fromHex() skips characters that are not hex digits and pads an odd count, so with one bad
    // character the key could still have the right size. Turning it back into hex and comparing
    // catches that; toLower() lets capital digits pass.
    if (hex.size() != 2 * KeyBytes || key.size() != KeyBytes || key.toHex() != hex.toLower())
        return fault(FileFault::NoKey, QStringLiteral("The card key file holds no key"));
    setKey(key);
    return FileFault::None;
}

bool CardKeys::load(const QString &keyFile, QString *error)
{
    return loadKeyFile(keyFile, error) == FileFault::None;
}

// Bytes of any other length, none included, unload the current key. The site key itself is not
// kept, only the three keys derived from it.
void CardKeys::setKey(const QByteArray &key)
{
    if (key.size() != KeyBytes) {
        keys() = Keys {};
        return;
    }
    keys() = Keys { derivedKey(key, "ACCNUMBER look-up"), derivedKey(key, "TRANS_HEAD sealed number"),
                    derivedKey(key, CheckPurpose) };
}

bool CardKeys::isLoaded()
{
    return !keys().lookup.isEmpty();
}

// Empty while no key is loaded, so callers ask isLoaded() first, as CardKeyCheck does.
QString CardKeys::checkValue()
{
    return checkValueOf(keys().check);
}

bool CardKeys::createKeyFile(const QString &keyFile, QString *error, QString *checkValue)
{
    unsigned char key[KeyBytes];
    QFile file(keyFile);
    if (QFileInfo::exists(keyFile)) {
        if (error)
            *error = QStringLiteral("The card key file exists already: ") + keyFile;
        return false;
    }
    // The order matters: the file is cut down to its owner before the key is written into it.
    // NewOnly makes the opening fail if a file has appeared since the check above. The expected
    // count is two hex digits per byte plus the line feed, and flush() brings out a write error
    // that buffering would hide.
    if (RAND_bytes(key, KeyBytes) != 1 || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(QByteArray(reinterpret_cast<const char *>(key), KeyBytes).toHex() + '\n') != 2 * KeyBytes + 1
        || !file.flush()) {
        if (error)
            *error = QStringLiteral("Cannot write the card key file ") + keyFile + QStringLiteral(": ")
                + file.errorString();
        return false;
    }
    // Worked out from the new bytes directly, as the key in use may be another one or none.
    if (checkValue)
        *checkValue = checkValueOf(
            derivedKey(QByteArray(reinterpret_cast<const char *>(key), KeyBytes), CheckPurpose));
    return true;
}

QString CardKeys::lookupKey(const QString &number)
{
    const QString trimmed = number.trimmed();
    // Anything else, such as an account number, comes back exactly as given, blanks included, and
    // needs no key. A card number is hashed without its outer blanks, so these do not change the
    // hash.
    if (!isCardNumber(trimmed))
        return number;
    if (!isLoaded())
        noKey();
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(trimmed.toLatin1(), keys().lookup, QCryptographicHash::Sha256).toHex());
}

// Each call draws a new random nonce, so the same number seals to a different text every time;
// rows are found through lookupKey(), not by comparing sealed texts.
QString CardKeys::seal(const QString &number)
{
    if (!isLoaded())
        noKey();
    const QByteArray plain = number.toUtf8();
    unsigned char nonce[NonceBytes];
    // GCM adds no padding, so the cipher text is as long as the plain text.
    QByteArray cipher(plain.size(), '\0');
    unsigned char tag[TagBytes];
    CipherContext context(EVP_CIPHER_CTX_new());
    int written = 0;
    int finished = 0;
    const auto *key = reinterpret_cast<const unsigned char *>(keys().sealing.constData());
    // The steps run in order and stop at the first failure; the tag can be fetched only after the
    // final step.
    const bool ok = context && RAND_bytes(nonce, NonceBytes) == 1
        && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key, nonce) == 1
        && EVP_EncryptUpdate(context.get(), reinterpret_cast<unsigned char *>(cipher.data()), &written,
                             reinterpret_cast<const unsigned char *>(plain.constData()), int(plain.size()))
            == 1
        && EVP_EncryptFinal_ex(context.get(), reinterpret_cast<unsigned char *>(cipher.data()) + written, &finished)
            == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, TagBytes, tag) == 1;
    if (!ok)
        throw ZarnError(5, QStringLiteral("OpenSSL"), QStringLiteral("A card number could not be sealed"));
    // The layout is nonce, cipher text, tag. A 16-digit number gives 12 + 16 + 16 = 44 bytes, 60
    // characters in Base64 and 62 with the prefix.
    const QByteArray sealed = QByteArray(reinterpret_cast<const char *>(nonce), NonceBytes) + cipher
        + QByteArray(reinterpret_cast<const char *>(tag), TagBytes);
    return QString::fromLatin1(SealedPrefix + sealed.toBase64());
}

// Reports trouble by false, a key that is not loaded included, where seal() throws; *number is
// then left untouched.
bool CardKeys::unseal(const QString &sealed, QString *number)
{
    const QByteArray text = sealed.toLatin1();
    if (!isLoaded() || !text.startsWith(SealedPrefix))
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(text.mid(SealedPrefix.size()),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // 28 bytes are the nonce and tag of an empty text. Anything shorter would give the cipher part
    // below a negative length.
    if (!decoded || decoded.decoded.size() < NonceBytes + TagBytes)
        return false;
    const QByteArray &bytes = decoded.decoded;
    const QByteArray cipher = bytes.mid(NonceBytes, bytes.size() - NonceBytes - TagBytes);
    QByteArray tag = bytes.right(TagBytes);
    QByteArray plain(cipher.size(), '\0');
    CipherContext context(EVP_CIPHER_CTX_new());
    int written = 0;
    int finished = 0;
    const auto *key = reinterpret_cast<const unsigned char *>(keys().sealing.constData());
    // The tag has to be set before the final step, which compares it with the data. Until that
    // step succeeds plain is unproven, so it is copied to the caller only afterwards.
    const bool ok = context
        && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key,
                              reinterpret_cast<const unsigned char *>(bytes.constData()))
            == 1
        && EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char *>(plain.data()), &written,
                             reinterpret_cast<const unsigned char *>(cipher.constData()), int(cipher.size()))
            == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, TagBytes, tag.data()) == 1
        && EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char *>(plain.data()) + written, &finished)
            == 1;
    if (!ok)
        return false;
    *number = QString::fromUtf8(plain);
    return true;
}
