/*
 * Turns the bytes of a CA certificate file and a PKCS#12 package into the PEM texts of a
 * CertStore::Contents: CA bundle, machine certificate and private key. PrepareCertificates opens
 * both inputs, checks key, machine, dates and chain, and only then builds the result, which it
 * returns without storing it. Refusals leave as exceptions: TransportKeyRefused when the transport
 * key fails the package's integrity check, otherwise a ZarnError thrown by refuseCertificates. The
 * helpers share OpenSSL's error queue of the thread, so it is cleared wherever a stale entry could
 * end up in a later message.
 */
#include "kiosk/maintenance/CertificatePreparation.h"

#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/maintenance/MachineId.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>

namespace {

using X509Ptr = CertStore::X509Ptr;
using BioPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;
using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

struct X509StackFree
{
    // Releases the certificates along with the stack, so pointers taken from it with sk_X509_value
    // are borrowed and end with it.
    void operator()(STACK_OF(X509) * stack) const { sk_X509_pop_free(stack, X509_free); }
};
using X509StackPtr = std::unique_ptr<STACK_OF(X509), X509StackFree>;

[[noreturn]] void refuseCertificates(const QString &description)
{
    throw ZarnError(0, QStringLiteral("frmCertLoad"), description);
}

// The reason OpenSSL gave last, for the supervisor's message.
QString openSslReason()
{
    // Read first, then cleared, so that the same error does not turn up in the next message. Code
    // 0 means an empty queue and adds nothing to the description.
    const unsigned long code = ERR_peek_last_error();
    ERR_clear_error();
    if (code == 0)
        return QString();
    char text[256] = {};
    ERR_error_string_n(code, text, sizeof text);
    return QStringLiteral(" (") + QString::fromLatin1(text) + QLatin1Char(')');
}

// Client files of older tools encrypt the certificate with RC2-40, a cipher
// of OpenSSL's legacy provider. The file is opened in a library context of
// its own that has it beside the default provider; the rest of the program
// keeps the default one alone.
OSSL_LIB_CTX *legacyContext()
{
    // Made once, on first use, and kept until the program ends. The default provider has to be
    // loaded by name, because loading any provider explicitly stops OpenSSL from adding the
    // default one by itself. If the legacy provider fails to load, the context still serves
    // packages that do not need it.
    static OSSL_LIB_CTX *const context = [] {
        OSSL_LIB_CTX *made = OSSL_LIB_CTX_new();
        if (made && OSSL_PROVIDER_load(made, "default"))
            OSSL_PROVIDER_load(made, "legacy");
        ERR_clear_error();
        return made;
    }();
    return context;
}

// The legacy context is the default one of this thread while it lives.
class LegacyContextScope
{
public:
    // The call returns the context in force until now, which the destructor puts back, also when a
    // refusal throws. A null argument changes nothing, so without a legacy context the thread
    // stays on its previous one.
    LegacyContextScope() : m_previous(OSSL_LIB_CTX_set0_default(legacyContext())) { }
    ~LegacyContextScope() { OSSL_LIB_CTX_set0_default(m_previous); }
    LegacyContextScope(const LegacyContextScope &) = delete;
    LegacyContextScope &operator=(const LegacyContextScope &) = delete;

private:
    OSSL_LIB_CTX *m_previous;
};

BioPtr memoryBio(const QByteArray &bytes)
{
    // The BIO reads the array's own memory without copying it, so the bytes must outlive the BIO.
    return BioPtr(BIO_new_mem_buf(bytes.constData(), int(bytes.size())), BIO_free);
}

X509Ptr readCaCertificate(const QByteArray &bytes)
{
    std::vector<X509Ptr> certificates = CertStore::readCertificates(bytes);
    ERR_clear_error();
    if (certificates.empty()) {
        // The DER form is tried only when readCertificates found nothing; its errors were cleared
        // above, so the reason given below comes from this attempt. d2i_X509 moves the pointer it
        // is given, hence a separate variable.
        const unsigned char *der = reinterpret_cast<const unsigned char *>(bytes.constData());
        if (X509 *certificate = d2i_X509(nullptr, &der, long(bytes.size())))
            certificates.emplace_back(certificate);
    }
    if (certificates.empty())
        refuseCertificates(QStringLiteral("The CA certificate file holds no certificate.") + openSslReason());
    if (certificates.size() > 1)
        refuseCertificates(QStringLiteral("The CA certificate file holds more than one certificate."));
    // Zero means not a CA; the several non-zero results tell on what ground the certificate counts
    // as one, and all of them are accepted here.
    if (X509_check_ca(certificates.front().get()) == 0)
        refuseCertificates(QStringLiteral("The CA certificate file holds no CA certificate: ")
               + CertStore::subjectOf(certificates.front().get()));
    return std::move(certificates.front());
}

QString commonName(X509 *certificate)
{
    X509_NAME *subject = X509_get_subject_name(certificate);
    // Starting at -1 searches from the first entry, so with several common names the first one
    // counts.
    const int index = X509_NAME_get_index_by_NID(subject, NID_commonName, -1);
    if (index < 0)
        return QString();
    unsigned char *utf8 = nullptr;
    // Converts whichever string type the certificate uses into a newly allocated UTF-8 buffer,
    // which is freed below; a negative length means there is none. Passing the length on keeps an
    // embedded zero byte in the name instead of ending it there.
    const int length = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index)));
    if (length < 0)
        return QString();
    const QString name = QString::fromUtf8(reinterpret_cast<const char *>(utf8), length);
    OPENSSL_free(utf8);
    return name;
}

void refuseExpired(X509 *certificate, const QString &which, const QDateTime &now)
{
    time_t at = time_t(now.toSecsSinceEpoch());
    // X509_cmp_time gives -1 for a time before or equal to the given one, 1 for a later one and 0
    // on error. The certificate is therefore refused from the very second of its end date, and
    // also when that date cannot be read.
    if (X509_cmp_time(X509_get0_notAfter(certificate), &at) <= 0)
        refuseCertificates(which + QStringLiteral(" has expired: ") + CertStore::subjectOf(certificate));
    if (X509_cmp_time(X509_get0_notBefore(certificate), &at) > 0)
        refuseCertificates(which + QStringLiteral(" is not valid yet: ") + CertStore::subjectOf(certificate));
}

void verifyChain(X509 *client, STACK_OF(X509) * intermediates, X509 *ca, const QDateTime &now)
{
    // The store holds the new CA alone, so an accepted chain has to end at it; the intermediates
    // are only candidates for the links between and carry no trust themselves. The context is
    // declared after the store it uses, so it is freed first.
    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> trusted(X509_STORE_new(), X509_STORE_free);
    std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> context(X509_STORE_CTX_new(),
                                                                            X509_STORE_CTX_free);
    if (!trusted || !context || X509_STORE_add_cert(trusted.get(), ca) != 1
        || X509_STORE_CTX_init(context.get(), trusted.get(), client, intermediates) != 1)
        refuseCertificates(QStringLiteral("The certificates cannot be checked.") + openSslReason());
    // Uses the caller's time, as refuseExpired does, instead of the system clock. It must follow
    // the init call, which sets up the parameters changed here.
    X509_VERIFY_PARAM_set_time(X509_STORE_CTX_get0_param(context.get()), time_t(now.toSecsSinceEpoch()));
    if (X509_verify_cert(context.get()) != 1)
        refuseCertificates(QStringLiteral("The client certificate does not chain to the CA certificate: ")
               + QString::fromLatin1(X509_verify_cert_error_string(X509_STORE_CTX_get_error(context.get()))));
    ERR_clear_error();
}

QByteArray keyPem(EVP_PKEY *key)
{
    // Secure memory where the library has it; the buffer is cleared when freed.
    BioPtr out(BIO_new(BIO_s_secmem()), BIO_free);
    if (!out || PEM_write_bio_PrivateKey(out.get(), key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        refuseCertificates(QStringLiteral("The client certificate's key cannot be written.") + openSslReason());
    // The pointer leads into the BIO's own buffer, so the bytes are copied before the BIO is freed
    // on return. No cipher was given above, so this is the key as unencrypted PEM.
    char *data = nullptr;
    const long size = BIO_get_mem_data(out.get(), &data);
    return QByteArray(data, qsizetype(size));
}

// The bundle with the new CA in place of the one the loading replaces: the
// first for "MIV", else the first for "SARV".
QByteArray newCaBundle(const QByteArray &current, X509 *ca)
{
    std::vector<X509Ptr> bundle = CertStore::readCertificates(current);
    ERR_clear_error();
    // end() stands for nothing to replace; the new CA is then simply added.
    auto replaced = bundle.end();
    for (const char *subject : { "MIV", "SARV" }) {
        // The search stops at the first hit, and "SARV" is tried only if no subject contains
        // "MIV". A bundle of SARV, MIV and another CA thus loses its MIV entry and becomes SARV,
        // the other one, then the new CA.
        for (auto it = bundle.begin(); it != bundle.end() && replaced == bundle.end(); ++it) {
            if (CertStore::subjectOf(it->get()).contains(QLatin1String(subject), Qt::CaseInsensitive))
                replaced = it;
        }
    }
    QByteArray pem;
    for (auto it = bundle.begin(); it != bundle.end(); ++it) {
        // The new CA once, whatever the bundle held.
        if (it != replaced && X509_cmp(it->get(), ca) != 0)
            pem += CertStore::toPem(it->get());
    }
    return pem + CertStore::toPem(ca);
}

} // namespace

CertStore::Contents PrepareCertificates(const CertificateFiles &files, const QByteArray &transportKey,
                                        const QString &machineId, const QDateTime &now,
                                        const QByteArray &currentCaBundle)
{
    ERR_clear_error();
    // Read before the legacy scope starts, so in the thread's usual context. Everything below runs
    // in the legacy one, which stays in force until the objects made there are freed.
    const X509Ptr ca = readCaCertificate(files.caCertificate);

    const LegacyContextScope legacy;
    BioPtr in = memoryBio(files.clientPackage);
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> package(in ? d2i_PKCS12_bio(in.get(), nullptr) : nullptr,
                                                            PKCS12_free);
    if (!package)
        refuseCertificates(QStringLiteral("The client certificate file cannot be read.") + openSslReason());
    // Without its integrity check a wrong key could not be told from a changed file.
    if (PKCS12_mac_present(package.get()) != 1)
        refuseCertificates(QStringLiteral("The client certificate file has no integrity check."));
    if (PKCS12_verify_mac(package.get(), transportKey.constData(), int(transportKey.size())) != 1) {
        // The exception carries no OpenSSL reason, so the failed check must not leave one in the
        // queue.
        ERR_clear_error();
        throw TransportKeyRefused();
    }
    EVP_PKEY *rawKey = nullptr;
    X509 *rawClient = nullptr;
    STACK_OF(X509) *rawExtra = nullptr;
    const int parsed = PKCS12_parse(package.get(), transportKey.constData(), &rawKey, &rawClient, &rawExtra);
    // The raw pointers get their owners before the result is tested, so a refusal frees whatever
    // was handed out. Key and certificate are tested beside the result because a package can parse
    // well and still lack one of them.
    const KeyPtr key(rawKey, EVP_PKEY_free);
    const X509Ptr client(rawClient);
    const X509StackPtr extra(rawExtra);
    if (parsed != 1 || !key || !client)
        refuseCertificates(QStringLiteral("The client certificate file cannot be opened.") + openSslReason());

    if (X509_check_private_key(client.get(), key.get()) != 1)
        refuseCertificates(QStringLiteral("The key in the client certificate file does not belong to its certificate."));
    const QString name = commonName(client.get());
    // The rule that IsClientCertificateName applies to the file name, here applied to the
    // certificate's own common name, since a file can be renamed at will.
    if (!NamesMachine(name, machineId))
        refuseCertificates(QStringLiteral("The client certificate is not for machine ") + machineId + QStringLiteral(": ")
               + CertStore::subjectOf(client.get()));
    // Dates come before the chain, which checks them too, so that the message says which
    // certificate is out of date instead of reporting a broken chain.
    refuseExpired(ca.get(), QStringLiteral("The CA certificate"), now);
    refuseExpired(client.get(), QStringLiteral("The client certificate"), now);
    verifyChain(client.get(), extra.get(), ca.get(), now);

    CertStore::Contents contents;
    contents.caBundle = newCaBundle(currentCaBundle, ca.get());
    contents.machineCertificate = CertStore::toPem(client.get());
    // The client certificate stays first and the package's extra ones follow in their order. The
    // stack is null when there are none, hence the test in the loop condition; the CA is skipped
    // because the bundle already holds it.
    for (int i = 0; extra && i < sk_X509_num(extra.get()); ++i) {
        X509 *certificate = sk_X509_value(extra.get(), i);
        if (X509_cmp(certificate, ca.get()) != 0)
            contents.machineCertificate += CertStore::toPem(certificate);
    }
    contents.machineKey = keyPem(key.get());
    return contents;
}
