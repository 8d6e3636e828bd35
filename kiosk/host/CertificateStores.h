#pragma once

#include <QString>

// The certificate stores as the kiosk sees them: the PEM files of the links'
// certificate folder (link_control/CertStore.h). "Root" is the CA bundle, "My"
// the machine certificate file. The store location is kept for the callers'
// sake; there is one store per name on this machine.
//
// Looks for the first certificate of the store whose subject holds the text
// (letter case ignored); true when one is found, and ValidDays then holds the
// whole days left to its expiry (negative once it has expired). Not found:
// false and ValidDays 0. A store that cannot be read: the same, with an error
// line in the log.
bool ValidateCert(int StoreLocation, const QString &StoreName, const QString &SCriteria, qint16 &ValidDays);

// The PEM file that stands for a store name; empty for an unknown store.
QString certificateStoreFile(const QString &storeName);

// Writes to the log, one error line each, what keeps the machine certificate
// and its key from being sent (link_control/CertStore.h), by the kiosk's
// clock. A host refuses such a link with nothing but a broken connection.
void LogMachineCertificateProblems();
