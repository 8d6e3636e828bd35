#pragma once

#include "link_control/CertStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <exception>

// The transport key does not open the client certificate file: the file's
// integrity check (its MAC) fails with it.
class TransportKeyRefused : public std::exception
{
public:
    const char *what() const noexcept override { return "The transportation key does not open the certificate file."; }
};

// What the loading takes from the diskette.
struct CertificateFiles
{
    QByteArray caCertificate; // PEM or DER, one certificate
    QByteArray clientPackage; // PKCS#12, opened with the transport key
};

// Checks everything before anything is written, and builds the store's new
// contents: the CA file holds one CA certificate; the client file opens
// with the transport key, its key belongs to its certificate, the
// certificate's common name names this machine (NamesMachine), and it
// chains to the CA; neither has expired at `now`. The new CA takes the place
// of the bundle's certificate for "MIV" (else for "SARV"); the bundle's
// other CAs stay. Throws TransportKeyRefused for a wrong key and ZarnError,
// whose description says what is wrong, for anything else.
CertStore::Contents PrepareCertificates(const CertificateFiles &files, const QByteArray &transportKey,
                                        const QString &machineId, const QDateTime &now,
                                        const QByteArray &currentCaBundle);
