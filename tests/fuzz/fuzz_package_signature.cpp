// An installation package and its detached signature, as the kiosk checks
// them before it takes a byte of the package: the input is the signature's
// length (two bytes, high byte first), the signature and the package. The
// key pinned is a fixed test key (its private half is kept nowhere); the
// seed "signed" carries a package it signed. A package that passes is
// staged as exactly the bytes checked; one that fails leaves nothing behind.

#include "kiosk/packages/PackageSignature.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

const QByteArray PinnedKey = "-----BEGIN PUBLIC KEY-----\n"
                             "MFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAE/b5iu7/t+gydtlPIZC+K1e7vxEkh\n"
                             "ui//bkLIAXZ5Ay9DFuDDNjYaeUK6yHiWv2QdkKFjMsqcny8lTw4hrTVqbQ==\n"
                             "-----END PUBLIC KEY-----\n";

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::initApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray signature = FuzzSupport::nextPart(data, size);
    const QByteArray package = FuzzSupport::bytesOf(data, size);

    QTemporaryDir medium;
    QTemporaryDir work;
    const QString keyFile = medium.filePath(QStringLiteral("package-signing.pem"));
    const QString packageFile = medium.filePath(QStringLiteral("ZarnUpd.zip"));
    if (!FuzzSupport::writeFile(keyFile, PinnedKey) || !FuzzSupport::writeFile(packageFile, package)
        || !FuzzSupport::writeFile(packageFile + PackageSignature::SignatureSuffix, signature))
        return 0;
    QString staged;
    QString problem;
    if (PackageSignature::stageVerified(packageFile, work.path(), keyFile, &staged, &problem)) {
        QFile copy(staged);
        if (!copy.open(QIODevice::ReadOnly) || copy.readAll() != package)
            std::abort();
    } else if (!QDir(work.path()).isEmpty()) {
        std::abort();
    }
    return 0;
}
