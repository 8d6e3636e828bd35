/*
 * Checks detached signatures with OpenSSL's digest-verify calls, which take the data in pieces and
 * give the verdict at the end. startVerifying loads the key and the signature and returns a
 * prepared context; the caller feeds it the data, and signatureMatches finishes it, once per
 * context. stageVerified feeds it each block while copying the package, and verifyBytes feeds it a
 * buffer the caller already holds. Failures come back as false, with the reason in *problem.
 */
#include "kiosk/packages/PackageSignature.h"

#include "kiosk/foundation/ProgramSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace {

// A signature is a few hundred bytes; anything larger is not one.
constexpr qint64 MaxSignatureBytes = 16 * 1024;
constexpr qint64 CopyBlockBytes = 64 * 1024;

struct PublicKeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct VerifyContextFree
{
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};

// Null when the file cannot be opened or holds no public key in PEM form. The memory BIO reads pem
// in place without copying it, so pem must live until BIO_free; the key is a separate object and
// outlives both.
std::unique_ptr<EVP_PKEY, PublicKeyFree> readPublicKey(const QString &keyFile)
{
    QFile file(keyFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray pem = file.read(MaxSignatureBytes);
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    if (!bio)
        return {};
    EVP_PKEY *key = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return std::unique_ptr<EVP_PKEY, PublicKeyFree>(key);
}

// Stores the reason and returns false, so that a failing step can end in one statement; problem
// may be null.
bool stagingFailure(QString *problem, const QString &text)
{
    if (problem)
        *problem = text;
    return false;
}

using VerifyContext = std::unique_ptr<EVP_MD_CTX, VerifyContextFree>;

// A check of the file's detached signature (file + ".sig") against the key,
// ready to be fed the file's bytes; null, with *problem, when there is no
// key or no signature.
VerifyContext startVerifying(
    const QString &file, const QString &keyFile, QByteArray *signature, QString *problem)
{
    const auto key = readPublicKey(keyFile);
    if (!key) {
        stagingFailure(problem, QStringLiteral("No package signing key in ") + keyFile);
        return {};
    }
    QFile signatureFile(file + PackageSignature::SignatureSuffix);
    if (!signatureFile.open(QIODevice::ReadOnly)) {
        stagingFailure(problem, QStringLiteral("Not signed: no ") + signatureFile.fileName());
        return {};
    }
    *signature = signatureFile.read(MaxSignatureBytes + 1);
    // One byte more than the limit was asked for, so a file that is too large shows up as 16385
    // bytes and is not mistaken for one that just fits.
    if (signature->isEmpty() || signature->size() > MaxSignatureBytes) {
        stagingFailure(problem, QStringLiteral("Not a signature: ") + signatureFile.fileName());
        return {};
    }
    VerifyContext context(EVP_MD_CTX_new());
    // The context takes its own reference to the key, so it stays usable after the local key is
    // released at the end of this function.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) {
        stagingFailure(problem, QStringLiteral("The package signing key cannot check signatures"));
        return {};
    }
    return context;
}

bool signatureMatches(EVP_MD_CTX *context, const QByteArray &signature)
{
    // Only 1 means a match. A mismatch gives 0 and an error may give a negative number, which a
    // plain truth test would accept.
    return EVP_DigestVerifyFinal(context, reinterpret_cast<const unsigned char *>(signature.constData()),
               size_t(signature.size()))
        == 1;
}

} // namespace

namespace PackageSignature {

QString pinnedKeyPath()
{
    // AppPath is joined without a separator, so it has to end in one.
    return gSettings.AppPath + QStringLiteral("Certs/") + PinnedKeyName;
}

bool stageVerified(const QString &package, const QString &folder, const QString &keyFile,
    QString *staged, QString *problem)
{
    QByteArray signature;
    // The key and the signature are checked first, so an unsigned package is refused before any
    // copy is made.
    const VerifyContext context = startVerifying(package, keyFile, &signature, problem);
    if (!context)
        return false;

    QFile source(package);
    if (!source.open(QIODevice::ReadOnly))
        return stagingFailure(problem, QStringLiteral("Cannot read ") + package);
    const QString target = QDir(folder).filePath(QFileInfo(package).fileName());
    QFile copy(target);
    // NewOnly fails when the target already exists. That file is not this function's own, so this
    // return leaves it alone and does not go through abandon.
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return stagingFailure(problem, QStringLiteral("Cannot write ") + target);
    // Every failure from here on must go through this, because the copy now exists and would
    // otherwise stay behind unchecked. It is closed before it is removed.
    const auto abandon = [&](const QString &text) {
        copy.close();
        QFile::remove(target);
        return stagingFailure(problem, text);
    };
    while (true) {
        const QByteArray block = source.read(CopyBlockBytes);
        if (block.isEmpty()) {
            // An empty block is the end only when there is no error and the source is really at
            // its end; a medium taken out can also give an empty block.
            if (source.error() != QFileDevice::NoError || !source.atEnd())
                return abandon(
                    QStringLiteral("Reading the package failed: ") + source.errorString());
            break;
        }
        // The same block in memory goes to the check and to the copy, so a change to the source
        // file meanwhile cannot make the two differ.
        if (EVP_DigestVerifyUpdate(context.get(), block.constData(), size_t(block.size())) != 1
            || copy.write(block) != block.size())
            return abandon(QStringLiteral("Copying the package failed: ") + copy.errorString());
    }
    // Writes are buffered, so a full disk may show only here; close() returns no result that could
    // tell.
    if (!copy.flush())
        return abandon(QStringLiteral("Copying the package failed: ") + copy.errorString());
    if (!signatureMatches(context.get(), signature))
        return abandon(QStringLiteral("The package's signature does not match it: ") + package);
    copy.close();
    // The path is handed out only now, after the signature has matched.
    if (staged)
        *staged = target;
    return true;
}

// The file name serves to find the signature and to word the message; the file itself is not read,
// only data is checked.
bool verifyBytes(const QByteArray &data, const QString &file, const QString &keyFile, QString *problem)
{
    QByteArray signature;
    const VerifyContext context = startVerifying(file, keyFile, &signature, problem);
    if (!context)
        return false;
    if (EVP_DigestVerifyUpdate(context.get(), data.constData(), size_t(data.size())) != 1
        || !signatureMatches(context.get(), signature))
        return stagingFailure(problem, QStringLiteral("The signature does not match ") + file);
    return true;
}

} // namespace PackageSignature
