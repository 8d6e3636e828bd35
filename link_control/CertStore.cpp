/*
 * Keeps the links' certificates and private key as PEM files in one folder, and reads, checks,
 * replaces and removes them with OpenSSL. Nothing is cached: the folder is worked out from the
 * environment and the files are read again on each call, so a change on disk counts from the next
 * call on. install replaces the whole store through temporary files and renames, while
 * removeMachineCertificate rewrites the certificate file in place. Between the methods
 * certificates travel as X509Ptr, which frees them.
 */
#include "link_control/CertStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace {
using X509Ptr = CertStore::X509Ptr;

// The temporary name of a file on its way into the store.
QString incomingPath(const QString &path)
{
    return path + QStringLiteral(".new");
}

// Returns false so that a failing step can tell its problem and return in one statement. A null
// pointer is allowed; the rollback in install passes one.
bool setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// A leftover of an interrupted run is removed first, since NewOnly refuses an existing name. The
// permissions go into open, so the key is not readable by others even for a moment. flush hands
// the data to the system and fsync to the disk; without both, a power cut after the rename could
// leave an empty file under the final name. On failure a partly written file may remain, which the
// caller removes.
bool writeDurably(const QString &path, const QByteArray &data, QFileDevice::Permissions permissions, QString *error)
{
    QFile::remove(path);
    QFile file(path);
    // NewOnly: a file or link that appeared at the name meanwhile is not written through.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, permissions) || file.write(data) != data.size()
        || !file.flush() || ::fsync(file.handle()) != 0)
        return setError(error, QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString());
    return true;
}

// Gives the current file a second name by a hard link, so its place is not empty at any time: the
// later rename takes over the main name and the old content lives on under the previous one. Where
// the link fails, as on a file system without hard links, the file is copied. Nothing to keep
// counts as success.
bool keepPrevious(const QString &path, QString *error)
{
    namespace fs = std::filesystem;
    const fs::path current = QFile::encodeName(path).toStdString();
    const fs::path previous = QFile::encodeName(CertStore::previousPath(path)).toStdString();
    std::error_code code;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as a
    // file to keep.
    if (!fs::exists(fs::symlink_status(current, code)))
        return true;
    // A hard link cannot be made over an existing name, so the older copy goes first. The result
    // of this removal is overwritten by the next call, which fails itself if the name is still
    // taken.
    fs::remove(previous, code);
    fs::create_hard_link(current, previous, code);
    if (code) {
        code.clear();
        fs::copy_file(current, previous, fs::copy_options::overwrite_existing, code);
    }
    if (code)
        return setError(error, QStringLiteral("Cannot keep ") + path + QStringLiteral(": ")
                            + QString::fromStdString(code.message()));
    return true;
}

// rename swaps the target in one step, so a reader finds either the old file or the new one,
// whole. It cannot cross file systems, which is why the temporary name lies in the same folder.
bool renameOver(const QString &from, const QString &to, QString *error)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    return setError(error, QStringLiteral("Cannot replace ") + to + QStringLiteral(": ")
                        + QString::fromLocal8Bit(std::strerror(errno)));
}

// The file's content; false, with the problem told, when there is none.
bool readStoreFile(
    const QString &what, const QString &path, QByteArray *content, QStringList &problems)
{
    if (!QFileInfo::exists(path)) {
        problems << what + path + QStringLiteral(" is missing.");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problems << what + path + QStringLiteral(" cannot be read: ") + file.errorString()
                + QLatin1Char('.');
        return false;
    }
    *content = file.readAll();
    return true;
}

QString utcText(const ASN1_TIME *time)
{
    struct tm parts = {};
    if (ASN1_TIME_to_tm(time, &parts) != 1)
        return QStringLiteral("(a date that cannot be read)");
    // tm counts years from 1900 and months from 0: tm_year 130 with tm_mon 0 is month 1 of 2030.
    const QDateTime moment(QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday),
        QTime(parts.tm_hour, parts.tm_min, parts.tm_sec), Qt::UTC);
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" UTC");
}

// A key locked by a pass phrase stays locked: nobody is asked for it.
int noPassPhrase(char *, int, int, void *)
{
    // Without this callback OpenSSL would ask for the phrase at the terminal and hold up the
    // program.
    return -1;
}

// A rename changes the folder, not the file, so the folder needs its own fsync for the new names
// to outlast a power cut. Best effort: a folder that cannot be opened is skipped.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace

std::vector<CertStore::X509Ptr> CertStore::readCertificates(const QByteArray &pem)
{
    std::vector<X509Ptr> certificates;
    // The BIO reads straight from the bytes of pem without copying them, so pem has to outlive it.
    BIO *bio = BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size()));
    if (!bio)
        return certificates;
    while (X509 *certificate = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr))
        certificates.emplace_back(certificate);
    BIO_free(bio);
    return certificates;
}

QByteArray CertStore::toPem(X509 *certificate)
{
    BIO *bio = BIO_new(BIO_s_mem());
    if (!bio)
        return {};
    QByteArray pem;
    if (PEM_write_bio_X509(bio, certificate) == 1) {
        char *data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        // The data still belongs to the BIO, so it is copied out before BIO_free.
        pem = QByteArray(data, static_cast<qsizetype>(size));
    }
    BIO_free(bio);
    return pem;
}

QString CertStore::previousPath(const QString &path)
{
    return path + QStringLiteral(".previous");
}

bool CertStore::install(const Contents &contents, QString *error)
{
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto readable = ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    struct Entry
    {
        QString path;
        // Refers into contents, which outlives the call, so the key is not copied once more.
        const QByteArray &data;
        QFileDevice::Permissions permissions;
    };
    const Entry entries[] = { { caBundlePath(), contents.caBundle, readable },
                              { machineCertPath(), contents.machineCertificate, readable },
                              { machineKeyPath(), contents.machineKey, ownerOnly } };
    if (!QDir().mkpath(folder()))
        return setError(error, QStringLiteral("Cannot create the certificate folder ") + folder());

    const auto removeIncoming = [&] {
        for (const Entry &entry : entries)
            QFile::remove(incomingPath(entry.path));
    };
    // All the new files are on disk before the first old one is touched, so a full disk shows up
    // while the store is still unchanged.
    for (const Entry &entry : entries) {
        if (!writeDurably(incomingPath(entry.path), entry.data, entry.permissions, error)) {
            removeIncoming();
            return false;
        }
    }

    // Both the count of files replaced and the index of the one at hand. If the second file fails,
    // replaced is 1 and the rollback visits index 0 alone; the failed file needs no undoing,
    // because its rename did not happen.
    int replaced = 0;
    bool hadFile[std::size(entries)] = {};
    for (const Entry &entry : entries) {
        // exists() follows links, so a dangling link needs the second test. This has to agree with
        // what keepPrevious takes for a file, or the rollback would look for a previous copy that
        // was not made.
        hadFile[replaced] = QFileInfo(entry.path).exists() || QFileInfo(entry.path).isSymLink();
        if (!keepPrevious(entry.path, error) || !renameOver(incomingPath(entry.path), entry.path, error))
            break;
        ++replaced;
    }
    if (replaced < int(std::size(entries))) {
        // Back to the files that were there.
        for (int i = replaced - 1; i >= 0; --i) {
            const QString &path = entries[i].path;
            // No error pointer here, so *error still tells the failure that began the rollback. A
            // file that had no predecessor is simply removed.
            if (hadFile[i])
                renameOver(previousPath(path), path, nullptr);
            else
                QFile::remove(path);
        }
        removeIncoming();
        syncFolder(folder());
        return false;
    }
    syncFolder(folder());
    return true;
}

QString CertStore::folder()
{
    const QString fromEnvironment = qEnvironmentVariable("ZARN_CERT_DIR");
    if (!fromEnvironment.isEmpty())
        return QDir::cleanPath(fromEnvironment);
    const QString home = qEnvironmentVariable("ZARN_HOME");
    if (!home.isEmpty())
        return QDir(home).filePath(QStringLiteral("Certs"));
    // applicationDirPath needs an application object; without one the current folder is used.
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

// Tests for the two files only; their content is judged by machineCertificateProblems.
bool CertStore::hasMachineCertificate()
{
    return QFileInfo::exists(machineCertPath()) && QFileInfo::exists(machineKeyPath());
}

// The text may be any part of the subject, in any case: "miv" matches "CN=MIV KIOSK,O=Kelv".
// release() takes the match out of its X509Ptr, which would otherwise free it on return. errorCode
// must not be null and is left alone on success.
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

// Only the first match goes, even when several fit. The others are written back in their order
// from their parsed form, so text around the PEM blocks is not carried over. The key file is not
// touched.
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
    // An open QFile cannot be opened a second time, and the same object is used below for writing.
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

// The certificate and the key are examined separately, so one call can tell the problems of both.
// Whether they belong together is tested only when both could be read; an expired certificate is
// still compared with the key.
QStringList CertStore::machineCertificateProblems(const QDateTime &now)
{
    QStringList problems;
    const QString certificateWhat = QStringLiteral("The kiosk's certificate ");
    const QString keyWhat = QStringLiteral("The kiosk's certificate key ");
    const QString certificatePath = machineCertPath();
    const QString keyPath = machineKeyPath();

    // The first certificate of the file is the one the links send.
    X509Ptr certificate;
    QByteArray pem;
    if (readStoreFile(certificateWhat, certificatePath, &pem, problems)) {
        std::vector<X509Ptr> certificates = readCertificates(pem);
        if (certificates.empty())
            problems << certificateWhat + certificatePath
                    + QStringLiteral(" holds no certificate in PEM form.");
        else
            certificate = std::move(certificates.front());
    }
    if (certificate) {
        time_t moment = time_t(now.toSecsSinceEpoch());
        const ASN1_TIME *notBefore = X509_get0_notBefore(certificate.get());
        const ASN1_TIME *notAfter = X509_get0_notAfter(certificate.get());
        // X509_cmp_time gives -1 for a time at or before the moment and 1 for a later one, so a
        // certificate counts as expired from the very second of its end date.
        if (X509_cmp_time(notBefore, &moment) > 0)
            problems << certificateWhat + certificatePath + QStringLiteral(" is not valid until ")
                    + utcText(notBefore) + QLatin1Char('.');
        else if (X509_cmp_time(notAfter, &moment) < 0)
            problems << certificateWhat + certificatePath + QStringLiteral(" expired on ")
                    + utcText(notAfter) + QLatin1Char('.');
    }

    QByteArray keyPem;
    if (readStoreFile(keyWhat, keyPath, &keyPem, problems)) {
        BIO *bio = BIO_new_mem_buf(keyPem.constData(), static_cast<int>(keyPem.size()));
        EVP_PKEY *key
            = bio ? PEM_read_bio_PrivateKey(bio, nullptr, noPassPhrase, nullptr) : nullptr;
        // BIO_free and EVP_PKEY_free accept null, so a failed step needs no branch of its own.
        BIO_free(bio);
        if (!key)
            problems << keyWhat + keyPath
                    + QStringLiteral(
                        " holds no private key in PEM form that opens without a pass phrase.");
        else if (certificate && X509_check_private_key(certificate.get(), key) != 1)
            problems << keyWhat + keyPath + QStringLiteral(" does not belong to the certificate ")
                    + certificatePath + QLatin1Char('.');
        EVP_PKEY_free(key);
    }
    // What OpenSSL noted on the way is told above; it must not be read as
    // the cause of a later failure.
    ERR_clear_error();
    return problems;
}

// The searches by subject compare with this text, so other flags here would change which
// certificates they find.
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
