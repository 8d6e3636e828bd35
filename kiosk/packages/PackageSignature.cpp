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

bool stagingFailure(QString *problem, const QString &text)
{
    if (problem)
        *problem = text;
    return false;
}

} // namespace

namespace PackageSignature {

QString pinnedKeyPath()
{
    return gSettings.AppPath + QStringLiteral("Certs/") + PinnedKeyName;
}

bool stageVerified(const QString &package, const QString &folder, const QString &keyFile,
    QString *staged, QString *problem)
{
    const auto key = readPublicKey(keyFile);
    if (!key)
        return stagingFailure(problem, QStringLiteral("No package signing key in ") + keyFile);

    QFile signatureFile(package + SignatureSuffix);
    if (!signatureFile.open(QIODevice::ReadOnly))
        return stagingFailure(
            problem, QStringLiteral("The package is not signed: no ") + signatureFile.fileName());
    const QByteArray signature = signatureFile.read(MaxSignatureBytes + 1);
    if (signature.isEmpty() || signature.size() > MaxSignatureBytes)
        return stagingFailure(
            problem, QStringLiteral("Not a signature: ") + signatureFile.fileName());

    std::unique_ptr<EVP_MD_CTX, VerifyContextFree> context(EVP_MD_CTX_new());
    if (!context
        || EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1)
        return stagingFailure(
            problem, QStringLiteral("The package signing key cannot check signatures"));

    QFile source(package);
    if (!source.open(QIODevice::ReadOnly))
        return stagingFailure(problem, QStringLiteral("Cannot read ") + package);
    const QString target = QDir(folder).filePath(QFileInfo(package).fileName());
    QFile copy(target);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return stagingFailure(problem, QStringLiteral("Cannot write ") + target);
    const auto abandon = [&](const QString &text) {
        copy.close();
        QFile::remove(target);
        return stagingFailure(problem, text);
    };
    while (true) {
        const QByteArray block = source.read(CopyBlockBytes);
        if (block.isEmpty()) {
            if (source.error() != QFileDevice::NoError || !source.atEnd())
                return abandon(
                    QStringLiteral("Reading the package failed: ") + source.errorString());
            break;
        }
        if (EVP_DigestVerifyUpdate(context.get(), block.constData(), size_t(block.size())) != 1
            || copy.write(block) != block.size())
            return abandon(QStringLiteral("Copying the package failed: ") + copy.errorString());
    }
    if (!copy.flush())
        return abandon(QStringLiteral("Copying the package failed: ") + copy.errorString());
    if (EVP_DigestVerifyFinal(context.get(),
            reinterpret_cast<const unsigned char *>(signature.constData()),
            size_t(signature.size()))
        != 1)
        return abandon(QStringLiteral("The package's signature does not match it: ") + package);
    copy.close();
    if (staged)
        *staged = target;
    return true;
}

} // namespace PackageSignature
