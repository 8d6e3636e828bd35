/*
 * Unpacks a zip of advertisement files in two passes over one open archive. The first pass reads
 * only what the archive states about its entries and refuses it at the first bad one, so a refusal
 * leaves the folder untouched. The second pass extracts from the list of AdEntry that the first
 * one built and holds each file to the size noted there. The handles sit in unique_ptrs, so an
 * early return at any point releases them.
 */
#include "kiosk/packages/AdvertisementArchive.h"

#include "kiosk/foundation/FileFunctions.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QSet>

#include <sys/stat.h>
#include <zip.h>

#include <memory>

namespace {

constexpr zip_int64_t ExtractBlockBytes = 64 * 1024;

// zip_discard closes the archive without writing anything back, which suits one that is only read.
struct ArchiveClose
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct EntryClose
{
    void operator()(zip_file_t *entry) const { zip_fclose(entry); }
};

// An entry that passed the checks. The second pass opens it by index, so it gets the very entry
// that was checked, without a second search by name.
struct AdEntry
{
    zip_uint64_t index = 0;
    QString name;
    zip_uint64_t size = 0;
};

// Returns false so that a check can refuse in one statement; problem may be null when the caller
// wants no text.
bool archiveRefusal(QString *problem, const QString &text)
{
    if (problem)
        *problem = text;
    return false;
}

// Attributes that cannot be read count as a link, so such an entry is refused. For entries made on
// Unix the file mode is in the upper 16 bits: 0xA1FF0000 shifted gives 0xA1FF, octal 120777, which
// is a link.
bool isLink(zip_t *archive, zip_uint64_t index)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return true;
    return system == ZIP_OPSYS_UNIX && S_ISLNK(attributes >> 16);
}

} // namespace

namespace AdvertisementArchive {

bool isAdvertisementName(const QString &name)
{
    // The length is tested first, because at(2) needs a third character.
    if (name.size() < 4 || name.at(2) != QLatin1Char('K'))
        return false;
    const QString screen = name.left(2);
    for (const QChar c : screen) {
        // A plain range test, since QChar::isDigit would also accept the digits of other scripts.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return screen != QLatin1String("00") && AdFileExtensions().contains(name.mid(3));
}

bool extract(
    const QString &archivePath, const QString &folder, QString *problem, qint64 maxTotalBytes)
{
    int openError = 0;
    // ZIP_CHECKCONS asks libzip for stricter consistency checks when opening, so a damaged archive
    // tends to fail here and not halfway through extraction.
    std::unique_ptr<zip_t, ArchiveClose> archive(zip_open(
        QFile::encodeName(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &openError));
    if (!archive) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, openError);
        // The text belongs to the zip_error_t, so it is copied into a QString before
        // zip_error_fini releases it.
        const QString text = QString::fromUtf8(zip_error_strerror(&reason));
        zip_error_fini(&reason);
        return archiveRefusal(problem, QStringLiteral("Not an advertisement archive: ") + text);
    }

    QList<AdEntry> entries;
    QSet<QString> names;
    zip_uint64_t total = 0;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // libzip marks in stat.valid which fields it filled in. Without the name or the size the
        // checks below would work on meaningless values.
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &stat) != 0
            || !(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE))
            return archiveRefusal(
                problem, QStringLiteral("Unreadable entry %1 in the archive").arg(i));
        const QString name = QString::fromUtf8(stat.name);
        if (!isAdvertisementName(name))
            return archiveRefusal(problem, QStringLiteral("Not an advertisement file: ") + name);
        if (isLink(archive.get(), zip_uint64_t(i)))
            return archiveRefusal(problem, QStringLiteral("A link in the archive: ") + name);
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            return archiveRefusal(
                problem, QStringLiteral("An encrypted file in the archive: ") + name);
        // Both entries would go to the same file, and the later one would silently replace the
        // earlier.
        if (names.contains(name))
            return archiveRefusal(problem, QStringLiteral("Twice in the archive: ") + name);
        names.insert(name);
        total += stat.size;
        if (total > zip_uint64_t(maxTotalBytes))
            return archiveRefusal(
                problem, QStringLiteral("The archive holds more than %1 bytes").arg(maxTotalBytes));
        entries.append({ zip_uint64_t(i), name, stat.size });
    }
    if (entries.isEmpty())
        return archiveRefusal(problem, QStringLiteral("The archive holds no advertisement"));

    for (const AdEntry &entry : entries) {
        std::unique_ptr<zip_file_t, EntryClose> data(
            zip_fopen_index(archive.get(), entry.index, 0));
        // QSaveFile writes to a temporary file and puts it under the final name only at commit().
        // A return before that leaves no half-written advertisement.
        QSaveFile out(QDir(folder).filePath(entry.name));
        if (!data || !out.open(QIODevice::WriteOnly))
            return archiveRefusal(problem, QStringLiteral("Cannot extract ") + entry.name);
        QByteArray block(ExtractBlockBytes, Qt::Uninitialized);
        zip_uint64_t written = 0;
        while (true) {
            const zip_int64_t got = zip_fread(data.get(), block.data(), zip_uint64_t(block.size()));
            if (got < 0)
                return archiveRefusal(problem,
                    QStringLiteral("Cannot read ") + entry.name
                        + QStringLiteral(" from the archive"));
            if (got == 0)
                break;
            written += zip_uint64_t(got);
            // The stated size is the limit, whatever the entry's data holds.
            if (written > entry.size || out.write(block.constData(), got) != got)
                return archiveRefusal(problem, QStringLiteral("Cannot extract ") + entry.name);
        }
        // An entry that ends short of its stated size fails as well, before the commit.
        if (written != entry.size || !out.commit())
            return archiveRefusal(problem, QStringLiteral("Cannot extract ") + entry.name);
    }
    return true;
}

} // namespace AdvertisementArchive
