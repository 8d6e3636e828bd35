#include "link_control/CertStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/bio.h>
#include <openssl/pem.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace {
struct X509Free
{
    void operator()(X509 *certificate) const { X509_free(certificate); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

std::vector<X509Ptr> readCertificates(const QByteArray &pem)
{
    std::vector<X509Ptr> certificates;
    BIO *bio = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
    if (!bio)
        return certificates;
    while (X509 *certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr))
        certificates.emplace_back(certificate);
    BIO_free(bio);
    return certificates;
}

QByteArray toPem(X509 *certificate)
{
    BIO *bio = BIO_new(BIO_s_mem());
    if (!bio)
        return {};
    QByteArray pem;
    if (PEM_write_bio_X509(bio, certificate) == 1) {
        char *data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        pem = QByteArray(data, static_cast<qsizetype>(size));
    }
    BIO_free(bio);
    return pem;
}
} // namespace

QString CertStore::folder()
{
    const QString fromEnvironment = qEnvironmentVariable("ZARN_CERT_DIR");
    if (!fromEnvironment.isEmpty())
        return QDir::cleanPath(fromEnvironment);
    const QString home = qEnvironmentVariable("ZARN_HOME");
    if (!home.isEmpty())
        return QDir(home).filePath(QStringLiteral("Certs"));
    const QString programFolder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                               : QDir::currentPath();
    return QDir(programFolder).filePath(QStringLiteral("Certs"));
}

QString CertStore::caBundlePath()
{
    return QDir(folder()).filePath(QStringLiteral("ca-bundle.pem"));
}

QString CertStore::machineCertPath()
{
    return QDir(folder()).filePath(QStringLiteral("machine-cert.pem"));
}

QString CertStore::machineKeyPath()
{
    return QDir(folder()).filePath(QStringLiteral("machine-key.pem"));
}

bool CertStore::folderExists()
{
    return QFileInfo(folder()).isDir();
}

bool CertStore::hasMachineCertificate()
{
    return QFileInfo::exists(machineCertPath()) && QFileInfo::exists(machineKeyPath());
}

X509 *CertStore::findMachineCertificate(const QString &subjectText, int *errorCode)
{
    QFile file(machineCertPath());
    if (!file.open(QIODevice::ReadOnly)) {
        *errorCode = ENOENT;
        return nullptr;
    }
    for (X509Ptr &certificate : readCertificates(file.readAll())) {
        if (subjectOf(certificate.get()).contains(subjectText, Qt::CaseInsensitive))
            return certificate.release();
    }
    *errorCode = ENOENT;
    return nullptr;
}

CertStore::RemoveResult CertStore::removeMachineCertificate(const QString &subjectText, int *errorCode)
{
    if (!folderExists()) {
        *errorCode = ENOENT;
        return StoreNotOpened;
    }
    QFile file(machineCertPath());
    if (!file.open(QIODevice::ReadOnly)) {
        *errorCode = ENOENT;
        return NotFound;
    }
    std::vector<X509Ptr> certificates = readCertificates(file.readAll());
    file.close();

    QByteArray kept;
    bool removed = false;
    for (X509Ptr &certificate : certificates) {
        if (!removed && subjectOf(certificate.get()).contains(subjectText, Qt::CaseInsensitive))
            removed = true;
        else
            kept += toPem(certificate.get());
    }
    if (!removed) {
        *errorCode = ENOENT;
        return NotFound;
    }
    // The file goes when its last certificate goes, so "present" stays true
    // only while there is a certificate to send.
    const bool written = kept.isEmpty() ? file.remove()
                                        : (file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                                           && file.write(kept) == kept.size());
    if (!written) {
        *errorCode = EIO;
        return NotWritten;
    }
    return Removed;
}

QString CertStore::subjectOf(X509 *certificate)
{
    BIO *bio = BIO_new(BIO_s_mem());
    if (!bio)
        return {};
    X509_NAME_print_ex(bio, X509_get_subject_name(certificate), 0, XN_FLAG_RFC2253);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    const QString subject = QString::fromUtf8(data, static_cast<qsizetype>(size));
    BIO_free(bio);
    return subject;
}
