/*
 * Prints whole deposit receipts through the real serial engine and checks what the printer
 * simulator made of the bytes. SetUp writes the pictures, opens the simulator, maps COM port 3 to
 * its pseudo-terminal and only then builds the printer. printReceipt queues a head, the cheque
 * images and a cut, releases the printing and waits until the simulator has written its files. The
 * tests then compare the text rendering, and in one case the drawn picture, with the record set up
 * for the deposit.
 */
#include "tests/kiosk/devices/serialprinter/PrinterFixture.h"
#include "kiosk/devices/printing/SerialPrinterEngine.h"
#include "kiosk/devices/plainpaperprinter/frmUserPrinterOri.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "platform/ComPorts.h"
#include "platform/RegistrySettings.h"
#include "platform/WaitUntil.h"
#include "sim/printer/PrinterSimulator.h"
#include "tests/support/DepositReceiptOf.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The plain-paper printer with the real serial engine against the printer
// simulator on a pseudo-terminal: whole receipts, drawn by the simulator.
class PlainPaperSimulatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        preparePrinterSite(dir, deposit);

        // Pictures the printer can read: a framed head, a rule, a tail note.
        savePicture(frmUserPrinterOri::EnglishHeadPicture, 576, 60);
        savePicture(frmUserPrinterOri::ChineseHeadPicture, 576, 60);
        savePicture(frmUserPrinterOri::RulePicture, 576, 4);
        savePicture(frmUserPrinterOri::EnglishTailPicture, 576, 40);
        savePicture(frmUserPrinterOri::ChineseTailPicture, 576, 40);
        // A mask of white pixels keeps the masked copies readable pictures.
        QFile mask(gSettings.ImgPath + QStringLiteral("blurcom.bmp"));
        ASSERT_TRUE(mask.open(QIODevice::WriteOnly));
        mask.write(QByteArray(300, char(0xFF)));
        mask.close();

        QString error;
        simulator = std::make_unique<PrinterSimulator>(PrinterScenario::fromJson(R"({"quietMs": 500})", &error),
                                                       dir.filePath(QStringLiteral("receipts")));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_TRUE(simulator->open()) << simulator->errorString().toStdString();
        // The simulator has to be open by now, as its terminal path is what port 3 stands for when
        // the printer opens it.
        ComPorts::setDevice(3, simulator->slavePath());
        printer = std::make_unique<frmUserPrinterOri>(std::make_unique<SerialPrinterEngine>(300));
        printer->setPrintRelease(&release);
        // Ends the job once the receipt is delivered: the release is withdrawn first, then the
        // queue is flushed. The printer is also the context object, so the connection goes away
        // with it.
        QObject::connect(printer.get(), &SerialReceiptPrinter::ReceiptDelivered, printer.get(), [this] {
            release.setBlnStartPrint(false);
            printer->FlushQ();
        });

        tr.strtm = QStringLiteral("2026-03-05 14:03:09");
        tr.intttlchq = 7;
        // The amount is in hundredths: 700000 is printed as THB7,000.00.
        tr.curttlamt = 700000;
        tr.strrefno = QStringLiteral("INV-42");
        TransResult.strStatus = QStringLiteral("Accepted");
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a failed assertion in SetUp, so the printer may not
        // exist yet.
        if (printer)
            printer->DeviceClose();
        // The printer goes before the simulator, which holds the other end of its serial line.
        printer.reset();
        simulator.reset();
        // These are globals shared by the whole test program, so they are put back to defaults for
        // the tests that follow.
        gSettings = ProgramSettings {};
        KioskStatus::instance().flags = ProgramFlags {};
    }

    static void savePicture(const QString &name, int width, int height)
    {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(Qt::black);
        // The painter is a temporary and ends with this statement, so nothing is still drawing on
        // the picture when it is saved.
        QPainter(&picture).fillRect(4, 4, width - 8, height - 8, Qt::white);
        ASSERT_TRUE(picture.save(gSettings.ImgPath + name, "BMP"));
    }

    QString cheque(int n)
    {
        // At the 576-dot print width the height becomes 300 * 576 / 800 = 216, the size the
        // receipt text is searched for.
        QImage picture(800, 300, QImage::Format_RGB32);
        picture.fill(Qt::white);
        // The line's length tells the cheques apart: 60 dots for the first, 420 for the seventh.
        // Up to n = 11 it ends inside the 800 dots.
        for (int x = 100; x < 100 + 60 * n; ++x)
            picture.setPixel(x, 150, qRgb(0, 0, 0));
        const QString file = dir.filePath(QStringLiteral("CHQ%1F.bmp").arg(n));
        EXPECT_TRUE(picture.save(file, "BMP"));
        return file;
    }

    // Prints one receipt and returns the simulator's text of it.
    QString printReceipt(int language, int cheques)
    {
        EXPECT_TRUE(printer->init(false));
        QSignalSpy delivered(printer.get(), &SerialReceiptPrinter::ReceiptDelivered);
        QSignalSpy failure(printer.get(), &SerialReceiptPrinter::Failure);
        printer->PrintHead(DepositReceiptOf(deposit, { QStringLiteral("123-456789-012"), QStringLiteral("SOMCHAI JAIDEE"),
                                                       QString(), QStringLiteral("07"), {} },
                                            language),
                           false);
        for (int n = 1; n <= cheques; ++n)
            printer->PrintBMP(cheque(n));
        printer->Cut(0);
        // Given only after the cut is queued, so the receipt is complete before this release.
        release.setBlnStartPrint(true);

        // A failure ends the wait too, so a broken print is reported at once instead of after 20
        // seconds.
        EXPECT_TRUE(waitUntil([&] { return delivered.count() == 1 || failure.count() > 0; }, 20000));
        EXPECT_EQ(failure.count(), 0);
        // Delivery is the printer's view only; the simulator writes its files on its own time. The
        // count and the file name 0001 both fit just one receipt for each simulator, so a test can
        // call this method once.
        EXPECT_TRUE(waitUntil([&] { return simulator->receiptsWritten() == 1; }, 5000));
        QFile text(dir.filePath(QStringLiteral("receipts/receipt-0001.txt")));
        EXPECT_TRUE(text.open(QIODevice::ReadOnly));
        return QString::fromUtf8(text.readAll());
    }

    QTemporaryDir dir;
    Deposit deposit;
    // References into deposit, which must therefore be declared before them.
    TransHeadRecord &tr = deposit.tr;
    TransResultRecord &TransResult = deposit.TransResult;
    // The printer keeps a pointer to this object, so it is declared first and destroyed after the
    // printer.
    PrintRelease release;
    std::unique_ptr<PrinterSimulator> simulator;
    std::unique_ptr<frmUserPrinterOri> printer;
};

TEST_F(PlainPaperSimulatorTest, TwoPageReceiptIsPrintedAndDrawn)
{
    const QString content = printReceipt(1, 7);

    // Values start after 18 columns whatever the label: "Date:" has 5 characters and 13 blanks,
    // "Cheque accepted:" 16 and 2. The name has no label and is indented by the same 18.
    EXPECT_TRUE(content.contains(QStringLiteral("Date:             05Mar2026\n")));
    EXPECT_TRUE(content.contains(QStringLiteral("                  SOMCHAI JAIDEE\n")));
    EXPECT_TRUE(content.contains(QStringLiteral("Bank ref no:      07\n")));
    EXPECT_TRUE(content.contains(QStringLiteral("Cheque accepted:  7\n")));
    EXPECT_TRUE(content.contains(QStringLiteral("Total Amount:     THB7,000.00\n")));
    EXPECT_TRUE(content.contains(QStringLiteral("Deposit Status:   Accepted\n")));
    EXPECT_TRUE(content.contains(QStringLiteral("Page 1 of 2\n")));
    EXPECT_TRUE(content.contains(QStringLiteral("Page 2 of 2\n")));
    // Two heads of picture and rule, seven cheques and the tail note.
    EXPECT_EQ(content.count(QStringLiteral("[image 576x60]")), 2);
    EXPECT_EQ(content.count(QStringLiteral("[image 576x4]")), 2);
    EXPECT_EQ(content.count(QStringLiteral("[image 576x216]")), 7);
    EXPECT_EQ(content.count(QStringLiteral("[image 576x40]")), 1);
    // One cut for each page; the next check shows that nothing is printed after the last one.
    EXPECT_EQ(content.count(QStringLiteral("cut ----")), 2);
    EXPECT_TRUE(content.trimmed().endsWith(QStringLiteral("cut --------------------")));

    const QImage picture(dir.filePath(QStringLiteral("receipts/receipt-0001.png")));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), 576);
    // The seven cheques and two picture heads alone take 1632 rows, and the text lines come on top
    // of that.
    EXPECT_GT(picture.height(), 7 * 216 + 2 * 60);
}

TEST_F(PlainPaperSimulatorTest, ChineseLabelsShowTheirGlyphCodesAndPlainBlanks)
{
    const QString content = printReceipt(2, 0);

    // Key 1: glyphs BC BD, the switch off, the colon and its ten blanks.
    EXPECT_TRUE(content.contains(QStringLiteral("[BC][BD]:          05Mar2026\n")));
    // Values start after 15 columns here, with each glyph counting as two: key 1 takes 2 * 2 + 1 +
    // 10, and key 8 takes 4 * 2 + 1 + 6.
    EXPECT_TRUE(content.contains(QStringLiteral("               SOMCHAI JAIDEE\n")));
    // Key 8 leaves the user-defined characters on for the status glyphs.
    EXPECT_TRUE(content.contains(QStringLiteral("[D0][D1][D2][D3]:      [D5][D6]\n")));
    EXPECT_TRUE(content.contains(QStringLiteral("1/1 [D4]\n")));
}

} // namespace
