/*
 * Makes an EC P-256 key pair in a certificate folder and signs data or whole files with its
 * private half, using ECDSA over SHA-256. create() has to run first, or another private key in PEM
 * form be at hand, because signing loads the key from its file on each call. File signing reads
 * the whole file into memory, signs it, and stores the result as a separate file beside it.
 */
#include "tools/certs/TestPackageSigning.h"

#include <QDir>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace {

struct SigningKeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct SigningContextFree
{
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
using SigningKey = std::unique_ptr<EVP_PKEY, SigningKeyFree>;

// The private half is written without a passphrase, so that sign() can load it without asking for
// one.
QByteArray pemOf(EVP_PKEY *key, bool privateHalf)
{
    BIO *bio = BIO_new(BIO_s_mem());
    if (privateHalf)
        PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    else
        PEM_write_bio_PUBKEY(bio, key);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, static_cast<qsizetype>(size));
    BIO_free(bio);
    return pem;
}

// Truncates an existing file and treats a short write as a failure, before the permissions are
// set.
bool writeSigningFile(
    const QString &path, const QByteArray &data, QFileDevice::Permissions permissions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        return false;
    file.setPermissions(permissions);
    return true;
}

} // namespace

QString TestPackageSigning::publicKeyPath(const QString &certFolder)
{
    return QDir(certFolder).filePath(QStringLiteral("package-signing.pem"));
}

QString TestPackageSigning::privateKeyPath(const QString &certFolder)
{
    return QDir(certFolder).filePath(QStringLiteral("sim/package-signing-key.pem"));
}

// Each call makes a new pair over the old one, so signatures made earlier stop verifying against
// the public file. The "sim" folder must exist before the private half is written; making it also
// makes certFolder.
bool TestPackageSigning::create(const QString &certFolder, QString *error)
{
    SigningKey key(EVP_EC_gen("P-256"));
    const bool written = key && QDir().mkpath(QDir(certFolder).filePath(QStringLiteral("sim")))
        && writeSigningFile(publicKeyPath(certFolder), pemOf(key.get(), false),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        && writeSigningFile(privateKeyPath(certFolder), pemOf(key.get(), true),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!written && error)
        *error = QStringLiteral("Cannot make the package signing key in ") + certFolder;
    return written;
}

// ECDSA normally uses a fresh random value each time, so signing the same data twice gives
// different bytes. Check a signature by verifying it, not by comparing.
QByteArray TestPackageSigning::sign(const QString &privateKeyFile, const QByteArray &data)
{
    QFile file(privateKeyFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pem = file.readAll();
    // The BIO reads straight from pem without copying it, so pem must outlive it.
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    SigningKey key(PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    std::unique_ptr<EVP_MD_CTX, SigningContextFree> context(EVP_MD_CTX_new());
    size_t size = 0;
    if (!key || !context
        || EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1
        || EVP_DigestSignUpdate(context.get(), data.constData(), size_t(data.size())) != 1
        || EVP_DigestSignFinal(context.get(), nullptr, &size) != 1)
        return {};
    QByteArray signature(qsizetype(size), '\0');
    if (EVP_DigestSignFinal(
            context.get(), reinterpret_cast<unsigned char *>(signature.data()), &size)
        != 1)
        return {};
    // A DER signature varies in length: for P-256 up to 72 bytes are reserved, and if 70 are used,
    // the 2 unused zero bytes are cut off here.
    signature.truncate(qsizetype(size));
    return signature;
}

// An empty signature means that signing failed, and then no ".sig" file is written.
bool TestPackageSigning::signFile(const QString &privateKeyFile, const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray signature = sign(privateKeyFile, in.readAll());
    return !signature.isEmpty()
        && writeSigningFile(file + QStringLiteral(".sig"), signature,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
