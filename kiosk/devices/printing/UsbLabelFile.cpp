/*
 * Reads a label file front to back: the two-byte mark first, then each field by its width, decoded
 * and appended to the caller's list.
 */
#include "kiosk/devices/printing/UsbLabelFile.h"

#include "kiosk/foundation/ErrorEntry.h"

#include <QFile>
#include <QFileInfo>

// The widths are even because a UTF-16 unit takes two bytes. They add up to 182, which with the
// mark makes FileLength.
const int UsbLabelFile::FieldWidths[FieldCount] = { 6, 6, 10, 14, 10, 14, 6, 10, 4, 4,
                                                    8, 14, 14, 10, 12, 10, 14, 10, 4, 2 };

namespace {

const QString labelSource = QStringLiteral("frmUserPrinterUSB");

QString utf16Text(const QByteArray &bytes)
{
    QString text;
    // The low byte comes first: 0x75 0x98 gives 0x9875. The quint8 casts keep bytes above 0x7F
    // from being sign-extended into the other half.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(char16_t(quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8)));
    return text;
}

} // namespace

void UsbLabelFile::read(const QString &fileName, QStringList *fields)
{
    fields->clear();
    QFile file(fileName);
    if (QFileInfo(fileName).isDir() || !file.open(QIODevice::ReadOnly))
        throw ZarnError(53, labelSource, QStringLiteral("File not found: ") + fileName);
    const QByteArray mark = file.read(2);
    if (mark.size() < 2)
        throw ZarnError(62, labelSource, QStringLiteral("Input past end of file: ") + fileName);
    if (mark != QByteArray("\xFF\xFE", 2))
        throw ZarnError(13, labelSource, QStringLiteral("Label file is not UTF-16 little-endian text: ") + fileName);
    for (const int width : FieldWidths) {
        const QByteArray field = file.read(width);
        if (field.size() < width)
            throw ZarnError(62, labelSource, QStringLiteral("Input past end of file: ") + fileName);
        fields->append(utf16Text(field));
    }
}
