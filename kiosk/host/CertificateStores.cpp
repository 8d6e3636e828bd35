/*
 * Finds out how long a certificate remains valid by searching the PEM file that stands for a store
 * name. ValidateCert turns the name into a path, takes the first certificate whose subject matches
 * and lets daysLeft measure its expiry against the kiosk's clock. Failures worth a log line leave
 * through storeError, while a missing file or no match returns false silently.
 */
#include "kiosk/host/CertificateStores.h"

#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/frmLogger.h"
#include "link_control/CertStore.h"
#include "platform/Clock.h"

#include <QFile>

#include <openssl/asn1.h>
#include <openssl/x509.h>

#include <limits>
#include <memory>

namespace {

// Whole days from now to the certificate's end of validity; ok is false when
// the dates cannot be compared.
qint16 daysLeft(X509 *certificate, bool &ok)
{
    ok = false;
    const time_t now = time_t(Clock::instance().now().toSecsSinceEpoch());
    // Given a null pointer, ASN1_TIME_set allocates the time itself; the unique_ptr frees it on
    // every return.
    std::unique_ptr<ASN1_TIME, decltype(&ASN1_TIME_free)> from(ASN1_TIME_set(nullptr, now), ASN1_TIME_free);
    if (!from)
        return 0;
    int days = 0;
    int seconds = 0;
    // Days and seconds come back with the same sign. With 36 hours left they are 1 and 43200,
    // giving 1; an hour after expiry they are 0 and -3600, and the step below makes that -1, so a
    // certificate just expired does not show 0.
    if (ASN1_TIME_diff(&days, &seconds, from.get(), X509_get0_notAfter(certificate)) != 1)
        return 0;
    // A part of a day that has begun is not a whole day left.
    if (seconds < 0)
        --days;
    ok = true;
    // Clamped because a plain cast would wrap: 40,000 days would turn into -25,536 and look
    // expired.
    if (days > std::numeric_limits<qint16>::max())
        return std::numeric_limits<qint16>::max();
    if (days < std::numeric_limits<qint16>::min())
        return std::numeric_limits<qint16>::min();
    return qint16(days);
}

bool storeError(const QString &description)
{
    // Always returns false, so a caller can log and fail in one return statement.
    frmLogger::instance().Error(FormatJournalDateTime(Clock::instance().now()) + QStringLiteral(" - ") + description);
    return false;
}

} // namespace

QString certificateStoreFile(const QString &storeName)
{
    if (storeName.compare(QLatin1String("Root"), Qt::CaseInsensitive) == 0)
        return CertStore::caBundlePath();
    if (storeName.compare(QLatin1String("My"), Qt::CaseInsensitive) == 0)
        return CertStore::machineCertPath();
    return QString();
}

bool ValidateCert(int, const QString &StoreName, const QString &SCriteria, qint16 &ValidDays)
{
    // Set before the first return, so each false result leaves 0 behind.
    ValidDays = 0;
    const QString path = certificateStoreFile(StoreName);
    if (path.isEmpty())
        return storeError(QStringLiteral("No certificate store \"") + StoreName + QStringLiteral("\"."));
    QFile file(path);
    // A store without its file holds no certificate.
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly))
        return storeError(path + QStringLiteral(": ") + file.errorString());
    // The search ends at the first match, even an expired one with a longer-lived one after it. An
    // empty search text matches the first certificate.
    for (const CertStore::X509Ptr &certificate : CertStore::readCertificates(file.readAll())) {
        if (!CertStore::subjectOf(certificate.get()).contains(SCriteria, Qt::CaseInsensitive))
            continue;
        bool ok = false;
        const qint16 days = daysLeft(certificate.get(), ok);
        if (!ok)
            return storeError(QStringLiteral("The expiry date of the certificate for ") + SCriteria
                              + QStringLiteral(" cannot be read."));
        ValidDays = days;
        return true;
    }
    return false;
}

void LogMachineCertificateProblems()
{
    for (const QString &problem : CertStore::machineCertificateProblems(Clock::instance().now()))
        frmLogger::instance().Error(problem);
}
