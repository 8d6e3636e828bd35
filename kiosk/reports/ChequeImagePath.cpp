/*
 * Decides which cheque image files may be used for given paths. inside resolves a path and rejects
 * one that leaves the image folder, and chequeFiles sends both sides through it before looking for
 * files. rearFile only picks between a JPEG and its TIFF and does no folder check.
 */
#include "kiosk/reports/ChequeImagePath.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool liesUnder(const QString &path, const QString &root)
{
    // The slash is part of the comparison, so "/img2/a.jpg" does not count as lying under "/img".
    return path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

} // namespace

namespace ChequeImagePath {

std::optional<QString> inside(const QString &folder, const QString &path)
{
    if (folder.isEmpty() || path.isEmpty())
        return std::nullopt;
    QString slashed = path;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // cleanPath resolves ".." by text alone: "/img/../etc/a" becomes "/etc/a" and is refused for
    // "/img".
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString file = QDir::cleanPath(QFileInfo(slashed).absoluteFilePath());
    if (!liesUnder(file, root))
        return std::nullopt;
    // A link inside the folder must not lead out of it either.
    const QString realRoot = QFileInfo(root).canonicalFilePath();
    const QString realFile = QFileInfo(file).canonicalFilePath();
    // canonicalFilePath is empty for a file that does not exist, so a missing file is judged by
    // its cleaned path only.
    if (!realFile.isEmpty() && !realRoot.isEmpty() && !liesUnder(realFile, realRoot))
        return std::nullopt;
    return file;
}

QString rearFile(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists() || info.suffix().compare(QLatin1String("jpg"), Qt::CaseInsensitive) != 0)
        return path;
    // Keeps the dot: "r.jpg" becomes "r.tif". When that is missing too, the path comes back
    // unchanged.
    const QString tiff = path.left(path.size() - info.suffix().size()) + QStringLiteral("tif");
    return QFileInfo::exists(tiff) ? tiff : path;
}

QStringList chequeFiles(const QString &folder, const QString &front, const QString &rear)
{
    QStringList files;
    for (const QString &side : { front, rear }) {
        const std::optional<QString> resolved = inside(folder, side);
        if (!resolved)
            continue;
        QStringList candidates { *resolved };
        const QFileInfo info(*resolved);
        if (info.suffix().compare(QLatin1String("jpg"), Qt::CaseInsensitive) == 0)
            candidates << resolved->left(resolved->size() - info.suffix().size()) + QStringLiteral("tif");
        for (const QString &candidate : std::as_const(candidates)) {
            // A JPEG and its TIFF are both listed when both exist, and a file named for both sides
            // is listed once.
            if (QFileInfo(candidate).isFile() && !files.contains(candidate))
                files << candidate;
        }
    }
    return files;
}

} // namespace ChequeImagePath
