/*
 * Reads a zip archive through libzip into a map from entry name to unpacked bytes. An archive in
 * memory is first written to a temporary file and then takes the same path.
 */
#include "tests/support/ZipContent.h"

#include <QFile>
#include <QTemporaryFile>

#include <zip.h>

QMap<QString, QByteArray> zipContent(const QString &fileName)
{
    QMap<QString, QByteArray> entries;
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t stat;
        zip_file_t *file = zip_fopen_index(zip, zip_uint64_t(i), 0);
        if (!file || zip_stat_index(zip, zip_uint64_t(i), 0, &stat) != 0)
            continue;
        // stat.size is the unpacked length.
        QByteArray data(qsizetype(stat.size), '\0');
        zip_fread(file, data.data(), stat.size);
        zip_fclose(file);
        entries.insert(QString::fromUtf8(stat.name), data);
    }
    zip_close(zip);
    return entries;
}

QMap<QString, QByteArray> zipContentOf(const QByteArray &zip)
{
    QTemporaryFile file;
    if (!file.open() || file.write(zip) != zip.size())
        return {};
    // Closing flushes the bytes for libzip to read; the file itself stays until the object is
    // destroyed.
    file.close();
    return zipContent(file.fileName());
}
