/*
 * Takes an installation package apart by position: a header of fixed length, then the payload.
 * GetPassFile copies only the header into the working folder, and ValidatePassword then reads that
 * copy to check the typed key, so it needs the path the first call returned. Unzip splits the
 * whole package and writes the header file anew beside the payload. A std::exception in any of the
 * three is logged and becomes an empty path or false, so the caller learns the reason only from
 * the log.
 */
#include "kiosk/packages/InstallationPackage.h"

#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/FileFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <openssl/crypto.h>
#include <openssl/sha.h>

namespace {

// The payload comes out with exactly its own length, whatever the block size.
constexpr qint64 PayloadBlockBytes = 64 * 1024;

// Only blanks count as the blanks around a key or a header line.
QString trimBlanks(const QString &text)
{
    // The two indexes close in from both ends; a text of blanks only ends with start == end and
    // gives an empty string. QString::trimmed() would also remove tabs and line ends, which must
    // stay here.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

// Either kind of slash at the end of the folder is kept, so no second one is added.
QString joinPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))
        ? folder + name
        : folder + QLatin1Char('/') + name;
}

// The first line of the header: its bytes up to the first carriage return.
QByteArray firstHeaderLine(const QByteArray &header)
{
    // Without a carriage return the whole header is the line, including zero bytes that were added
    // to fill it up.
    const qsizetype end = header.indexOf('\r');
    return end < 0 ? header : header.left(end);
}

bool sameKey(const QString &typed, const QString &stored)
{
    // Digests of equal length compared in constant time: the time taken does
    // not tell how much of the key was right, nor its length.
    const QByteArray left = typed.toUtf8();
    const QByteArray right = stored.toUtf8();
    unsigned char leftDigest[SHA256_DIGEST_LENGTH];
    unsigned char rightDigest[SHA256_DIGEST_LENGTH];
    SHA256(
        reinterpret_cast<const unsigned char *>(left.constData()), size_t(left.size()), leftDigest);
    SHA256(reinterpret_cast<const unsigned char *>(right.constData()), size_t(right.size()),
        rightDigest);
    // Both digests are 32 bytes whatever the key lengths, and CRYPTO_memcmp looks at all of them,
    // where memcmp may stop at the first difference.
    return CRYPTO_memcmp(leftDigest, rightDigest, sizeof leftDigest) == 0;
}

} // namespace

// The last value is false: the payload is only read as an archive, so its file gets no execute
// permission although its name ends in ".exe".
const InstallationPackage::Names InstallationPackage::Advertisements {
    QStringLiteral("Zarnadvs.zip"), QStringLiteral("Zarnadvs.exe"), false
};
const InstallationPackage::Names InstallationPackage::Program { QStringLiteral("ZarnUpd.zip"),
    QStringLiteral("ZarnUpd.exe"), true };

InstallationPackage::InstallationPackage(const Names &names, const QString &workFolder)
    : m_names(names)
    , m_workFolder(workFolder)
{ }

// A missing or empty package gives "" without a log entry, while a file that cannot be opened or
// written is logged first.
QString InstallationPackage::GetPassFile(const QString &ZFile) const
{
    try {
        const QString path = trimBlanks(ZFile);
        if (path.isEmpty())
            return QString();
        const QFileInfo info(path);
        if (!info.isFile() || info.size() == 0)
            return QString();
        QFile package(path);
        if (!package.open(QIODevice::ReadOnly))
            throw ZarnError(75, QStringLiteral("GetPassFile"),
                QStringLiteral("Path/File access error: ") + path);
        QByteArray header = package.read(HeaderSize);
        // Fills a short header up to the full length: a package of 30 bytes gets 70 zero bytes.
        // The header file thus has the same size for every package.
        header.append(QByteArray(HeaderSize - header.size(), '\0'));
        const QString headerFile = joinPath(m_workFolder, HeaderFileName);
        QFile out(headerFile);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || out.write(header) != HeaderSize)
            throw ZarnError(75, QStringLiteral("GetPassFile"),
                QStringLiteral("Path/File access error: ") + headerFile);
        // QFile buffers what is written, so the file is closed before its size is asked for.
        out.close();
        return QFileInfo(headerFile).size() > 0 ? headerFile : QString();
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("GetPassFile"));
        return QString();
    }
}

bool InstallationPackage::ValidatePassword(const QString &typedKey, QString &headerPath) const
{
    try {
        // An empty key is refused here and an empty stored line further down, so two empty texts
        // can never count as a match.
        const QString key = trimBlanks(typedKey);
        headerPath = trimBlanks(headerPath);
        if (key.isEmpty() || headerPath.isEmpty())
            return false;
        const QFileInfo info(headerPath);
        if (!info.isFile() || info.size() == 0)
            return false;
        QFile header(headerPath);
        if (!header.open(QIODevice::ReadOnly))
            throw ZarnError(75, QStringLiteral("ValidatePassword"),
                QStringLiteral("Path/File access error: ") + headerPath);
        // The stored line is 8-bit text: each byte one character code.
        const QString line
            = trimBlanks(QString::fromLatin1(firstHeaderLine(header.read(HeaderSize))));
        header.close();
        if (line.isEmpty())
            return false;
        // The order matters: unscrambling gives the list of character codes, and only that list
        // can be decoded into the password.
        return sameKey(key, DecodeCharCodes(UnscrambleString(line)));
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("ValidatePassword"));
        return false;
    }
}

// Works piece by piece: "75. 101.x.300" gives "Ke", since blanks around a number are trimmed, "x"
// is no number and 300 is above 255. An empty piece, as in "75..101", is skipped too.
QString InstallationPackage::DecodeCharCodes(const QString &text)
{
    QString decoded;
    for (const QString &piece : text.split(QLatin1Char('.'))) {
        bool ok = false;
        const int code = piece.trimmed().toInt(&ok);
        if (ok && code >= 0 && code <= 255)
            decoded += QChar(code);
    }
    return decoded;
}

// Nothing is decompressed here, whatever the name says; the payload is copied as it stands.
bool InstallationPackage::Unzip(const QString &sourceFolder, const QString &destFolder) const
{
    try {
        const QString packagePath = joinPath(sourceFolder, m_names.package);
        const QString payloadPath = joinPath(destFolder, m_names.payload);
        const QString headerPath = joinPath(destFolder, HeaderFileName);
        // Files of an earlier split are removed first, so that a missing package does not leave an
        // old payload lying there as if it were the new one.
        QFile::remove(payloadPath);
        QFile::remove(headerPath);

        QFile package(packagePath);
        QFile header(headerPath);
        QFile payload(payloadPath);
        if (!package.open(QIODevice::ReadOnly))
            throw ZarnError(
                53, QStringLiteral("Unzip"), QStringLiteral("File not found: ") + packagePath);
        if (!header.open(QIODevice::WriteOnly) || !payload.open(QIODevice::WriteOnly))
            throw ZarnError(75, QStringLiteral("Unzip"),
                QStringLiteral("Path/File access error: ") + destFolder);
        // This read leaves the package positioned right after the header, where the payload loop
        // goes on: a package of 250 bytes gives a payload of 150. One of 100 bytes or fewer gives
        // an empty payload, and the size check at the end returns false.
        QByteArray head = package.read(HeaderSize);
        head.append(QByteArray(HeaderSize - head.size(), '\0'));
        if (header.write(head) != HeaderSize)
            throw ZarnError(
                61, QStringLiteral("Unzip"), QStringLiteral("Disk full: ") + headerPath);
        while (true) {
            const QByteArray block = package.read(PayloadBlockBytes);
            if (block.isEmpty())
                break;
            if (payload.write(block) != block.size())
                throw ZarnError(
                    61, QStringLiteral("Unzip"), QStringLiteral("Disk full: ") + payloadPath);
        }
        // An empty block means either the end of the package or a failed read; only error() tells
        // them apart. Without this test a package cut short by a read error would pass as
        // complete.
        if (package.error() != QFileDevice::NoError)
            throw ZarnError(
                57, QStringLiteral("Unzip"), QStringLiteral("Device I/O error: ") + packagePath);
        package.close();
        header.close();
        payload.close();
        // Only the owner may read or write the payload, and the execute permission is added just
        // for the kind of package whose payload is a program.
        const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        payload.setPermissions(m_names.payloadRuns ? ownerOnly | QFileDevice::ExeOwner : ownerOnly);
        // The sizes are taken after both files are closed, when buffered bytes have been written
        // out.
        return QFileInfo(payloadPath).size() >= 1 && QFileInfo(headerPath).size() >= 1;
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("Unzip"));
        return false;
    }
}
