/*
 * Moves a scanned cheque's images from the scanner's names to the cheque's own, in two folders,
 * and syncs them before reporting success. Each kept image is first moved into the image folder
 * and then linked from there into the date folder, so the order within an image is fixed. The
 * first failing step ends the work; nothing is rolled back, and images already moved are no longer
 * under the scanner's names.
 */
#include "kiosk/foundation/ChequeImageFiles.h"

#include "kiosk/foundation/FileFunctions.h"
#include "platform/KillPoint.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {

bool copyReplacing(const QString &source, const QString &target)
{
    // QFile::copy refuses an existing target, so the old file has to go first.
    QFile::remove(target);
    return QFile::copy(source, target);
}

// Within one file system a rename; across two a copy and a delete.
bool moveReplacing(const QString &source, const QString &target, QString *failure)
{
    if (::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    // Only EXDEV, two file systems, leads to the copy; other rename errors fail at once. The
    // source is deleted last, so a failed copy leaves it in place.
    if (errno == EXDEV && copyReplacing(source, target) && QFile::remove(source))
        return true;
    *failure = QStringLiteral("cannot rename ") + source + QStringLiteral(" to ") + target;
    return false;
}

// A second name for the file; a copy where the file system has no such
// names across the two folders.
bool linkReplacing(const QString &source, const QString &target, QString *failure)
{
    const QByteArray targetName = QFile::encodeName(target);
    // link() fails on a name that exists; a name that is not there yet (ENOENT) is fine.
    if (::unlink(targetName.constData()) != 0 && errno != ENOENT) {
        *failure = QStringLiteral("cannot replace ") + target;
        return false;
    }
    if (::link(QFile::encodeName(source).constData(), targetName.constData()) == 0
        || copyReplacing(source, target))
        return true;
    *failure = QStringLiteral("cannot copy ") + source + QStringLiteral(" to ") + target;
    return false;
}

bool placeOne(const QString &source, const QString &name, const ChequeImageFiles &files, QString *failure)
{
    return moveReplacing(source, files.imageFolder + name, failure)
        && linkReplacing(files.imageFolder + name, files.dateFolder + name, failure);
}

} // namespace

bool PlaceChequeImages(const ChequeImageFiles &files, QString *failure)
{
    const QString &src = files.scannerRoot;
    if (!moveReplacing(src + QStringLiteral(".front.jpg"), files.imageFolder + files.jpgFront, failure))
        return false;
    KillPoint("images-written");
    if (!linkReplacing(files.imageFolder + files.jpgFront, files.dateFolder + files.jpgFront, failure))
        return false;
    // A missing rear JPEG counts as a failure too, although the front JPEG is in both folders by
    // then.
    if (!QFile::remove(src + QStringLiteral(".rear.jpg"))) {
        *failure = QStringLiteral("cannot delete ") + src + QStringLiteral(".rear.jpg");
        return false;
    }
    if (!placeOne(src + QStringLiteral(".front.tif"), files.tifFront, files, failure)
        || !placeOne(src + QStringLiteral(".rear.tif"), files.tifRear, files, failure))
        return false;
    if (!SyncToDisk({ files.imageFolder + files.jpgFront, files.imageFolder + files.tifFront,
                      files.imageFolder + files.tifRear, files.dateFolder + files.jpgFront,
                      files.dateFolder + files.tifFront, files.dateFolder + files.tifRear })) {
        *failure = QStringLiteral("cannot write ") + files.jpgFront + QStringLiteral(", ") + files.tifFront
            + QStringLiteral(" and ") + files.tifRear + QStringLiteral(" to the disk");
        return false;
    }
    return true;
}
