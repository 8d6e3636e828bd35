#pragma once

#include <QString>

#include <openssl/x509.h>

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

    // The subject in one line, e.g. "CN=MIV KIOSK,O=Kelv".
    static QString subjectOf(X509 *certificate);
};
