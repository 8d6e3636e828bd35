// The two files of a certificate diskette as the certificate loading checks
// them: the input is a byte of switches, the CA certificate file's length
// (two bytes, high byte first), that file, and the client certificate file
// (PKCS#12). Besides not crashing, the check either refuses the files or
// gives a whole new store: a bundle that ends with the CA, a certificate and
// a key. A changed byte of a client file breaks its integrity check (the
// MAC) before anything else is read: with switch bit 0 set, a client file
// that is PKCS#12 at all gets its MAC made anew with the transport key, so
// that what lies behind the check is reached too. The seeds are real files
// (corpus/fuzz_certificates), as OpenSSL writes them in every form a bank
// may send.

#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/maintenance/CertificatePreparation.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDateTime>

#include <openssl/evp.h>
#include <openssl/pkcs12.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {
void check(bool holds)
{
    if (!holds)
        std::abort();
}
} // namespace

// The package with its MAC made anew with the key; as it was when it is no
// PKCS#12 at all.
QByteArray withNewMac(const QByteArray &package, const QByteArray &key)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(package.constData());
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> parsed(d2i_PKCS12(nullptr, &bytes, long(package.size())),
                                                          PKCS12_free);
    static const unsigned char salt[] = "fuzzsalt";
    if (!parsed
        || PKCS12_set_mac(parsed.get(), key.constData(), int(key.size()), const_cast<unsigned char *>(salt), 8, 1,
                          EVP_sha256())
            != 1)
        return package;
    unsigned char *der = nullptr;
    const int length = i2d_PKCS12(parsed.get(), &der);
    const QByteArray resealed = length > 0 ? QByteArray(reinterpret_cast<const char *>(der), length) : package;
    OPENSSL_free(der);
    return resealed;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const QByteArray transportKey = "0123456789AB";
    const bool newMac = (data[0] & 1) != 0;
    const size_t caSize = std::min(size - 3, (size_t(data[1]) << 8) | data[2]);
    CertificateFiles files;
    files.caCertificate = FuzzSupport::bytesOf(data + 3, caSize);
    files.clientPackage = FuzzSupport::bytesOf(data + 3 + caSize, size - 3 - caSize);
    if (newMac)
        files.clientPackage = withNewMac(files.clientPackage, transportKey);
    // Within the validity of the seeds' certificates.
    const QDateTime when(QDate(2028, 6, 1), QTime(12, 0), Qt::UTC);
    try {
        const CertStore::Contents contents
            = PrepareCertificates(files, transportKey, QStringLiteral("0001"), when, QByteArray());
        check(contents.caBundle.startsWith("-----BEGIN CERTIFICATE-----"));
        check(!contents.machineCertificate.isEmpty());
        check(contents.machineKey.contains("PRIVATE KEY"));
    } catch (const TransportKeyRefused &) {
    } catch (const ZarnError &) {
    }
    return 0;
}
