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

class TestCertificates
{
public:
    static bool create(const QString &certFolder, QString *error = nullptr,
                       const TestCertificateOptions &options = {});

    static QString hostCertPath(const QString &certFolder);
    static QString hostKeyPath(const QString &certFolder);
    static QString clientCaPath(const QString &certFolder);
};
