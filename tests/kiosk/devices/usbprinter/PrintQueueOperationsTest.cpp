/*
 * Runs the USB printer's spooler commands and paper queries against the fixture's queue, which
 * records calls and can be told to refuse them. The device takes its target from the shared
 * PrinterObject, so each test sets the device name before it calls anything. Answers are checked
 * together with the log, because the spooler commands return nothing and report a failure only
 * there.
 */
#include "tests/kiosk/devices/usbprinter/UsbPrinterFixture.h"

namespace {

class PrintQueueOperationsTest : public UsbPrinterFixture
{
};

TEST_F(PrintQueueOperationsTest, CommandsAddressTheCurrentPrinterAndLogTheirFailures)
{
    struct Case
    {
        // A member pointer lets one loop body take all three commands through success, refusal and
        // an unknown printer.
        void (frmUserPrinterUSB::*operation)();
        const char *call;
        const char *openFailed;
        const char *refused;
    };
    const Case cases[] = {
        { &frmUserPrinterUSB::PauseSpooler, "Pause", "OpenPrinter Failed at PauseSpooler()", "Failed to Pause Spooler!" },
        { &frmUserPrinterUSB::ResumeSpooler, "Resume", "OpenPrinter Failed at ResumeSpooler()", "Failed to Resume Spooler!" },
        { &frmUserPrinterUSB::PurgeSpooler, "Purge", "OpenPrinter Failed at PurgeSpooler()", "Failed to Purge Spooler!" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.call);
        const QString openFailed = QString::fromLatin1(c.openFailed);
        const QString refused = QString::fromLatin1(c.refused);

        // Set again in each pass, because the pass before ended on an unknown printer.
        PrinterObject::instance().setDeviceName(ReceiptPrinterName);
        logLines.clear();
        queue.calls.clear();
        (device.*c.operation)();
        EXPECT_EQ(queue.calls, QStringList { QString::fromLatin1(c.call) + QLatin1Char(':') + ReceiptPrinterName });
        // Success is silent, so any entry here would be a false alarm.
        EXPECT_TRUE(logLines.isEmpty());

        queue.refusing.insert(ReceiptPrinterName);
        (device.*c.operation)();
        EXPECT_TRUE(logged(refused));
        EXPECT_EQ(levelOf(refused), QStringLiteral("E"));
        // The queue is shared by all passes, and a refusal left in place would fail the next
        // command's first call.
        queue.refusing.clear();

        PrinterObject::instance().setDeviceName(QStringLiteral("No Such Printer"));
        logLines.clear();
        (device.*c.operation)();
        // The exact list shows that a printer that cannot be opened gives its own entry and not
        // the refusal as well.
        EXPECT_EQ(logTexts(), QStringList { openFailed });
    }
}

TEST_F(PrintQueueOperationsTest, PurgeDeletesEveryJobAndPauseHoldsTheQueue)
{
    PrinterObject::instance().setDeviceName(ReceiptPrinterName);
    queue.jobs[ReceiptPrinterName] = 4;
    EXPECT_EQ(device.GetSpoolerJob(), 4);
    device.PauseSpooler();
    EXPECT_TRUE(queue.paused.contains(ReceiptPrinterName));
    device.PurgeSpooler();
    EXPECT_EQ(device.GetSpoolerJob(), 0);
    device.ResumeSpooler();
    EXPECT_FALSE(queue.paused.contains(ReceiptPrinterName));
}

TEST_F(PrintQueueOperationsTest, UnknownPrinterGivesTheUnreadableAnswer)
{
    PrinterObject::instance().setDeviceName(QStringLiteral("No Such Printer"));
    // An unknown printer gives this constant and one log entry instead of a job count.
    EXPECT_EQ(device.GetSpoolerJob(), frmUserPrinterUSB::QueueUnreadable);
    EXPECT_EQ(logTexts(), QStringList { QStringLiteral("GetSpoolerJob Failed!") });
}

// Papers are numbered from 1 in list order, and 0 means that none was found. A roll is a name with
// "roll" in either case but without "short", so "Roll Short" is passed over and "Roll 80x297"
// gives 2. One paper can answer both questions: "Roll 120 mm" gives 2 and 2.
TEST_F(PrintQueueOperationsTest, PaperSizesFindTheRollAndThe120Paper)
{
    struct Case
    {
        QStringList names;
        int roll;
        int size120;
    };
    const Case cases[] = {
        { { "Roll Short", "Roll 80x297", "120x200" }, 2, 3 },
        { { "ROLL PAPER", "A4" }, 1, 0 },
        { { "Roll Short", "roll short 2", "A4" }, 0, 0 },
        { { "A4", "Roll 120 mm" }, 2, 2 },
    };
    PrinterObject::instance().setDeviceName(ReceiptPrinterName);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.names.join(QLatin1Char('|')).toStdString());
        QList<PaperInfo> papers;
        for (qsizetype i = 0; i < c.names.size(); ++i)
            papers.append({ int(i + 1), c.names[i], 800, 1000 });
        queue.paperLists[ReceiptPrinterName] = papers;
        // No paper has the number -1, so a 0 afterwards proves that the call wrote both results.
        int roll = -1;
        int size120 = -1;
        device.GetAvailablePaperSizes(roll, size120);
        EXPECT_EQ(roll, c.roll);
        EXPECT_EQ(size120, c.size120);
    }
    // A list without a match is a normal answer and logs nothing.
    EXPECT_TRUE(logLines.isEmpty());
}

TEST_F(PrintQueueOperationsTest, AnUnreadablePaperListLeavesOneErrorEntryAndZeroes)
{
    PrinterObject::instance().setDeviceName(ReceiptPrinterName);
    // The plain empty list has to come first, because the failure inserted in the second pass is
    // not taken out again.
    for (const bool driverFails : { false, true }) {
        logLines.clear();
        queue.paperLists[ReceiptPrinterName] = {};
        if (driverFails)
            queue.paperFailures.insert(ReceiptPrinterName);
        int roll = 7;
        int size120 = 7;
        device.GetAvailablePaperSizes(roll, size120);
        EXPECT_EQ(roll, 0);
        EXPECT_EQ(size120, 0);
        // Fatal on a mismatch, since the checks below take the first entry of the list.
        ASSERT_EQ(logLines.size(), 1);
        EXPECT_EQ(levelOf(logTexts().first()), QStringLiteral("E"));
        EXPECT_TRUE(logTexts().first().startsWith(QStringLiteral("Error Number: ")));
        EXPECT_TRUE(logTexts().first().contains(QStringLiteral("\r\nError Messages: ")));
        EXPECT_TRUE(logTexts().first().endsWith(QStringLiteral("\r\nFailed to Retrieve PaperSize @ GetAvailablePaperSizes")));
    }
}

TEST_F(PrintQueueOperationsTest, PaperInfoLogsEveryPaperLengthBeforeWidth)
{
    PrinterObject::instance().setDeviceName(ReceiptPrinterName);
    device.GetPaperInfo();
    // The two closing numbers are length and then width in tenths of a millimetre: 80 x 100 mm
    // ends in 1000 800.
    EXPECT_EQ(logTexts(), (QStringList { QStringLiteral("10 Roll Short 80 x 100 mm 1000 800"),
                                         QStringLiteral("11 Roll Paper 80 x 3276 mm 32760 800"),
                                         QStringLiteral("12 Paper 80 x 120 mm 1200 800") }));
}

} // namespace
