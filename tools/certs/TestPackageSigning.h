#pragma once

#include <QByteArray>
#include <QString>

// A package signing key pair for a test site, made in-process (EC P-256):
//   package-signing.pem          the public half, where the kiosk pins it
//   sim/package-signing-key.pem  the private half, beside the hosts' test keys
// and the signing of files with it, as a bank signs its packages.
class TestPackageSigning
{
public:
    static bool create(const QString &certFolder, QString *error = nullptr);

    static QString publicKeyPath(const QString &certFolder);
    static QString privateKeyPath(const QString &certFolder);

    // The DER signature over the data with SHA-256; empty on failure.
    static QByteArray sign(const QString &privateKeyFile, const QByteArray &data);
    // Writes file + ".sig" beside the file.
    static bool signFile(const QString &privateKeyFile, const QString &file);
};
