#pragma once

#include <QString>
#include <QStringList>

// Makes a test certificate set into a certificate folder, in the layout the
// links read (see link_control/CertStore.h), plus what the host simulators
// serve and check:
//   ca-bundle.pem, machine-cert.pem, machine-key.pem
//   sim/host-cert.pem, sim/host-key.pem   the hosts' certificate and key
//   sim/client-ca.pem                      the CA the hosts check machine certificates against
// EC P-256 keys, made in-process, so a test can make a fresh set cheaply.
// The site tool gives every new site such a set (zarn-site init).
struct TestCertificateOptions
{
    QStringList hostNames { QStringLiteral("localhost") };
    QStringList hostAddresses { QStringLiteral("127.0.0.1") };
    QString caName = QStringLiteral("Zarn Test CA");
    QString machineSubject = QStringLiteral("MIV KIOSK");
    int validDays = 825;
    int machineValidDays = 825;
    bool withMachineCertificate = true;
};

// A certificate diskette as the kiosk's certificate loading reads it: a CA
// certificate file (PEM) and the machine's PKCS#12 client certificate file,
// opened with the transport key, made with that CA unless told otherwise.
struct TestDisketteOptions
{
    QString caFileName = QStringLiteral("kelv_miv_ca.crt");
    QString clientFileName = QStringLiteral("miv0001.p12");
    QString caName = QStringLiteral("Kelv MIV CA");
    QString clientSubject = QStringLiteral("MIV0001");
    QByteArray transportKey = "0123456789AB";
    int caValidDays = 825;
    int clientValidDays = 825; // below 0: expired that many days ago
    bool caIsCa = true; // false: the CA file holds a certificate that may not sign
    bool clientFromOtherCa = false; // the client certificate is signed by a CA not on the diskette
    // The private key of the bank's package signing key: the CA file gets its
    // detached signature beside it (<CA file>.sig). Empty: no signature.
    QString caSigningKey = QString();
    // The client file encrypted as older tools write it (RC2-40 for the
    // certificate, 3DES for the key), which OpenSSL 3 reads only with its
    // legacy provider.
    bool legacyClientFile = false;
};

class TestCertificates
{
public:
    static bool create(const QString &certFolder, QString *error = nullptr,
                       const TestCertificateOptions &options = {});

    static QString hostCertPath(const QString &certFolder);
    static QString hostKeyPath(const QString &certFolder);
    static QString clientCaPath(const QString &certFolder);

    static bool createDiskette(const QString &folder, QString *error = nullptr,
                               const TestDisketteOptions &options = {});
};
