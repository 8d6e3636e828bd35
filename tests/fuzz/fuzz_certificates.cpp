// The two files of a certificate diskette as the certificate loading checks
// them: the input is the CA certificate file's length (two bytes, high byte
// first), that file, and the client certificate file. Besides not crashing,
// the check either refuses the files or gives a whole new store: a bundle
// that ends with the CA, a certificate and a key.

#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/maintenance/CertificatePreparation.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QDateTime>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
void check(bool holds)
{
    if (!holds)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t caSize = std::min(size - 2, (size_t(data[0]) << 8) | data[1]);
    CertificateFiles files;
    files.caCertificate = FuzzSupport::bytesOf(data + 2, caSize);
    files.clientPackage = FuzzSupport::bytesOf(data + 2 + caSize, size - 2 - caSize);
    // Within the validity of the seeds' certificates.
    const QDateTime when(QDate(2028, 6, 1), QTime(12, 0), Qt::UTC);
    try {
        const CertStore::Contents contents
            = PrepareCertificates(files, "0123456789AB", QStringLiteral("0001"), when, QByteArray());
        check(contents.caBundle.startsWith("-----BEGIN CERTIFICATE-----"));
        check(!contents.machineCertificate.isEmpty());
        check(contents.machineKey.contains("PRIVATE KEY"));
    } catch (const TransportKeyRefused &) {
    } catch (const ZarnError &) {
    }
    return 0;
}
