/*
 * Builds the URL a batch file is uploaded to and decides whether a path lies inside a given
 * folder. uploadObjectUrl encodes the machine id and file name itself before handing them to
 * BuildUploadQuery, which joins its arguments as they are; a direct caller has to encode them
 * first.
 */
#include "uploader/UploadAddress.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {
QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}
} // namespace

QString UploadAddress::BuildUploadQuery(const QString &servlet, const QString &id, const QString &name)
{
    return servlet + QStringLiteral("?deviceid=") + id + QStringLiteral("&filename=") + name + QStringLiteral("&");
}

QString UploadAddress::fileNameOf(const QString &filePath)
{
    // A path without a slash comes back whole, and one that ends in a slash gives an empty name.
    return filePath.section(QLatin1Char('/'), -1);
}

QString UploadAddress::uploadObjectUrl(const QString &objectUrl, const QString &servlet, const QString &machineId,
                                       const QString &filePath, bool splitDeposit)
{
    return objectUrl + QStringLiteral("?") + BuildUploadQuery(servlet, encoded(machineId), encoded(fileNameOf(filePath)))
        + QStringLiteral("&splitdeposit=") + (splitDeposit ? QStringLiteral("Y") : QStringLiteral("N"));
}

bool UploadAddress::liesInsideFolder(const QString &filePath, const QString &folder)
{
    if (filePath.isEmpty() || !QDir::isAbsolutePath(filePath))
        return false;
    // canonicalFilePath() is empty for a folder that does not exist, and then no file counts as
    // inside it.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return false;
    const QFileInfo file(filePath);
    const QString name = file.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    QString resolved = file.canonicalFilePath();
    if (resolved.isEmpty()) {
        const QString parent = QFileInfo(file.absolutePath()).canonicalFilePath();
        if (parent.isEmpty())
            return false;
        // For a file not there yet, only its folder is resolved: with /a/done linked to /b/done,
        // /a/done/x.zip is judged as /b/done/x.zip.
        resolved = parent + QLatin1Char('/') + name;
    }
    // The added slash keeps a sibling with the same beginning out: /site/done2/x.zip does not lie
    // in /site/done.
    return resolved.startsWith(root + QLatin1Char('/'));
}
