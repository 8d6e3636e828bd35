/*
 * Makes X.509 test material in process with OpenSSL and writes it out as files, either a
 * certificate folder for a site or a diskette with a CA file and a PKCS#12 client file. Both jobs
 * take the same path: make the keys, fill in each certificate, add its extensions, sign it, and
 * write files only once the certificates exist. The CA comes first, because the certificates under
 * it take their issuer name from it. CA private keys stay in memory and are gone when the call
 * returns, so a later call starts a new chain.
 */
#include "tools/certs/TestCertificates.h"

#include "tools/certs/TestPackageSigning.h"

#include <QDir>
#include <QFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {
// Lets unique_ptr release OpenSSL objects, so that the early returns below free whatever was made
// up to then.
struct KeyFree
{
    void operator()(EVP_PKEY *key) const { EVP_PKEY_free(key); }
};
struct CertFree
{
    void operator()(X509 *cert) const { X509_free(cert); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

// Null when OpenSSL cannot make the key; callers check this before they use it.
KeyPtr newKey()
{
    return KeyPtr(EVP_EC_gen("P-256"));
}

// Builds the extension from OpenSSL's configuration text, such as "critical,CA:TRUE", where
// "critical" tells a checker to reject the certificate if it does not understand the extension.
// Must run before sign(), as the signature covers the extensions.
bool addExtension(X509 *cert, X509 *issuer, int nid, const QByteArray &value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // "hash" is worked out from the public key of cert, and "keyid" is copied from the subject key
    // identifier of issuer, so both certificates must hold these before the call. A self-signed
    // certificate is passed as both.
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.constData());
    if (!extension)
        return false;
    // Position -1 appends. The certificate takes a copy, so the extension is freed here whether or
    // not it was added.
    const bool added = X509_add_ext(cert, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// Fills in the serial, dates, key and subject. Issuer, extensions and signature are left to the
// caller, so the result is not usable until sign() has run on it.
CertPtr newCertificate(EVP_PKEY *key, const QString &commonName, int validDays)
{
    CertPtr cert(X509_new());
    if (!cert)
        return {};
    // The field counts from zero: 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // Clearing the top bit keeps the serial a positive number of at most 16 bytes. A first byte of
    // 0xF3 becomes 0x73; left as it was, DER would need a leading zero byte to keep the number
    // positive.
    serial[0] &= 0x7F;
    BIGNUM *number = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert.get()));
    BN_free(number);
    // Times count in seconds from now. Starting an hour back lets a checker whose clock runs
    // slightly behind accept the new certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    // 825 days give 71,280,000 seconds. Widening to long comes before the multiplication, since an
    // int product would overflow above 24,855 days.
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), long(validDays) * 86400);
    X509_set_pubkey(cert.get(), key);
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>("Kelv"), -1, -1, 0);
    const QByteArray cn = commonName.toUtf8();
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char *>(cn.constData()),
                               -1, -1, 0);
    return cert;
}

// The last step for a certificate: a change to its names, dates or extensions afterwards would
// break the signature. The issuer's name and key must belong together. X509_sign returns the
// signature's length, hence the test for more than 0.
bool sign(X509 *cert, X509 *issuer, EVP_PKEY *issuerKey)
{
    X509_set_issuer_name(cert, X509_get_subject_name(issuer));
    return X509_sign(cert, issuerKey, EVP_sha256()) > 0;
}

// Replaces an existing file and counts a short write as a failure. With no permissions given, the
// file's mode is left alone.
bool writeFile(const QString &path, const QByteArray &data, QFileDevice::Permissions permissions = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        return false;
    if (permissions)
        file.setPermissions(permissions);
    return true;
}

QByteArray certPem(X509 *cert)
{
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The data pointer belongs to the memory BIO, so the bytes are copied out before it is freed.
    QByteArray pem(data, static_cast<qsizetype>(size));
    BIO_free(bio);
    return pem;
}

QByteArray keyPem(EVP_PKEY *key)
{
    BIO *bio = BIO_new(BIO_s_mem());
    // No cipher and no passphrase: the PEM text holds the key in the clear, which is why create()
    // writes it readable by the owner only.
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray pem(data, static_cast<qsizetype>(size));
    BIO_free(bio);
    return pem;
}

// Returns false in every case, so that a caller can set the message and return in one statement;
// error may be null.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}
} // namespace

// create() writes through these same path methods, so a reader of the files and their writer
// cannot disagree about the layout.
QString TestCertificates::hostCertPath(const QString &certFolder)
{
    return QDir(certFolder).filePath(QStringLiteral("sim/host-cert.pem"));
}

QString TestCertificates::hostKeyPath(const QString &certFolder)
{
    return QDir(certFolder).filePath(QStringLiteral("sim/host-key.pem"));
}

QString TestCertificates::clientCaPath(const QString &certFolder)
{
    return QDir(certFolder).filePath(QStringLiteral("sim/client-ca.pem"));
}

// Makes one CA and two certificates under it, one for the hosts and one for the machine. Files of
// the same names from an earlier call are replaced, and with them the CA, so certificates kept
// from the earlier set no longer verify against the new bundle.
bool TestCertificates::create(const QString &certFolder, QString *error, const TestCertificateOptions &options)
{
    if (!QDir().mkpath(QDir(certFolder).filePath(QStringLiteral("sim"))))
        return fail(error, QStringLiteral("Cannot create the certificate folder ") + certFolder);

    KeyPtr caKey = newKey();
    KeyPtr hostKey = newKey();
    KeyPtr machineKey = newKey();
    if (!caKey || !hostKey || !machineKey)
        return fail(error, QStringLiteral("Cannot make a key"));

    CertPtr ca = newCertificate(caKey.get(), options.caName, options.validDays);
    if (!ca)
        return fail(error, QStringLiteral("Cannot make the CA certificate"));
    X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
    // The chain stops at the first failure, and ok carries the result through the host and machine
    // steps to a single check. The subject key identifier is needed here because the "keyid"
    // extensions below copy it.
    bool ok = addExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE")
        && addExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign")
        && addExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash")
        && sign(ca.get(), ca.get(), caKey.get());

    QStringList altNames;
    for (const QString &name : options.hostNames)
        altNames << QStringLiteral("DNS:") + name;
    for (const QString &address : options.hostAddresses)
        altNames << QStringLiteral("IP:") + address;
    // The common name is the first host name, or the first address if there are no names, or empty
    // if there is neither.
    const QString hostName = options.hostNames.value(0, options.hostAddresses.value(0));
    CertPtr host = newCertificate(hostKey.get(), hostName, options.validDays);
    // ok and host are tested first, so nothing below touches a null certificate. With no names and
    // no addresses the alternative name extension is left out.
    ok = ok && host && addExtension(host.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE")
        && addExtension(host.get(), ca.get(), NID_key_usage, "critical,digitalSignature")
        && addExtension(host.get(), ca.get(), NID_ext_key_usage, "serverAuth")
        && (altNames.isEmpty() || addExtension(host.get(), ca.get(), NID_subject_alt_name, altNames.join(u',').toLatin1()))
        && addExtension(host.get(), ca.get(), NID_authority_key_identifier, "keyid")
        && sign(host.get(), ca.get(), caKey.get());

    // Differs from the host certificate in its clientAuth usage, its lack of alternative names and
    // its own validity, so a test can vary the machine's lifetime alone. It is made even when
    // withMachineCertificate is false; that option only decides whether its files are written.
    CertPtr machine = newCertificate(machineKey.get(), options.machineSubject, options.machineValidDays);
    ok = ok && machine && addExtension(machine.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE")
        && addExtension(machine.get(), ca.get(), NID_key_usage, "critical,digitalSignature")
        && addExtension(machine.get(), ca.get(), NID_ext_key_usage, "clientAuth")
        && addExtension(machine.get(), ca.get(), NID_authority_key_identifier, "keyid")
        && sign(machine.get(), ca.get(), caKey.get());
    if (!ok)
        return fail(error, QStringLiteral("Cannot make the test certificates"));

    const QDir folder(certFolder);
    const auto secret = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The bundle and the hosts' client CA file hold the same certificate, since one CA signs both
    // sides.
    ok = writeFile(folder.filePath(QStringLiteral("ca-bundle.pem")), certPem(ca.get()))
        && writeFile(hostCertPath(certFolder), certPem(host.get()))
        && writeFile(hostKeyPath(certFolder), keyPem(hostKey.get()), secret)
        && writeFile(clientCaPath(certFolder), certPem(ca.get()));
    if (ok && options.withMachineCertificate) {
        ok = writeFile(folder.filePath(QStringLiteral("machine-cert.pem")), certPem(machine.get()))
            && writeFile(folder.filePath(QStringLiteral("machine-key.pem")), keyPem(machineKey.get()), secret);
    }
    if (!ok)
        return fail(error, QStringLiteral("Cannot write the certificates into ") + certFolder);
    return true;
}

// Writes nothing but the folder until the certificates and the PKCS#12 package have been made. The
// options produce deliberately bad diskettes too: an expired client, a CA file that may not sign,
// or a client from a foreign CA.
bool TestCertificates::createDiskette(const QString &folder, QString *error, const TestDisketteOptions &options)
{
    if (!QDir().mkpath(folder))
        return fail(error, QStringLiteral("Cannot create the diskette folder ") + folder);
    KeyPtr caKey = newKey();
    KeyPtr otherCaKey = newKey();
    KeyPtr clientKey = newKey();
    if (!caKey || !otherCaKey || !clientKey)
        return fail(error, QStringLiteral("Cannot make a key"));

    // Self-signed in both cases. With isCa false the certificate still signs the client, but its
    // constraints and key usage say that it may not, which a checker of the chain should refuse.
    const auto makeCa = [&](EVP_PKEY *key, const QString &name, bool isCa) {
        CertPtr ca = newCertificate(key, name, options.caValidDays);
        const bool ok = ca
            && addExtension(ca.get(), ca.get(), NID_basic_constraints, isCa ? "critical,CA:TRUE" : "critical,CA:FALSE")
            && addExtension(ca.get(), ca.get(), NID_key_usage,
                            isCa ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature")
            && addExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash")
            && sign(ca.get(), ca.get(), key);
        // The move is needed because a unique_ptr cannot be copied; a failure of any step comes
        // back as null.
        return ok ? std::move(ca) : CertPtr();
    };
    CertPtr ca = makeCa(caKey.get(), options.caName, options.caIsCa);
    CertPtr otherCa = makeCa(otherCaKey.get(), QStringLiteral("Other CA"), true);
    if (!ca || !otherCa)
        return fail(error, QStringLiteral("Cannot make the CA certificates"));
    // Name and key are switched together. With clientFromOtherCa the diskette still gets the first
    // CA's file, so the client does not chain to it.
    X509 *issuer = options.clientFromOtherCa ? otherCa.get() : ca.get();
    EVP_PKEY *issuerKey = options.clientFromOtherCa ? otherCaKey.get() : caKey.get();

    CertPtr client = newCertificate(clientKey.get(), options.clientSubject, qMax(options.clientValidDays, 1));
    // For -5 the certificate is first made valid for one day, then its dates are replaced: from 35
    // days ago until 5 days ago. This has to precede signing. A value of 0 is not expired but
    // valid for one day.
    if (client && options.clientValidDays < 0) {
        X509_gmtime_adj(X509_getm_notBefore(client.get()), long(options.clientValidDays - 30) * 86400);
        X509_gmtime_adj(X509_getm_notAfter(client.get()), long(options.clientValidDays) * 86400);
    }
    const bool ok = client && addExtension(client.get(), issuer, NID_basic_constraints, "critical,CA:FALSE")
        && addExtension(client.get(), issuer, NID_key_usage, "critical,digitalSignature")
        && addExtension(client.get(), issuer, NID_ext_key_usage, "clientAuth")
        && sign(client.get(), issuer, issuerKey);
    if (!ok)
        return fail(error, QStringLiteral("Cannot make the client certificate"));

    const QByteArray name = options.clientSubject.toUtf8();
    // The legacy ciphers live in a library context of their own, so that the
    // program reading the file has to find them itself.
    std::unique_ptr<OSSL_LIB_CTX, decltype(&OSSL_LIB_CTX_free)> legacy(nullptr, OSSL_LIB_CTX_free);
    // Both providers are needed: "legacy" brings RC2, "default" brings 3DES and the digests.
    // Loading one explicitly stops OpenSSL from loading the default by itself. The context is
    // declared before the package, so it is also released after it.
    if (options.legacyClientFile) {
        legacy.reset(OSSL_LIB_CTX_new());
        if (!legacy || !OSSL_PROVIDER_load(legacy.get(), "legacy") || !OSSL_PROVIDER_load(legacy.get(), "default"))
            return fail(error, QStringLiteral("Cannot load OpenSSL's legacy provider"));
    }
    // The key's algorithm comes before the certificate's in the argument list. Zeros select
    // OpenSSL's own defaults, and the null after the client certificate means that the CA is not
    // packed along.
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> package(
        options.legacyClientFile
            ? PKCS12_create_ex(options.transportKey.constData(), name.constData(), clientKey.get(), client.get(),
                               nullptr, NID_pbe_WithSHA1And3_Key_TripleDES_CBC, NID_pbe_WithSHA1And40BitRC2_CBC, 0, 0,
                               0, legacy.get(), nullptr)
            : PKCS12_create(options.transportKey.constData(), name.constData(), clientKey.get(), client.get(),
                            nullptr, 0, 0, 0, 0, 0),
        PKCS12_free);
    if (!package)
        return fail(error, QStringLiteral("Cannot make the client certificate file"));
    // Starting from null makes OpenSSL allocate the buffer, which is then copied and released with
    // OPENSSL_free.
    unsigned char *der = nullptr;
    const int derSize = i2d_PKCS12(package.get(), &der);
    if (derSize <= 0)
        return fail(error, QStringLiteral("Cannot write the client certificate file"));
    const QByteArray packageBytes(reinterpret_cast<const char *>(der), derSize);
    OPENSSL_free(der);

    const QDir diskette(folder);
    if (!writeFile(diskette.filePath(options.caFileName), certPem(ca.get()))
        || !writeFile(diskette.filePath(options.clientFileName), packageBytes))
        return fail(error, QStringLiteral("Cannot write the diskette files into ") + folder);
    // Signing reads the CA file back from the folder, so it must follow the write. With the
    // default name the signature lands in "kelv_miv_ca.crt.sig".
    if (!options.caSigningKey.isEmpty()
        && !TestPackageSigning::signFile(options.caSigningKey, diskette.filePath(options.caFileName)))
        return fail(error, QStringLiteral("Cannot sign the CA file with ") + options.caSigningKey);
    return true;
}
