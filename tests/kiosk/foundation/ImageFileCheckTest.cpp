// Whether a cheque image file the scanner left is whole.

#include "kiosk/foundation/ImageFileCheck.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A cheque-like picture in a format, as the scanner stores them (TIFFs in
// one bit per pixel).
QByteArray picture(const char *format, bool mono = false)
{
    QImage image(400, 180, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawRect(8, 8, 380, 160);
    painter.drawText(20, 40, QStringLiteral("KELV BANK cheque 1"));
    // Painting has to be finished before the image is replaced by its mono version or saved.
    painter.end();
    if (mono)
        image = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

struct Case
{
    const char *name;
    QString fileName;
    QByteArray bytes;
    QString fault; // empty: the file is whole; else how the fault begins
};

// A whole BMP whose header claims rows of the largest width and height:
// their size is past the range of any file.
QByteArray hugeBmp(QByteArray bmp)
{
    // Little-endian 0x7FFFFFFF, which is 2147483647, the largest signed 32-bit number. Width times
    // height alone is then about 4.6e18, and the bytes per pixel come on top, so a size worked out
    // without care could overflow. The replacements keep the file's length unchanged.
    const char largest[4] = { '\xff', '\xff', '\xff', '\x7f' };
    bmp.replace(18, 4, largest, 4);
    bmp.replace(22, 4, largest, 4);
    return bmp;
}

std::vector<Case> cases()
{
    const QByteArray jpeg = picture("JPG");
    const QByteArray tiff = picture("TIFF", true);
    const QByteArray colourTiff = picture("TIFF");
    const QByteArray bmp = picture("BMP");
    // Only the beginning of the message; the checker may add the reason in parentheses.
    const QString cutShort = QStringLiteral("is cut short");
    // Each row pairs a file name with content, because the extension decides which format is
    // expected: TIFF bytes named .jpg are refused although the image itself is whole. Bytes after
    // the end of a JPEG are accepted, while a loss of its last two bytes, the end marker, is not.
    // For a TIFF even one missing byte counts.
    return {
        { "whole JPEG", QStringLiteral("a.front.jpg"), jpeg, {} },
        { "whole bi-level TIFF", QStringLiteral("a.front.tif"), tiff, {} },
        { "whole colour TIFF", QStringLiteral("a.rear.tiff"), colourTiff, {} },
        { "whole BMP", QStringLiteral("a.bmp"), bmp, {} },
        { "whole JPEG with bytes after its end", QStringLiteral("a.jpg"),
            jpeg + QByteArray(16, '\0'), {} },
        { "empty JPEG", QStringLiteral("a.front.jpg"), {}, QStringLiteral("is empty") },
        { "empty TIFF", QStringLiteral("a.rear.tif"), {}, QStringLiteral("is empty") },
        { "empty BMP", QStringLiteral("a.bmp"), {}, QStringLiteral("is empty") },
        { "JPEG of 40 bytes", QStringLiteral("a.front.jpg"), jpeg.left(40), cutShort },
        { "TIFF of 40 bytes", QStringLiteral("a.front.tif"), tiff.left(40), cutShort },
        { "BMP of 40 bytes", QStringLiteral("a.bmp"), bmp.left(40), cutShort },
        { "JPEG cut in half", QStringLiteral("a.front.jpg"), jpeg.left(jpeg.size() / 2), cutShort },
        { "JPEG without its end marker", QStringLiteral("a.front.jpg"), jpeg.chopped(2), cutShort },
        { "bi-level TIFF cut in half", QStringLiteral("a.rear.tif"), tiff.left(tiff.size() / 2),
            cutShort },
        { "bi-level TIFF less its last byte", QStringLiteral("a.rear.tif"), tiff.chopped(1),
            cutShort },
        { "colour TIFF cut in half", QStringLiteral("a.rear.tif"),
            colourTiff.left(colourTiff.size() / 2), cutShort },
        { "BMP less its last row", QStringLiteral("a.bmp"), bmp.chopped(1600), cutShort },
        { "TIFF named a JPEG", QStringLiteral("a.front.jpg"), tiff,
            QStringLiteral("is not a JPEG image") },
        { "JPEG named a TIFF", QStringLiteral("a.front.tif"), jpeg,
            QStringLiteral("is not a TIFF image") },
        { "JPEG named a BMP", QStringLiteral("a.bmp"), jpeg, QStringLiteral("is not a BMP image") },
        { "text named a JPEG", QStringLiteral("a.front.jpg"), QByteArray(".front.jpg"),
            QStringLiteral("is not a JPEG image") },
        { "image of a type not known", QStringLiteral("a.png"), picture("PNG"),
            QStringLiteral("is of no image type the kiosk knows") },
        { "BMP whose size no file could hold", QStringLiteral("a.bmp"), hugeBmp(bmp), cutShort },
    };
}

} // namespace

TEST(ImageFileCheckTest, WholeAndBrokenFilesAreToldApart)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        // Guards the table itself: if Qt could not write one of the formats, picture() would
        // return no bytes and the case would test an empty file instead of the one it names.
        ASSERT_FALSE(c.bytes.isEmpty() && c.fault != QStringLiteral("is empty"));
        const QString path = folder.filePath(c.fileName);
        QFile file(path);
        // Many cases share a file name in the same folder, so the content of the one before must
        // be cut away.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        // Closing writes out the buffered bytes; without it the checker could see a file that is
        // too short.
        file.close();
        QString fault;
        EXPECT_EQ(ImageFileCheck::isWholeFile(path, &fault), c.fault.isEmpty())
            << fault.toStdString();
        // For a whole file the expected text is empty and proves nothing here, so this line
        // matters for the broken ones.
        EXPECT_TRUE(fault.startsWith(c.fault)) << fault.toStdString();
    }
}

TEST(ImageFileCheckTest, AFileThatIsNotThereIsMissing)
{
    QTemporaryDir folder;
    QString fault;
    EXPECT_FALSE(ImageFileCheck::isWholeFile(
        folder.filePath(QStringLiteral("SIM000001.front.jpg")), &fault));
    // A file that is not there has its own message, apart from "is empty" for one without bytes.
    EXPECT_EQ(fault, QStringLiteral("is missing"));
}

// Structures that point outside themselves or never end are refused without
// reading past the file.
TEST(ImageFileCheckTest, DirectoriesAndSegmentsThatLeadNowhereAreRefused)
{
    // These helpers build TIFF fields by hand with the low byte first, as the "II" header below
    // announces. An entry takes 12 bytes: tag, type, count and value.
    const auto le16 = [](quint16 v) {
        QByteArray bytes;
        bytes.append(char(v & 0xFF)).append(char(v >> 8));
        return bytes;
    };
    const auto le32 = [&](quint32 v) { return le16(quint16(v & 0xFFFF)) + le16(quint16(v >> 16)); };
    const auto entry = [&](quint16 tag, quint16 type, quint32 count, quint32 value) {
        return le16(tag) + le16(type) + le32(count) + le32(value);
    };
    // One directory at byte 8 whose next directory is itself.
    QByteArray loop = QByteArray("II") + le16(42) + le32(8) + le16(4) + entry(256, 4, 1, 1)
        + entry(257, 4, 1, 1) + entry(273, 4, 1, 0) + entry(279, 4, 1, 1) + le32(8);
    QString fault;
    // The tags are width, height, strip offset and strip length. The strip is one byte at offset 0
    // and so lies within the data, which leaves the endless chain of directories as the fault to
    // be found.
    EXPECT_FALSE(ImageFileCheck::isWhole(loop, ImageFileCheck::Type::Tiff, &fault));
    EXPECT_EQ(fault, QStringLiteral("has directories that never end"));

    // A strip said to be 4 GB long.
    QByteArray huge = loop;
    // The offset is 8 for the header, 2 for the entry count, 3 entries of 12 bytes, and 8 more to
    // reach the value of the fourth: 54, the strip length. The directory still points to itself,
    // but the strip is reported, so it is checked before the chain is followed.
    huge.replace(8 + 2 + 3 * 12 + 8, 4, le32(0xFFFFFFFF));
    EXPECT_FALSE(ImageFileCheck::isWhole(huge, ImageFileCheck::Type::Tiff, &fault));
    EXPECT_TRUE(fault.startsWith(QStringLiteral("is cut short"))) << fault.toStdString();

    // A JPEG whose first segment claims more bytes than there are.
    const QByteArray segment = QByteArray::fromHex("FFD8FFE0FFFF4A464946");
    // The segment gives its length as FFFF, or 65535 bytes, while only four bytes follow that
    // field. Skipping ahead by the claimed length would run far past the end of the data.
    EXPECT_FALSE(ImageFileCheck::isWhole(segment, ImageFileCheck::Type::Jpeg, &fault));
    EXPECT_EQ(fault, QStringLiteral("is cut short (no end-of-image marker)"));

    // A JPEG that ends before any picture.
    EXPECT_FALSE(ImageFileCheck::isWhole(
        QByteArray::fromHex("FFD8FFD9"), ImageFileCheck::Type::Jpeg, &fault));
    // Start and end markers are both present, so the file is not called cut short; the fault is
    // that no image data lies between them.
    EXPECT_EQ(fault, QStringLiteral("ends before its image data"));
}
