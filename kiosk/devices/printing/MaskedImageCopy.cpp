/*
 * Writes a copy of a picture file in which a stretch of bytes is replaced by those of a mask file,
 * in one of two ways. make streams both files in fixed blocks, so its copy can grow; overlay works
 * on the whole picture in memory and keeps its length. Both name the copy after the source and
 * report failures by throwing ZarnError.
 */
#include "kiosk/devices/printing/MaskedImageCopy.h"

#include "kiosk/foundation/ErrorEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString maskSource = QStringLiteral("frmUserPrinterUSB");

QByteArray nextBlock(QFile &file)
{
    QByteArray block = file.read(MaskedImageCopy::BlockSize);
    // At the end of the file the read returns fewer bytes or none, and the rest is zeros, so
    // callers get a full block each time.
    block.resize(MaskedImageCopy::BlockSize, '\0');
    return block;
}

void openForReading(QFile &file)
{
    // The isFile test also turns away folders, and a file that exists but cannot be opened gives
    // the same error 53.
    if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly))
        throw ZarnError(53, maskSource, QStringLiteral("File not found: ") + file.fileName());
}

} // namespace

QString MaskedImageCopy::make(const QString &sourceFile, const QString &maskFile, const QString &targetFolder)
{
    QFile in(sourceFile);
    openForReading(in);
    QFile mask(maskFile);
    openForReading(mask);

    const QString target = QDir(targetFolder).filePath(QFileInfo(sourceFile).fileName());
    if (QFile::exists(target))
        QFile::remove(target);
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw ZarnError(75, maskSource, QStringLiteral("Path/File access error: ") + target);

    const qint64 sourceLength = in.size();
    const qint64 maskLength = mask.size();
    qint64 position = 0;
    qint64 maskPosition = 0;
    qint64 written = 0;
    const auto write = [&](const QByteArray &block) {
        // A short write throws at once and leaves the partial copy in the target folder.
        if (out.write(block) != block.size())
            throw ZarnError(75, maskSource, QStringLiteral("Path/File access error: ") + target);
        written += block.size();
    };
    while (position < sourceLength) {
        // Blocks are 100 bytes, so written first exceeds 4200 at 4300, where the mask begins. A
        // source of 4300 bytes or less ends the loop before that and gets no mask; an empty mask
        // file gives a plain copy.
        if (written > MaskOffset - BlockSize && maskPosition < maskLength) {
            do {
                // The source block is read and dropped to keep the source in step with the output.
                nextBlock(in);
                write(nextBlock(mask));
                position += BlockSize;
                maskPosition += BlockSize;
            } while (maskPosition < maskLength);
            if (position >= sourceLength)
                break;
        }
        write(nextBlock(in));
        position += BlockSize;
    }
    out.close();
    return target;
}

QString MaskedImageCopy::overlay(const QString &sourceFile, const QString &maskFile, const QString &targetFolder,
                                 const QString &errorSource, bool bmpOnly)
{
    QFile in(sourceFile);
    if (!QFileInfo(sourceFile).isFile() || !in.open(QIODevice::ReadOnly))
        throw ZarnError(53, errorSource, QStringLiteral("File not found: ") + sourceFile);
    QByteArray picture = in.readAll();
    // Closed before writing, because the target may be this same file.
    in.close();
    // Without its mask a cheque picture is not printed at all.
    QFile mask(maskFile);
    if (!QFileInfo(maskFile).isFile() || !mask.open(QIODevice::ReadOnly))
        throw ZarnError(53, errorSource, QStringLiteral("File not found: ") + maskFile);
    const QByteArray maskBytes = mask.readAll();
    // Checked before the target is opened, so a rejected picture leaves an existing target
    // untouched.
    if (bmpOnly && !picture.startsWith("BM"))
        throw ZarnError(481, errorSource, QStringLiteral("Invalid picture: not a BMP file: ") + sourceFile);

    if (picture.size() > OverlayThreshold) {
        // The mask is cut to what the picture has left: 5000 bytes leave room for 758. At 4230
        // bytes the count is negative and nothing is replaced.
        const qsizetype count = std::min(maskBytes.size(), picture.size() - OverlayOffset);
        if (count > 0)
            picture.replace(OverlayOffset, count, maskBytes.left(count));
    }
    const QString target = QDir(targetFolder).filePath(QFileInfo(sourceFile).fileName());
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(picture) != picture.size())
        throw ZarnError(75, errorSource, QStringLiteral("Path/File access error: ") + target);
    return target;
}
