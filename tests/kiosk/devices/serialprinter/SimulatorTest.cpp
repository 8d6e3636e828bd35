/*
 * Runs the serial printer driver from its queue down to the bytes on a pseudo-terminal, with a
 * simulator answering at the other end. The start helper prepares the site, opens the simulator
 * from a JSON scenario, maps a COM port to its terminal and builds the driver; the test then calls
 * init itself. Both sides work only while the event loop runs, so results are awaited with
 * waitUntil and a time limit. Receipts are checked in the text and picture files the simulator
 * writes, and printer states through the driver's signals and host state.
 */
#include "tests/kiosk/devices/serialprinter/PrinterFixture.h"
#include "kiosk/devices/printing/SerialPrinterEngine.h"
#include "kiosk/devices/serialprinter/frmUserPrinter.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "platform/ComPorts.h"
#include "platform/RegistrySettings.h"
#include "platform/WaitUntil.h"
#include "tests/support/DepositReceiptOf.h"
#include "sim/printer/PrinterSimulator.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The driver with the real serial engine against the simulator on a real
// pseudo-terminal, all on this thread's event loop.
class SimulatorTest : public ::testing::Test
{
protected:
    void start(const QByteArray &scenarioJson)
    {
        preparePrinterSite(dir, deposit);

        QString error;
        simulator = std::make_unique<PrinterSimulator>(PrinterScenario::fromJson(scenarioJson, &error),
                                                       dir.filePath(QStringLiteral("receipts")));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_TRUE(simulator->open()) << simulator->errorString().toStdString();
        // COM3 is the driver's port when no other is stored, so init opens the simulator's
        // terminal without a port setting. The mapping has to be in place before init.
        ComPorts::setDevice(3, simulator->slavePath());
        printer = std::make_unique<frmUserPrinter>(std::make_unique<SerialPrinterEngine>(300));
        printer->setPrintRelease(&release);
        // What the main window does when a receipt has been delivered.
        QObject::connect(printer.get(), &frmUserPrinter::ReceiptDelivered, printer.get(), [this] {
            release.setBlnStartPrint(false);
            printer->FlushQ();
        });
    }
    void TearDown() override
    {
        // The scenario test calls TearDown itself after each row and the framework calls it once
        // more, so the printer may already be gone here. The driver is closed and destroyed before
        // the simulator, which keeps the other end of its terminal there until the end.
        if (printer)
            printer->DeviceClose();
        printer.reset();
        simulator.reset();
        // Settings and status flags are global, so they are put back to their defaults for the
        // next test.
        gSettings = ProgramSettings {};
        KioskStatus::instance().flags = ProgramFlags {};
    }

    QTemporaryDir dir;
    Deposit deposit;
    // These two refer into deposit, which is why deposit is declared before them.
    TransHeadRecord &tr = deposit.tr;
    TransResultRecord &TransResult = deposit.TransResult;
    // The driver holds a pointer to this, so it is declared before the driver and outlives it.
    PrintRelease release;
    std::unique_ptr<PrinterSimulator> simulator;
    std::unique_ptr<frmUserPrinter> printer;
};

TEST_F(SimulatorTest, WholeReceiptIsPrintedRenderedAndDelivered)
{
    start(R"({"quietMs": 200})");
    QImage cheque(800, 300, QImage::Format_RGB32);
    cheque.fill(Qt::white);
    for (int x = 100; x < 700; ++x)
        cheque.setPixel(x, 150, qRgb(0, 0, 0));
    const QString chequeFile = dir.filePath(QStringLiteral("CHQ01F.bmp"));
    ASSERT_TRUE(cheque.save(chequeFile, "BMP"));
    // A mask of white pixels keeps the copy a readable picture.
    QFile mask(gSettings.ImgPath + QStringLiteral("blurcom.bmp"));
    ASSERT_TRUE(mask.open(QIODevice::WriteOnly));
    mask.write(QByteArray(300, char(0xFF)));
    mask.close();

    tr.strtm = QStringLiteral("2026-03-05 14:03:09");
    tr.intttlchq = 1;
    // The amount is in hundredths: 50000 is printed as THB500.00.
    tr.curttlamt = 50000;
    tr.strrefno = QStringLiteral("INV-42");
    TransResult.strStatus = QStringLiteral("Accepted");

    ASSERT_TRUE(printer->init(false));
    QSignalSpy delivered(printer.get(), &frmUserPrinter::ReceiptDelivered);
    QSignalSpy failure(printer.get(), &frmUserPrinter::Failure);
    printer->PrintHead(DepositReceiptOf(deposit, { QStringLiteral("123-456789-012"), QStringLiteral("SOMCHAI JAIDEE"),
                                                   QString(), QStringLiteral("07"), {} }),
                       false);
    printer->PrintBMP(chequeFile);
    printer->Cut(0);
    // Set only after the head, the cheque picture and the cut have been handed over, so that the
    // receipt goes out as a whole.
    release.setBlnStartPrint(true);

    // A failure also ends the wait, so a broken run is reported by the next check instead of after
    // the full 15 seconds.
    ASSERT_TRUE(waitUntil([&] { return delivered.count() == 1 || failure.count() > 0; }, 15000));
    EXPECT_EQ(failure.count(), 0);
    // Delivery is the driver's view; the simulator may write its files a little later, so they are
    // awaited separately.
    ASSERT_TRUE(waitUntil([&] { return simulator->receiptsWritten() == 1; }, 5000));

    const QString base = dir.filePath(QStringLiteral("receipts/receipt-0001"));
    QFile text(base + QStringLiteral(".txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(text.readAll());
    EXPECT_TRUE(content.contains(QStringLiteral("          123-456789-012\n")));
    EXPECT_TRUE(content.contains(QStringLiteral("  05Mar2026 14:03:09          07\n")));
    EXPECT_TRUE(content.contains(QStringLiteral("   1                THB500.00\n")));
    EXPECT_TRUE(content.contains(QStringLiteral("            Accepted\n")));
    EXPECT_TRUE(content.contains(QStringLiteral("Page 1 of 1\n")));
    // The 800 by 300 cheque is scaled to the 576 dot width: 576 / 800 = 0.72, and 300 * 0.72 =
    // 216.
    EXPECT_TRUE(content.contains(QStringLiteral("[image 576x216]")));
    EXPECT_TRUE(content.trimmed().endsWith(QStringLiteral("cut --------------------")));
    const QImage picture(base + QStringLiteral(".png"));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.width(), 576);
    // The cheque alone takes 216 rows, so a taller picture shows that the text was drawn too.
    EXPECT_GT(picture.height(), 216);
}

TEST_F(SimulatorTest, ScenarioStatusesReachTheDriver)
{
    const struct { const char *scenario; const char *event; int printerState; } table[] = {
        { R"({"paper": "near-end"})", "NearPaperEnd", 2 },
        { R"({"paper": "out"})", "PaperEnd", 1 },
        { R"({"coverOpen": true})", "Failure", 3 },
        { R"({"responding": false})", "Failure", 3 },
    };
    for (const auto &row : table) {
        start(row.scenario);
        // Even a printer that does not answer lets init succeed; its state arrives later as a
        // signal from the event loop, which is why the spies can be attached after init.
        ASSERT_TRUE(printer->init(false)) << row.scenario;
        QSignalSpy nearEnd(printer.get(), &frmUserPrinter::NearPaperEnd);
        QSignalSpy paperEnd(printer.get(), &frmUserPrinter::PaperEnd);
        QSignalSpy failure(printer.get(), &frmUserPrinter::Failure);
        QSignalSpy *spy = QByteArray(row.event) == "NearPaperEnd" ? &nearEnd
            : QByteArray(row.event) == "PaperEnd"                 ? &paperEnd
                                                                  : &failure;
        EXPECT_TRUE(waitUntil([&] { return spy->count() > 0; }, 5000)) << row.scenario;
        EXPECT_EQ(printer->hostState(), row.printerState) << row.scenario;
        // The next row needs a new simulator and driver, as the scenario is fixed when they are
        // built.
        TearDown();
    }
}

TEST_F(SimulatorTest, PresentedTicketIsReportedTaken)
{
    start(R"({"ticketTakenAfterPolls": 3, "quietMs": 200})");
    // Stored before init, because init reads the settings.
    RegistrySettings::SaveSetting(frmUserPrinter::AppName, frmUserPrinter::StartUpSection, QStringLiteral("Eject"),
                                  QStringLiteral("0"));
    ASSERT_TRUE(printer->init(false));
    QSignalSpy taken(printer.get(), &frmUserPrinter::TicketTaken);
    ASSERT_TRUE(waitUntil([&] { return taken.count() == 1; }, 5000)); // the empty presenter at start
    ASSERT_TRUE(printer->PrintLine(QStringLiteral("Hello"), true));
    // The empty presenter has already been reported once, so the printed ticket is the second
    // report. Waiting for the first one before printing keeps the two apart.
    EXPECT_TRUE(waitUntil([&] { return taken.count() == 2; }, 10000));
    EXPECT_FALSE(simulator->ticketInPresenter());
}

} // namespace
