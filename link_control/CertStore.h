#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <openssl/x509.h>

#include <memory>
#include <vector>

// The certificate store of the links: a folder of PEM files.
//   ca-bundle.pem     the CA certificates the hosts' certificates are checked against
//   machine-cert.pem  the kiosk's machine certificate(s)
//   machine-key.pem   the private key of the machine certificate
// The folder is ZARN_CERT_DIR, else $ZARN_HOME/Certs, else Certs beside the
// program.
class CertStore
{
public:
    static QString folder();
    static QString caBundlePath();
    static QString machineCertPath();
    static QString machineKeyPath();

    static bool folderExists();
    // Both the machine certificate and its key are there to be sent.
    static bool hasMachineCertificate();

    // The first machine certificate whose subject holds the text, or nullptr
    // (with *errorCode set: ENOENT when there is none). The caller frees it.
    static X509 *findMachineCertificate(const QString &subjectText, int *errorCode);

    enum RemoveResult { Removed, StoreNotOpened, NotFound, NotWritten };
    // Removes the first machine certificate whose subject holds the text.
    static RemoveResult removeMachineCertificate(const QString &subjectText, int *errorCode);

    // What keeps the machine certificate and its key from being sent, one
    // sentence each, judged at this moment: a file missing, unreadable or
    // holding nothing in PEM form, a certificate not yet or no longer valid,
    // a key of another certificate. Empty when they can be sent.
    static QStringList machineCertificateProblems(const QDateTime &now);

    // The subject in one line, e.g. "CN=MIV KIOSK,O=Kelv".
    static QString subjectOf(X509 *certificate);

    struct X509Free
    {
        void operator()(X509 *certificate) const { X509_free(certificate); }
    };
    using X509Ptr = std::unique_ptr<X509, X509Free>;
    // The certificates of a PEM text, in order; what cannot be read ends the list.
    static std::vector<X509Ptr> readCertificates(const QByteArray &pem);
    static QByteArray toPem(X509 *certificate);

    // A whole new content of the store.
    struct Contents
    {
        QByteArray caBundle;
        QByteArray machineCertificate;
        QByteArray machineKey;
    };
    // Where a replaced file is kept, for going back to it by hand.
    static QString previousPath(const QString &path);
    // Puts the three files in place together. Each is first written beside
    // its place under a temporary name (the key readable by its owner only)
    // and flushed to disk; then, file by file, the file in place is kept as
    // its previous copy and the new one renamed over it. A failure part way
    // puts back what had been replaced, so the store is either wholly new or
    // as it was; false with *error then.
    static bool install(const Contents &contents, QString *error);
};
