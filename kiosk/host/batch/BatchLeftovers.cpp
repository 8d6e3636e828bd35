/*
 * Tidies two folders at start-up, in two passes that do not depend on each other. One rewrites
 * staged XML texts whose card number needs masking, the other deletes half-written zips. A file
 * that cannot be read, replaced or removed is logged and passed over, so it does not hold up the
 * rest. The returned counts cover successes only, and tidy() does not use them.
 */
#include "kiosk/host/batch/BatchLeftovers.h"

#include "kiosk/foundation/FileFunctions.h"
#include "kiosk/foundation/cards/CardMask.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/batch/ZipArchiver.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

int BatchLeftovers::maskStagedCardNumbers(const QString &tempReconFolder)
{
    if (tempReconFolder.isEmpty())
        return 0;
    int masked = 0;
    QDirIterator texts(
        tempReconFolder, { QStringLiteral("*.xml") }, QDir::Files, QDirIterator::Subdirectories);
    while (texts.hasNext()) {
        const QString path = texts.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            frmLogger::instance().Error(
                QStringLiteral("The staged batch file cannot be read: ") + path);
            continue;
        }
        const QByteArray text = file.readAll();
        // Closed before the replacement below, because Windows may refuse to replace a file that
        // is still open.
        file.close();
        const QByteArray maskedText = maskBatchXmlCardNumber(QString::fromUtf8(text)).toUtf8();
        // Masking that changes nothing leaves the bytes equal, so the file is neither rewritten
        // nor counted.
        if (maskedText == text)
            continue;
        QString error;
        if (!ReplaceFile(path, maskedText, &error)) {
            frmLogger::instance().Error(
                QStringLiteral("The staged batch file keeps a card number: ") + path
                + QStringLiteral(": ") + error);
            continue;
        }
        // Done after the replacement, so that it applies to the file that now stands at this path.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        frmLogger::instance().Warn(
            QStringLiteral("The staged batch file held a whole card number, now masked: ") + path);
        ++masked;
    }
    return masked;
}

int BatchLeftovers::removeUnfinishedZips(const QString &readyFolder)
{
    // An empty path must stop here: QDir takes it for the current directory, and files there could
    // then be deleted.
    if (readyFolder.isEmpty())
        return 0;
    int removed = 0;
    const QDir ready(readyFolder);
    // Hidden files are listed too, as QDir would otherwise leave them out. The names are collected
    // before the first removal, so deleting does not disturb the walk.
    const QStringList names = ready.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        if (!ZipArchiver::isUnfinishedArchive(name, QStringLiteral("ZIP")))
            continue;
        const QString path = ready.filePath(name);
        if (!QFile::remove(path)) {
            frmLogger::instance().Error(
                QStringLiteral("An unfinished batch zip cannot be removed: ") + path);
            continue;
        }
        frmLogger::instance().Warn(QStringLiteral("An unfinished batch zip was removed: ") + path);
        ++removed;
    }
    return removed;
}

void BatchLeftovers::tidy(const QString &tempReconFolder, const QString &readyFolder)
{
    removeUnfinishedZips(readyFolder);
    maskStagedCardNumbers(tempReconFolder);
}
