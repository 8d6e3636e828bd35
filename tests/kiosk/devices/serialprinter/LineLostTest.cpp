/*
 * Cuts the serial line while a receipt is printing, between the final cut and the entry that ends
 * the receipt, and expects one failure and no delivery. Each table row pairs a printer form with
 * the moment the loss is noticed, in a write or in a read. The receipt is queued through
 * PrintHead, PrintBMP and Cut, and the release flag then lets the timer ticks send it. Signals,
 * log lines and printer state are compared afterwards, and the line is brought back to show that
 * the same printer object can be opened again.
 */
#include "tests/kiosk/devices/serialprinter/PrinterFixture.h"
#include "kiosk/devices/printing/PrinterEngine.h"
#include "kiosk/devices/printing/SerialPrinterEngine.h"
#include "kiosk/devices/serialprinter/frmUserPrinter.h"
#include "kiosk/devices/plainpaperprinter/frmUserPrinterOri.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/frmLogger.h"
#include "platform/ComPorts.h"
#include "platform/RegistrySettings.h"
#include "platform/WaitUntil.h"
#include "sim/printer/PrinterSimulator.h"
#include "tests/support/DepositReceiptOf.h"

#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Both serial printer forms with the real serial engine against the printer
// simulator on a pseudo-terminal, whose line is taken away while a receipt is
// being printed.
class LineLostTest : public ::testing::Test
{
protected:
    using MakePrinter = std::function<std::unique_ptr<SerialReceiptPrinter>()>;

    // Builds one row's set-up in order of need: folders and deposit, simulator, port mapping,
    // printer. The log is cleared and connected last, so the exact line counts in the test cover
    // this row alone.
    void start(const MakePrinter &make)
    {
        preparePrinterSite(dir, deposit);
        deposit.tr.strtm = QStringLiteral("2026-03-05 14:03:09");
        deposit.tr.intttlchq = 1;
        // The amount is held in hundredths, so 50000 is THB500.00.
        deposit.tr.curttlamt = 50000;
        // The plain-paper form's pictures, and a white mask for the cheque.
        for (const QString &name : { frmUserPrinterOri::EnglishHeadPicture, frmUserPrinterOri::RulePicture,
                                     frmUserPrinterOri::EnglishTailPicture, QStringLiteral("blurcom.bmp") })
            ASSERT_TRUE(whitePicture(576, 8).save(gSettings.ImgPath + name, "BMP"));
        ASSERT_TRUE(whitePicture(800, 300).save(dir.filePath(QStringLiteral("CHQ01F.bmp")), "BMP"));

        QString error;
        simulator = std::make_unique<PrinterSimulator>(PrinterScenario::fromJson(R"({"quietMs": 200})", &error),
                                                       dir.filePath(QStringLiteral("receipts")));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_TRUE(simulator->open()) << simulator->errorString().toStdString();
        // Port 3 has to lead to the simulator before init opens it.
        ComPorts::setDevice(3, simulator->slavePath());
        printer = make();
        printer->setPrintRelease(&release);
        logLines.clear();
        logConnection = QObject::connect(&frmLogger::instance(), &frmLogger::NotifyEvent,
                                         [this](const QString &line) { logLines << line; });
    }
    // Runs at the end of each row and once more from the test framework after the body, so it has
    // to bear a second run: the printer is checked for null, and resetting an empty pointer or
    // disconnecting a dead connection does nothing. The printer closes its port and is destroyed
    // while the simulator still holds the other end.
    void TearDown() override
    {
        QObject::disconnect(logConnection);
        if (printer)
            printer->DeviceClose();
        printer.reset();
        simulator.reset();
        gSettings = ProgramSettings {};
        KioskStatus::instance().flags = ProgramFlags {};
    }

    static QImage whitePicture(int width, int height)
    {
        QImage picture(width, height, QImage::Format_RGB32);
        // A new QImage has undefined pixels; the fill is what makes it white.
        picture.fill(Qt::white);
        return picture;
    }

    qsizetype logCount(const QString &text) const { return logLines.filter(text).size(); }

    QTemporaryDir dir;
    Deposit deposit;
    // The printer is given this object's address, so it is declared earlier and thus destroyed
    // later than the printer.
    PrintRelease release;
    std::unique_ptr<PrinterSimulator> simulator;
    std::unique_ptr<SerialReceiptPrinter> printer;
    QStringList logLines;
    QMetaObject::Connection logConnection;
};

TEST_F(LineLostTest, ALineGoneBeforeTheLastCutIsAFailureNotADelivery)
{
    const struct
    {
        const char *form;
        MakePrinter make;
        // The tick writes before the event loop has read the hang-up, so the
        // write is what meets it.
        bool writeMeetsTheHangUp;
    } table[] = {
        { "receipt paper", [] { return std::make_unique<frmUserPrinter>(std::make_unique<SerialPrinterEngine>(300)); },
          false },
        { "receipt paper", [] { return std::make_unique<frmUserPrinter>(std::make_unique<SerialPrinterEngine>(300)); },
          true },
        { "plain paper",
          [] { return std::make_unique<frmUserPrinterOri>(std::make_unique<SerialPrinterEngine>(300)); }, false },
        { "plain paper",
          [] { return std::make_unique<frmUserPrinterOri>(std::make_unique<SerialPrinterEngine>(300)); }, true },
    };
    for (const auto &row : table) {
        const std::string where = std::string(row.form) + (row.writeMeetsTheHangUp ? ", write" : ", read");
        start(row.make);
        ASSERT_TRUE(printer->init(false)) << where;
        // The spies start after init, so their counts belong to this receipt alone.
        QSignalSpy delivered(printer.get(), &SerialReceiptPrinter::ReceiptDelivered);
        QSignalSpy failure(printer.get(), &SerialReceiptPrinter::Failure);
        printer->PrintHead(DepositReceiptOf(deposit, { QStringLiteral("123-456789-012"),
                                                       QStringLiteral("SOMCHAI JAIDEE"), QString(),
                                                       QStringLiteral("07"), {} }),
                           false);
        printer->PrintBMP(dir.filePath(QStringLiteral("CHQ01F.bmp")));
        printer->Cut(0);
        release.setBlnStartPrint(true);

        // The paper is cut; the entry after the cut, which carries the
        // receipt's end, has not been sent yet.
        ASSERT_TRUE(waitUntil([&] { return simulator->cuts() == 1 || failure.count() > 0; }, 15000)) << where;
        // The wait also ends on a failure, so a receipt that breaks early stops the test here
        // without using up the 15 seconds.
        ASSERT_EQ(failure.count(), 0) << where;
        simulator->close();
        if (row.writeMeetsTheHangUp)
            printer->tmrPrinter_Timer();

        EXPECT_TRUE(waitUntil([&] { return failure.count() > 0; }, 5000)) << where;
        // A hung-up line is reported once, not on every turn of the loop.
        waitFor(300);
        EXPECT_EQ(failure.count(), 1) << where;
        EXPECT_EQ(delivered.count(), 0) << where;
        EXPECT_EQ(logCount(QStringLiteral("last cut done")), 0) << where;
        EXPECT_EQ(logCount(QStringLiteral("Printer port error: ")), 1) << where << logLines.join(u'\n').toStdString();
        // FFFFFFFF is the 32-bit status -1 written in hex; host state 3 goes with it.
        EXPECT_EQ(logCount(QStringLiteral("Printer is not responding: FFFFFFFF")), 1) << where;
        EXPECT_EQ(printer->hostState(), 3) << where;
        EXPECT_FALSE(printer->Working()) << where;
        EXPECT_EQ(printer->engine().GetLastStatus(), PrinterEngine::NoAnswer) << where;
        // The printer leaves the release flag on after a failure; clearing it is left to the
        // flag's holder.
        EXPECT_TRUE(release.blnStartPrint()) << where;

        // The line back: the next init opens the port again.
        ASSERT_TRUE(simulator->open()) << where;
        // A reopened pseudo-terminal can get another device path, so port 3 is mapped again before
        // init.
        ComPorts::setDevice(3, simulator->slavePath());
        EXPECT_TRUE(printer->init(false)) << where;
        EXPECT_TRUE(printer->GetPrinterStatus()) << where;
        // Clears this row away before start() builds the next. If an ASSERT leaves the test
        // earlier, the framework's own TearDown call does this work.
        TearDown();
    }
}

} // namespace
