#pragma once

#include <QString>

// Installation packages carry a detached signature beside them (the package's
// file name + ".sig": the DER signature over the whole package file with
// SHA-256, as "openssl dgst -sha256 -sign" writes it), made with the bank's
// package signing key. The kiosk pins the public half of that key in its site
// (Certs/package-signing.pem) and takes no byte of a package it has not
// checked against it.
namespace PackageSignature {

inline const QString SignatureSuffix = QStringLiteral(".sig");
inline const QString PinnedKeyName = QStringLiteral("package-signing.pem");

// The site's pinned key file.
QString pinnedKeyPath();

// Copies the package into folder (under its own name) and checks the
// signature over exactly the bytes copied, so that what is checked is what is
// used afterwards. True with the copy's path in *staged; otherwise no copy is
// left and *problem tells why (no key, no signature, a read failure such as a
// medium taken out, or a signature that does not match).
bool stageVerified(const QString &package, const QString &folder, const QString &keyFile,
    QString *staged, QString *problem);

// Whether the signature file beside a file (file + ".sig") signs exactly
// these bytes of it, the bytes the caller goes on to use; *problem tells why
// not.
bool verifyBytes(const QByteArray &data, const QString &file, const QString &keyFile, QString *problem);

} // namespace PackageSignature
