#pragma once

#include <QString>

// Lays out a complete site folder: the INI file, every folder it names, a new
// database from the schema, the per-object settings folder, the certificate
// folder Certs (a test CA, the hosts' and the machine's certificates; see
// tools/certs/TestCertificates.h), and a new card key (INI [CARDKEY]
// KeyFile). Every folder of the site is readable by its owner only (0700),
// every file too (0600). Given a program folder, also the site's first
// program version, this build's, from the programs in it (FirstVersion).
//
// Only when asked (the demo and the tests) does the site get the test package
// signing key pair (tools/certs/TestPackageSigning.h): its private half would
// let whoever holds the kiosk's account sign packages. A bank's site pins the
// bank's public key in Certs/package-signing.pem.
class SiteBuilder
{
public:
    enum class SigningKey { BanksOwn, Test };

    static bool init(const QString &folder, QString *error = nullptr,
        const QString &programFolder = QString(), SigningKey signingKey = SigningKey::BanksOwn);
    // Copies the customer screens that ship with the program into the folder.
    static bool installScreens(const QString &folder, QString *error = nullptr);
};
