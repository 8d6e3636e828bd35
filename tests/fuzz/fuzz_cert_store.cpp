// The PEM files of the links' certificate store as the kiosk reads them:
// the CA bundle and the machine certificate (the certificate loading reads
// the bundle it adds to, the start-up looks for the machine certificate to
// check its expiry). The input is the bundle's length (two bytes, high byte
// first), the bundle, and the machine certificate file. Every certificate
// read is written back as PEM and reads again as the same certificate.

#include "link_control/CertStore.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <openssl/err.h>
#include <openssl/x509.h>

#include <cstdlib>

namespace {

QByteArray derOf(X509 *certificate)
{
    unsigned char *der = nullptr;
    const int length = i2d_X509(certificate, &der);
    QByteArray bytes = length > 0 ? QByteArray(reinterpret_cast<const char *>(der), length) : QByteArray();
    OPENSSL_free(der);
    return bytes;
}

void readsBackTheSame(const QByteArray &pem)
{
    for (const CertStore::X509Ptr &certificate : CertStore::readCertificates(pem)) {
        CertStore::subjectOf(certificate.get());
        const std::vector<CertStore::X509Ptr> again = CertStore::readCertificates(CertStore::toPem(certificate.get()));
        if (again.size() != 1 || derOf(again.front().get()) != derOf(certificate.get()))
            std::abort();
    }
}

// One store for the whole run, named once: a new folder and a new variable
// for every input cost more than the input itself, as every value the
// environment ever held stays allocated, and so does every store folder's
// name; the leak check that then follows every input is what kept the
// target slow.
QTemporaryDir *store = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzSupport::initApplication();
    store = new QTemporaryDir;
    qputenv("ZARN_CERT_DIR", QFile::encodeName(store->path()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray bundle = FuzzSupport::nextPart(data, size);
    const QByteArray machine = FuzzSupport::bytesOf(data, size);
    readsBackTheSame(bundle);
    readsBackTheSame(machine);

    if (!FuzzSupport::writeFile(CertStore::machineCertPath(), machine))
        return 0;
    CertStore::hasMachineCertificate();
    int errorCode = 0;
    X509 *found = CertStore::findMachineCertificate(QStringLiteral("MIV"), &errorCode);
    X509_free(found);
    // What a refused input leaves in the error queue is no finding.
    ERR_clear_error();
    return 0;
}
