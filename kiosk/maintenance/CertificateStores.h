#pragma once

#include <QString>

// The expiry test of the certificate stores: the stores are PEM files in the
// certificate folder (ZARN_CERT_DIR, else the site's Certs folder): "Root" is
// the CA bundle, "My" the machine certificate file. The store location is
// kept for the callers' sake; there is one store per name on this machine.
//
// Looks for the first certificate of the store whose subject holds the text
// (letter case ignored); true when one is found, and validDays then holds the
// whole days left to its expiry (negative once it has expired).
bool ValidateCert(int storeLocation, const QString &storeName, const QString &subjectText, qint16 &validDays);

// The PEM file that stands for a store name; empty for an unknown store.
QString certificateStoreFile(const QString &storeName);
