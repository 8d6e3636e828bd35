#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The certificate diskette: in its root folder, the machine's client
// certificate file ("miv" + machine id + a character that is neither a
// letter nor a digit, extension "p12") and the CA certificate file
// ("kelv_miv_ca.crt" or "kelv_sarv_ca.crt"). Other files are ignored.
struct CertificateDiskette
{
    QString caFile;
    QString clientFile;
    // Every recognised file counts once: a diskette with both CA files counts 3.
    int recognised = 0;
    // Recognised names that are links or not plain files: never read.
    QStringList refused;

    // Exactly one of each, all plain files.
    bool isComplete() const { return recognised == 2 && refused.isEmpty() && !caFile.isEmpty() && !clientFile.isEmpty(); }
};

// Largest certificate file read; the diskette's files are a few kilobytes.
constexpr qint64 MaxCertificateFileBytes = 64 * 1024;

bool IsClientCertificateName(const QString &fileName, const QString &machineId);
bool IsCaCertificateName(const QString &fileName);

// Looks through the root folder, reading no file.
CertificateDiskette FindCertificateFiles(const QString &rootFolder, const QString &machineId);

// The bytes of a plain file of at most MaxCertificateFileBytes; a link, a
// larger file or one that cannot be read gives false and the reason.
bool ReadCertificateFile(const QString &path, QByteArray *contents, QString *error);
