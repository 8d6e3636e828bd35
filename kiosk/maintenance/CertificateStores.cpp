#include "kiosk/controller/CertificateExpiry.h"

#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/Clock.h"

#include <QFile>

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <limits>
#include <memory>

namespace {

QString certificateFolder()
{
    QString folder = qEnvironmentVariable("ZARN_CERT_DIR");
    if (folder.isEmpty())
        folder = gSettings.AppPath + QStringLiteral("Certs");
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString subjectLine(X509 *certificate)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), BIO_free);
    if (!out)
        return QString();
    X509_NAME_print_ex(out.get(), X509_get_subject_name(certificate), 0, XN_FLAG_ONELINE & ~ASN1_STRFLGS_ESC_MSB);
    char *data = nullptr;
    const long length = BIO_get_mem_data(out.get(), &data);
    return QString::fromUtf8(data, int(length));
}

// Whole days from now to the certificate's end of validity; ok is false when
// the dates cannot be compared.
qint16 daysLeft(X509 *certificate, bool &ok)
{
    ok = false;
    const time_t now = time_t(Clock::instance().now().toSecsSinceEpoch());
    std::unique_ptr<ASN1_TIME, decltype(&ASN1_TIME_free)> from(ASN1_TIME_set(nullptr, now), ASN1_TIME_free);
    if (!from)
        return 0;
    int days = 0;
    int seconds = 0;
    if (ASN1_TIME_diff(&days, &seconds, from.get(), X509_get0_notAfter(certificate)) != 1)
        return 0;
    // A part of a day that has begun is not a whole day left.
    if (seconds < 0)
        --days;
    ok = true;
    if (days > std::numeric_limits<qint16>::max())
        return std::numeric_limits<qint16>::max();
    if (days < std::numeric_limits<qint16>::min())
        return std::numeric_limits<qint16>::min();
    return qint16(days);
}

} // namespace

QString certificateStoreFile(const QString &storeName)
{
    if (storeName.compare(QLatin1String("Root"), Qt::CaseInsensitive) == 0)
        return certificateFolder() + QStringLiteral("ca-bundle.pem");
    if (storeName.compare(QLatin1String("My"), Qt::CaseInsensitive) == 0)
        return certificateFolder() + QStringLiteral("machine-cert.pem");
    return QString();
}

bool ValidateCert(int, const QString &storeName, const QString &subjectText, qint16 &validDays)
{
    const QString path = certificateStoreFile(storeName);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray pem = file.readAll();
    std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_mem_buf(pem.constData(), int(pem.size())), BIO_free);
    if (!in)
        return false;
    while (X509 *raw = PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr)) {
        std::unique_ptr<X509, decltype(&X509_free)> certificate(raw, X509_free);
        if (!subjectLine(certificate.get()).contains(subjectText, Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const qint16 days = daysLeft(certificate.get(), ok);
        if (!ok) {
            frmLogger::instance().Warn(QStringLiteral("Certificate expiry unreadable: ") + subjectText);
            continue;
        }
        validDays = days;
        return true;
    }
    return false;
}
