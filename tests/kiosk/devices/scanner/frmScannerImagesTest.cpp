// The scanner's report that a document's images are stored: the kiosk takes
// them only when every file is a whole image.

#include "sim/scanner/ScannerImageWriter.h"
#include "tests/kiosk/devices/scanner/ScannerTestFixture.h"
#include "tests/support/LogRecorder.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <string>

namespace {

// The files on disk and the STORED report share this root, and the expected texts such as
// "SIM000004 taken" spell it out, so they must change with it.
const QString Root = QStringLiteral("SIM000004");

class frmScannerImagesTest : public ScannerTestFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since the next lines already use scanner and the image
        // path in gSettings.
        ScannerTestFixture::SetUp();
        scanner->ImagesPath = QStringLiteral("14DEC18");
        // Nothing is put between ChqImgPath and ImagesPath, so ChqImgPath has to end in a
        // separator itself.
        folder = gSettings.ChqImgPath + scanner->ImagesPath + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(folder));
    }

    // The four files as the scanner simulator writes them.
    void storeWholeImages(const QString &inFolder)
    {
        // The JPEG and the TIFF of one side get the same picture. Only the path differs between
        // the two calls, so the file suffix is what can select the format.
        const QImage front
            = ScannerImageWriter::front(QStringLiteral("o000103o024d001t1234567890o01"), 4);
        const QImage rear = ScannerImageWriter::rear(4);
        ASSERT_TRUE(
            ScannerImageWriter::write(front, inFolder + Root + QStringLiteral(".front.jpg")));
        ASSERT_TRUE(ScannerImageWriter::write(rear, inFolder + Root + QStringLiteral(".rear.jpg")));
        ASSERT_TRUE(
            ScannerImageWriter::write(front, inFolder + Root + QStringLiteral(".front.tif")));
        ASSERT_TRUE(ScannerImageWriter::write(rear, inFolder + Root + QStringLiteral(".rear.tif")));
    }

    QByteArray bytesOf(const QString &side) const
    {
        // A file that cannot be opened gives the same empty array as an empty file.
        QFile file(folder + Root + side);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The scanner reports document 4 stored under the root name; the report
    // the kiosk's holders get: the root name, then "taken" or "refused".
    std::string stored()
    {
        events.clear();
        scanner->DAVImg().feed(ScannerLink::encodeLine(
            QStringLiteral("STORED"), { QStringLiteral("0"), QStringLiteral("4"), Root }));
        const auto it = events.spies.find(QStringLiteral("OnBoardImageReady"));
        // No event and several events both end as "no report", so an expected "taken" or "refused"
        // also proves that exactly one report was raised.
        if (it == events.spies.end() || it->second->size() != 1)
            return "no report";
        const QVariantList report = it->second->at(0);
        return (report.at(0).toString()
            + (report.at(1).toBool() ? QStringLiteral(" taken") : QStringLiteral(" refused")))
            .toStdString();
    }

    QString folder;
};

TEST_F(frmScannerImagesTest, OnlyWholeImageFilesAreTaken)
{
    struct Case
    {
        const char *name;
        const char *side; // the file made broken, or nullptr
        // An empty function means that the file is overwritten with the bytes of the front JPEG
        // instead, which is how the TIFF holding a JPEG is made.
        std::function<QByteArray(const QByteArray &)> broken;
        const char *logged; // the end of the log line, or nullptr
    };
    // The shortened files keep their first bytes, so a check of the file's start alone would not
    // refuse them.
    const Case cases[] = {
        { "all four whole", nullptr, {}, nullptr },
        { "front JPEG empty", ".front.jpg", [](const QByteArray &) { return QByteArray(); },
            ".front.jpg is empty" },
        { "front JPEG of 40 bytes", ".front.jpg", [](const QByteArray &b) { return b.left(40); },
            ".front.jpg is cut short (no end-of-image marker)" },
        { "rear TIFF cut short", ".rear.tif",
            [](const QByteArray &b) { return b.left(b.size() - 100); }, ".rear.tif is cut short" },
        { "front TIFF holding a JPEG", ".front.tif", {}, ".front.tif is not a TIFF image" },
        { "rear JPEG of 40 bytes", ".rear.jpg", [](const QByteArray &b) { return b.left(40); },
            ".rear.jpg is cut short" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Writing the four files again undoes the damage of the previous case, so one file at most
        // is broken and one log line is due.
        storeWholeImages(folder);
        if (c.side) {
            // The bytes are read before the file is opened for writing, because Truncate empties
            // it at once.
            const QByteArray bytes = c.broken ? c.broken(bytesOf(QLatin1String(c.side)))
                                              : bytesOf(QStringLiteral(".front.jpg"));
            // Declared inside the block so that its destructor flushes and closes the file before
            // stored() makes the kiosk look at it.
            QFile file(folder + Root + QLatin1String(c.side));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes);
        }
        LogRecorder log;
        EXPECT_EQ(stored(), c.side ? "SIM000004 refused" : "SIM000004 taken");
        if (c.logged) {
            ASSERT_EQ(log.lines.size(), 1);
            // The text is searched for, not compared whole, so ".rear.jpg is cut short" would also
            // match a line that goes on with the reason.
            EXPECT_TRUE(log.lines.at(0).contains(
                QStringLiteral("Image file not whole: ") + folder + Root + QLatin1String(c.logged)))
                << log.lines.at(0).toStdString();
        } else {
            EXPECT_TRUE(log.lines.isEmpty());
        }
    }
}

TEST_F(frmScannerImagesTest, ImagesTheScannerNeverWroteAreNotTaken)
{
    LogRecorder log;
    EXPECT_EQ(stored(), "SIM000004 refused");
    // Four lines for four absent files show that the check does not stop at the first one missing.
    EXPECT_EQ(log.count(QStringLiteral(" is missing")), 4);
}

// The diagnostics' test document is stored in the temporary picture folder.
TEST_F(frmScannerImagesTest, TheTestDocumentsImagesAreLookedForInTheirOwnFolder)
{
    // The folder made in SetUp stays empty here, so "taken" can only come from the files in the
    // temporary picture folder.
    scanner->WhichSource = 2;
    ASSERT_TRUE(QDir().mkpath(gSettings.TempPicPath));
    storeWholeImages(gSettings.TempPicPath + QLatin1Char('/'));
    EXPECT_EQ(stored(), "SIM000004 taken");
}

} // namespace
