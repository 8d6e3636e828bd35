/*
 * Checks that MaskedImageCopy::make overwrites a band of the copy with the mask, leaves a picture
 * that ends before the band unchanged, and throws ZarnError when either input is missing.
 */
#include "kiosk/devices/printing/MaskedImageCopy.h"
#include "kiosk/foundation/ErrorEntry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(MaskedImageCopyTest, TheBandFrom4300IsReplacedByTheMask)
{
    QTemporaryDir dir;
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return file.fileName();
    };
    QByteArray picture(10000, '\0');
    // The period of 251 does not divide the mask's 1000 bytes, so a shifted tail would show: byte
    // 4300 holds 33, byte 5300 holds 29.
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = char(i % 251);
    const QByteArray mask(1000, 'M');
    const QString maskFile = write(QStringLiteral("mask.bmp"), mask);
    QDir(dir.path()).mkdir(QStringLiteral("out"));
    const QString out = dir.filePath(QStringLiteral("out"));

    QFile copy(MaskedImageCopy::make(write(QStringLiteral("big.bmp"), picture), maskFile, out));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    const QByteArray bytes = copy.readAll();
    ASSERT_EQ(bytes.size(), 10000);
    EXPECT_EQ(bytes.left(4300), picture.left(4300));
    EXPECT_EQ(bytes.mid(4300, 1000), mask);
    // The mask replaces bytes and inserts none: 4300 + 1000 + 4700 = 10000.
    EXPECT_EQ(bytes.mid(5300), picture.mid(5300));

    // With exactly 4300 bytes the last offset is 4299, just short of the band.
    QFile same(MaskedImageCopy::make(write(QStringLiteral("small.bmp"), picture.left(4300)), maskFile, out));
    ASSERT_TRUE(same.open(QIODevice::ReadOnly));
    EXPECT_EQ(same.readAll(), picture.left(4300));

    EXPECT_THROW(MaskedImageCopy::make(dir.filePath(QStringLiteral("none.bmp")), maskFile, out), ZarnError);
    // big.bmp was written above, so only the mask is missing here.
    EXPECT_THROW(MaskedImageCopy::make(dir.filePath(QStringLiteral("big.bmp")), dir.filePath(QStringLiteral("no-mask")), out),
                 ZarnError);
}

} // namespace
