/*
 * Builds the packages that the loading tests put on a CD or in the download folder. A key becomes
 * a scrambled line, the line is padded to a fixed header, the payload follows, and writeSigned
 * signs the finished file.
 */
#include "PackageMaker.h"

#include "kiosk/foundation/FileFunctions.h"
#include "tools/certs/TestPackageSigning.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <list>

#include <sys/stat.h>
#include <zip.h>

namespace PackageMaker {

QByteArray keyLine(const QString &key)
{
    // The key "A1" gives the clear text "65.49", which is then scrambled character by character.
    QStringList codes;
    for (const QChar c : key)
        codes << QString::number(c.unicode());
    const QString clear = codes.join(QLatin1Char('.'));
    QByteArray line;
    for (qsizetype i = 0; i < clear.size(); ++i) {
        // Even positions add the addend and odd ones subtract it before the mask is applied, so
        // the position of a character matters.
        const int code = clear.at(i).unicode() + (i % 2 == 0 ? ScrambleAddend : -ScrambleAddend);
        line.append(char(code ^ ScrambleMask));
    }
    return line;
}

QByteArray header(const QString &key)
{
    QByteArray bytes = keyLine(key) + "\r\n";
    // A key of ten letters and digits below 100 in code gives 29 characters; with CR LF that is 31
    // bytes, and 69 blanks follow.
    bytes.append(QByteArray(100 - bytes.size(), ' '));
    return bytes;
}

QByteArray package(const QString &key, const QByteArray &payload)
{
    return header(key) + payload;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

bool writeSigned(const QString &path, const QByteArray &bytes, const QString &privateKeyFile)
{
    // The signature is made from the file on disk, so the bytes must be written first.
    return writeFile(path, bytes) && TestPackageSigning::signFile(privateKeyFile, path);
}

// Gives back empty bytes when the archive cannot be made or read.
QByteArray archive(const QList<ArchiveEntry> &entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.zip"));
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return {};
    // libzip reads the buffers when the archive is closed.
    std::list<QByteArray> buffers;
    for (const ArchiveEntry &entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        zip_int64_t index = -1;
        if (entry.name.endsWith(QLatin1Char('/'))) {
            index = zip_dir_add(zip, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            const QByteArray &data = buffers.emplace_back(entry.data);
            // The last argument 0 leaves the buffer's memory with the list, not with libzip.
            zip_source_t *source
                = zip_source_buffer(zip, data.constData(), zip_uint64_t(data.size()), 0);
            index = zip_file_add(zip, name.constData(), source, ZIP_FL_ENC_UTF_8);
        }
        // Unix keeps the file mode in the upper 16 bits of the attributes; the link mode makes the
        // entry's data its target.
        if (index >= 0 && entry.link)
            zip_file_set_external_attributes(
                zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    if (zip_close(zip) != 0) {
        // A failed close leaves the archive open, and discarding releases it.
        zip_discard(zip);
        return {};
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace PackageMaker
