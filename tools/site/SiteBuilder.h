#pragma once

#include <QString>

// Lays out a complete site folder: the INI file, every folder it names, a new
// database from the schema, the per-object settings folder and the
// certificate folder Certs (a test CA, the hosts' and the machine's
// certificates; see sim/certs/TestCertificates.h), with a test package
// signing key (sim/certs/TestPackageSigning.h).
class SiteBuilder
{
public:
    static bool init(const QString &folder, QString *error = nullptr);
    // Copies the customer screens that ship with the program into the folder.
    static bool installScreens(const QString &folder, QString *error = nullptr);
};
