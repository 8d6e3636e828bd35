/*
 * Finds certificate files in a folder by name, and reads a file into memory within a size limit.
 * FindCertificateFiles sorts the directory entries without opening them; ReadCertificateFile tests
 * the file type again on the opened descriptor, because the entry can change between the two
 * calls. A failed read sets an error text that begins with the path and leaves the contents
 * argument untouched.
 */
#include "kiosk/maintenance/CertificateDiskette.h"

#include "kiosk/maintenance/MachineId.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool IsClientCertificateName(const QString &fileName, const QString &machineId)
{
    // suffix() is the part after the last dot and the comparison is case-sensitive: "a.b.p12"
    // passes this half of the test, "a.P12" does not.
    return QFileInfo(fileName).suffix() == QLatin1String("p12") && NamesMachine(fileName, machineId);
}

bool IsCaCertificateName(const QString &fileName)
{
    return fileName == QLatin1String("kelv_miv_ca.crt") || fileName == QLatin1String("kelv_sarv_ca.crt");
}

CertificateDiskette FindCertificateFiles(const QString &rootFolder, const QString &machineId)
{
    CertificateDiskette found;
    const QDir root(rootFolder);
    // System: links whose target is missing are listed too, and refused.
    const QFileInfoList entries
        = root.entryInfoList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        const bool isCa = IsCaCertificateName(name);
        if (!isCa && !IsClientCertificateName(name, machineId))
            continue;
        // Counted before the plain-file test, so refused files count too. Of two files of one kind
        // the later in name order overwrites the path; the count still shows that there were more.
        ++found.recognised;
        if (entry.isSymLink() || !entry.isFile()) {
            found.refused << entry.filePath();
            continue;
        }
        (isCa ? found.caFile : found.clientFile) = entry.filePath();
    }
    return found;
}

bool ReadCertificateFile(const QString &path, QByteArray *contents, QString *error)
{
    const auto fail = [&](const QString &why) {
        *error = path + QStringLiteral(": ") + why;
        return false;
    };
    // O_NOFOLLOW: a link put in the file's place is not followed either.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return fail(errno == ELOOP ? QStringLiteral("is a link") : QString::fromLocal8Bit(std::strerror(errno)));
    struct stat status {};
    // The type comes from the descriptor, so it is that of the very file read below. O_NONBLOCK
    // lets the open of a pipe without a writer return at once, to be refused here.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return fail(QStringLiteral("is not a plain file"));
    }
    if (status.st_size > MaxCertificateFileBytes) {
        ::close(fd);
        return fail(QStringLiteral("is larger than %1 bytes").arg(MaxCertificateFileBytes));
    }
    // One byte more than the limit: 65536 bytes are accepted, while a file that has grown fills
    // byte 65537 and is refused after the loop.
    QByteArray data(qsizetype(MaxCertificateFileBytes) + 1, Qt::Uninitialized);
    qsizetype size = 0;
    while (size < data.size()) {
        const ssize_t got = ::read(fd, data.data() + size, size_t(data.size() - size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // The reason is turned into text before close, which may change errno.
            const QString why = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return fail(why);
        }
        if (got == 0)
            break;
        size += got;
    }
    ::close(fd);
    // The file grew while it was read.
    if (size > MaxCertificateFileBytes)
        return fail(QStringLiteral("is larger than %1 bytes").arg(MaxCertificateFileBytes));
    data.truncate(size);
    *contents = data;
    return true;
}
