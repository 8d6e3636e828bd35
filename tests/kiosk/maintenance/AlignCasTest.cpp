/*
 * Drives the CAS alignment window against two kinds of receipt printer and checks the status text,
 * the journal lines and the printer's state. In the serial tests a click runs from the window
 * through frmUserPrinter and SerialPrinterEngine to the simulator, and the delivery signal comes
 * back to clear a shared print release, which ends the wait. In the USB tests the fixture's device
 * records documents directly, with no release involved. Both fixtures put their printer into the
 * ReceiptPrinters singleton, so each takes it out again before the printer goes away.
 */
#include "MaintenanceSite.h"

#include "kiosk/devices/printing/SerialPrinterEngine.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinters.h"
#include "kiosk/devices/serialprinter/frmUserPrinter.h"
#include "kiosk/foundation/KioskStatus.h"
#include "platform/ComPorts.h"
#include "platform/WaitUntil.h"
#include "sim/printer/PrinterSimulator.h"
#include "tests/kiosk/devices/usbprinter/UsbPrinterFixture.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <memory>

namespace {

const QString AlignedText = QStringLiteral("PERFORM CAS ALIGNMENT\n\nCAS printed\nPlease check the alignment");
const QString NotAlignedText = QStringLiteral(
    "PERFORM CAS ALIGNMENT\n\nCAS printing/alignment not successful\nPlease check receipt printer or replenish CAS");

// The window on the serial printer over the printer simulator, with the main
// window's part played here: a delivered receipt clears the print release.
class AlignCasTest : public MaintenanceSite
{
protected:
    // Builds the chain from the far end: simulator, port, printer, window. Each step needs the one
    // before, since port 3 can only be mapped once the simulator has opened and has a slave path.
    // Tests call this themselves because the scenario differs from test to test.
    void start(const QByteArray &scenarioJson)
    {
        QString error;
        simulator = std::make_unique<PrinterSimulator>(PrinterScenario::fromJson(scenarioJson, &error),
                                                       site.path() + QStringLiteral("receipts"));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_TRUE(simulator->open()) << simulator->errorString().toStdString();
        ComPorts::setDevice(3, simulator->slavePath());
        serial = std::make_unique<frmUserPrinter>(std::make_unique<SerialPrinterEngine>(300));
        // The printer gets the address of the fixture's release, so the window's request and the
        // handler below work on one object, and the release has to outlive the printer.
        serial->setPrintRelease(&release);
        // Without this handler nothing in the fixture would clear the release, and even a printed
        // pattern would run into the delivery limit. With the printer as context object, the
        // connection ends when the printer is destroyed.
        QObject::connect(serial.get(), &frmUserPrinter::ReceiptDelivered, serial.get(), [this] {
            release.setBlnStartPrint(false);
            serial->FlushQ();
        });
        ReceiptPrinters::instance().useInstead(serial.get());
        window = std::make_unique<frmAlignCAS>();
        window->show();
    }
    void TearDown() override
    {
        // Taken down from the user to the used: the window first, then the singleton's pointer,
        // then the printer, and the simulator last, so the port still has its other end while
        // DeviceClose runs.
        window.reset();
        ReceiptPrinters::instance().useInstead(nullptr);
        // The printer is null when start() stopped at a failed assertion.
        if (serial)
            serial->DeviceClose();
        serial.reset();
        simulator.reset();
        ComPorts::forget(3);
        MaintenanceSite::TearDown();
    }

    PrintRelease release;
    std::unique_ptr<PrinterSimulator> simulator;
    std::unique_ptr<frmUserPrinter> serial;
    std::unique_ptr<frmAlignCAS> window;
};

TEST_F(AlignCasTest, TheDeliveredPatternIsJournalledAsSuccessful)
{
    start(R"({"quietMs": 200})");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("CAS Alignment"));
    EXPECT_EQ(window->lblMsg->text(), QStringLiteral("Perform CAS Alignment?"));
    // The journal may already hold lines from the setup, so only what is written after this size
    // is compared.
    const qsizetype before = journal().size();
    window->cmdYes->click();

    EXPECT_EQ(window->txtStatus->toPlainText(), AlignedText);
    EXPECT_EQ(journalSince(before), QByteArray("PERFORM CAS ALIGNMENT\r\nCAS PRINTING/ALIGNMENT SUCCESSFUL\r\n"));
    EXPECT_FALSE(release.blnStartPrint());
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(window->lblMsg->text(), QStringLiteral("To Test Print again?"));
    EXPECT_EQ(window->cmdYes->text(), QStringLiteral("Test again"));
    EXPECT_EQ(window->cmdNo->text(), QStringLiteral("Close"));
    // The receipt file is written on the simulator's side and may come after the click has
    // returned, so the count is awaited before the file is opened.
    ASSERT_TRUE(waitUntil([&] { return simulator->receiptsWritten() == 1; }, 5000));
    QFile receipt(site.path() + QStringLiteral("receipts/receipt-0001.txt"));
    ASSERT_TRUE(receipt.open(QIODevice::ReadOnly));
    EXPECT_TRUE(receipt.readAll().contains("Tested printing Successful."));

    // Closing closes the printer; the engine opens it again.
    window->cmdNo->click();
    EXPECT_FALSE(serial->Working());
}

TEST_F(AlignCasTest, APatternNotDeliveredInTimeIsAFailureAndTheReleaseIsTakenBack)
{
    start(R"({"quietMs": 200})");
    // Far shorter than the pattern takes to print.
    window->setDeliveryLimit(100);
    const qsizetype before = journal().size();
    window->cmdYes->click();
    EXPECT_EQ(window->txtStatus->toPlainText(), NotAlignedText);
    EXPECT_EQ(journalSince(before), QByteArray("PERFORM CAS ALIGNMENT\r\nCAS PRINTING/ALIGNMENT NOT SUCCESSFUL\r\n"));
    // No delivery cleared the release this time, so the window itself has to withdraw it on giving
    // up.
    EXPECT_FALSE(release.blnStartPrint());

    // Again: while it prints, the previous outcome and a line of its own.
    window->setDeliveryLimit(15000);
    QString whilePrinting;
    // The click returns only with the outcome, so a zero timer set beforehand can fire only while
    // the window handles events during its wait. If it blocked instead, the captured text would
    // stay empty and the comparison below would fail.
    QTimer::singleShot(0, window.get(), [&] { whilePrinting = window->txtStatus->toPlainText(); });
    window->cmdYes->click();
    EXPECT_EQ(whilePrinting, NotAlignedText + QStringLiteral("\nPrinting asterisks on CAS Alignment..."));
    EXPECT_EQ(window->txtStatus->toPlainText(), AlignedText);
    // The size was taken before the first click, so both attempts are counted.
    EXPECT_EQ(journalSince(before).count("PERFORM CAS ALIGNMENT\r\n"), 2);
}

TEST_F(AlignCasTest, APrinterOutOfPaperFailsAtOnce)
{
    start(R"({"paper": "out"})");
    const qsizetype before = journal().size();
    window->cmdYes->click();
    // Only the end is compared, which leaves open what the window shows ahead of the outcome.
    EXPECT_TRUE(window->txtStatus->toPlainText().endsWith(NotAlignedText));
    EXPECT_EQ(journalSince(before), QByteArray("PERFORM CAS ALIGNMENT\r\nCAS PRINTING/ALIGNMENT NOT SUCCESSFUL\r\n"));
    EXPECT_TRUE(window->isEnabled());
}

// The USB printer prints at once: the outcome is AlignCAS's alone.
class AlignCasUsbTest : public UsbPrinterFixture
{
protected:
    void SetUp() override
    {
        UsbPrinterFixture::SetUp();
        SP.strMachID = QStringLiteral("0001");
        ReceiptPrinters::instance().useInstead(&device);
    }
    void TearDown() override
    {
        // The QPointer turns null if the window has already deleted itself after cmdNo, and
        // deleting null does nothing. The window goes before the fixture's device, which it may
        // still use.
        delete window.data();
        ReceiptPrinters::instance().useInstead(nullptr);
        KioskStatus::instance().flags = ProgramFlags {};
        CloseJournal();
        UsbPrinterFixture::TearDown();
    }
    QByteArray journalText() const
    {
        QFile file(CurrentJournalPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Created with the fixture object, thus before SetUp names the device: the window has to look
    // up its printer later than in its constructor.
    QPointer<frmAlignCAS> window = new frmAlignCAS;
};

TEST_F(AlignCasUsbTest, AWorkingPrinterPrintsThePatternWithoutWaiting)
{
    ASSERT_TRUE(startDevice());
    window->cmdYes->click();
    ASSERT_EQ(documents.size(), 1);
    // The pattern counts as complete by its number of printed texts; their content is not compared
    // here.
    EXPECT_EQ(documents[0].texts().size(), 25);
    EXPECT_TRUE(window->txtStatus->toPlainText().endsWith(AlignedText));
    EXPECT_TRUE(journalText().endsWith("PERFORM CAS ALIGNMENT\r\nCAS PRINTING/ALIGNMENT SUCCESSFUL\r\n"));
    window->cmdNo->click();
    EXPECT_FALSE(device.Working);
}

TEST_F(AlignCasUsbTest, APrinterThatDoesNotStartIsAFailure)
{
    // The scripted status keeps the device from starting, so the click must end in a failure with
    // no document begun.
    status.script({ ScriptedUsbStatus::status(1) });
    window->cmdYes->click();
    EXPECT_TRUE(documents.isEmpty());
    EXPECT_TRUE(window->txtStatus->toPlainText().endsWith(NotAlignedText));
    EXPECT_TRUE(journalText().endsWith("PERFORM CAS ALIGNMENT\r\nCAS PRINTING/ALIGNMENT NOT SUCCESSFUL\r\n"));
}

} // namespace
