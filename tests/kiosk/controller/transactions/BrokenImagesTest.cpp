// A cheque whose image file the scanner left broken, in a deposit on the
// kiosk's own scanner object: the cheque is not accepted on that file, and
// the deposit ends as when a cheque's images do not arrive.

#include "tests/kiosk/controller/transactions/ChequeStageFixture.h"

#include "kiosk/devices/scanner/ScannerLink.h"
#include "platform/WaitUntil.h"

#include <QBuffer>
#include <QImage>

namespace {

constexpr int ImageWaitMs = 100;

QByteArray chequePicture(const char *format)
{
    QImage image(400, 180, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (qstrcmp(format, "TIFF") == 0)
        image = image.convertToFormat(QImage::Format_Mono);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

void writeScannerFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

class BrokenImagesTest : public ChequeStageFixture
{
protected:
    void SetUp() override
    {
        ChequeStageFixture::SetUp();
        main->deposit().tr.inttransno = 42;
        main->deposit().SorterGroup = QStringLiteral("12");
        for (int id : { 1, 2 }) {
            ChequeDoc &doc = main->deposit().ChequeDocs[id];
            doc.CodeLine = QStringLiteral("o00010%1o024d001t1234567890o01").arg(id);
            doc.ChqNo = QStringLiteral("00010%1").arg(id);
            doc.ChqBank = QStringLiteral("024");
            doc.ChqBranch = QStringLiteral("001");
            doc.ChqAcc = QStringLiteral("1234567890");
            doc.ChqType = QStringLiteral("01");
            doc.DocId = id;
            main->deposit().ChequeSeqNos.at(size_t(id)) = 100130 + id;
        }
        imageFolder = gSettings.ChqImgPath + DayFolder + QLatin1Char('/');
        GetBinStatus();
        main->session().SortBin = qint16(pocketState().CurrentBin);
        main->bindScanner();
        main->SendTimeout(CustomerState(28));
    }

    void scannerSends(const QString &verb, const QStringList &args)
    {
        frmScanner::instance().DAVImg().feed(ScannerLink::encodeLine(verb, args));
    }

    // The scanner stores a document's four images, their code line read and
    // the image wait started, and reports them stored.
    void chequeImaged(int id, const QString &root, const QByteArray &frontJpeg)
    {
        writeScannerFile(imageFolder + root + QStringLiteral(".front.jpg"), frontJpeg);
        writeScannerFile(imageFolder + root + QStringLiteral(".rear.jpg"), chequePicture("JPG"));
        writeScannerFile(imageFolder + root + QStringLiteral(".front.tif"), chequePicture("TIFF"));
        writeScannerFile(imageFolder + root + QStringLiteral(".rear.tif"), chequePicture("TIFF"));
        // The image wait, shortened from its 8 s.
        main->StartImageTimer(ImageWaitMs);
        scannerSends(QStringLiteral("STORED"), { QStringLiteral("0"), QString::number(id), root });
    }

    void documentDone(int id)
    {
        scannerSends(QStringLiteral("MSG"), { QStringLiteral("!E99,%1,").arg(id) });
    }

    QString frontOfCheque(int seqNo) const
    {
        return GetRst(*gSettings.DBConn,
            QStringLiteral("SELECT FRONT FROM TRANS_DET WHERE SEQ_NO = ?"), { seqNo })
            .field(0)
            .toString();
    }

    QString imageFolder;
};

TEST_F(BrokenImagesTest, AChequeWithAnImageCutShortEndsTheDepositAsAnImageThatDidNotArrive)
{
    ASSERT_FALSE(frmScanner::instance().recoveryRequested());
    const QByteArray jpeg = chequePicture("JPG");
    chequeImaged(1, QStringLiteral("SIM000001"), jpeg);
    documentDone(1);
    ASSERT_EQ(frontOfCheque(100131), DayFolder + QStringLiteral("\\12081007000042F01.jpg"));

    // The second cheque's front image is 40 bytes: the image wait goes on.
    chequeImaged(2, QStringLiteral("SIM000002"), jpeg.left(40));
    EXPECT_TRUE(main->Timer2->isActive());
    EXPECT_TRUE(logged(QStringLiteral("Image file not whole: ") + imageFolder
        + QStringLiteral("SIM000002.front.jpg is cut short (no end-of-image marker)")));
    // The image wait runs out, unless an image was taken.
    waitUntil([this] { return main->IsImageNotArrive; }, 20 * ImageWaitMs);
    documentDone(2);
    // The end of the batch.
    scannerSends(QStringLiteral("MSG"), { QStringLiteral("#00000008") });

    EXPECT_TRUE(main->IsImageNotArrive);
    EXPECT_TRUE(logged(QStringLiteral("No image ready arrived..")));
    EXPECT_TRUE(logged(QStringLiteral("Image not arrive exception.")));
    EXPECT_TRUE(eventCodes().contains(QStringLiteral("2294")));
    EXPECT_EQ(main->machine().state, CustomerState(59));
    EXPECT_EQ(main->deposit().tr.intttlchq, 2);
    // The cheque is recorded without images and is not in the deposit's
    // image set, the batch that goes to the image host.
    EXPECT_EQ(frontOfCheque(100132), QString());
    ASSERT_EQ(main->deposit().images.size(), 1);
    EXPECT_EQ(main->deposit().images.at(0).seqNo, 100131);
    for (const QString &folder : { imageFolder, main->deposit().BussDateFolder })
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("12081007000042F02.jpg")))
            << folder.toStdString();
}

} // namespace
