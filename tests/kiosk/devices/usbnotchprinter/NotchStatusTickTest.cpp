/*
 * Calls the notch printer's timer slot by hand with scripted status reads and checks which events
 * a tick raises, what it logs and whether the timer keeps running. Some tests build their own
 * printer and monitor for each row, so that no row inherits the state of the one before. The
 * others use the fixture's device, which is already started. Reads are scripted before the call
 * that consumes them, and the records are cleared after the start, so that the expectations see
 * only the tick or reset under test.
 */
#include "tests/kiosk/devices/usbnotchprinter/NotchPrinterFixture.h"

#include <QTimer>

namespace {

class NotchStatusTickTest : public NotchPrinterFixture
{
protected:
    void SetUp() override
    {
        NotchPrinterFixture::SetUp();
        // A failed assertion here keeps the test body from running, so no test ticks a device that
        // did not start.
        ASSERT_TRUE(startDevice());
        clearRecords();
    }
};

TEST_F(NotchStatusTickTest, EachKindOfReadEndsTheTickItsWay)
{
    using S = ScriptedUsbStatus;
    struct Case
    {
        // More than a trace label: the last check of the loop expects a printer reset exactly in
        // the rows whose name contains "reset".
        const char *name;
        QList<UsbStatus::Reply> reads;
        // Goes into ReinitText and bounds the reads after a reset. With 0 a successful reset is
        // still a failure, and with 2 the reads 7, 7 and a good one end well on the third.
        int limit;
        long resetResult;
        QStringList events;
        bool working;
        const char *line;
    };
    // The word read is logged in hex, so 5 shows as 0x0005 and -256 as 0xFFFFFF00. A failed read
    // of 7 leads to a reset, one of 240 does not. The words 2, 8, 2, 8 never repeat in a row and
    // end as a failure that logs the last one, 0x0008, while 2, 8, 2, 2 settles on its fourth read
    // and the printer keeps working.
    const Case cases[] = {
        { "refused handle", { S::failedRead(240) }, 3, 0, { QStringLiteral("Failure") }, false,
          "Invalid USB Printer Handle Returned while VbCePrnGetStsUsb!" },
        { "reset refused", { S::failedRead(7) }, 3, 5, { QStringLiteral("Failure") }, false, "Failed to Reset USB Printer!" },
        { "no reads after a reset", { S::failedRead(7) }, 0, 0, { QStringLiteral("Failure") }, false,
          "Reset Successfully! BUT GetStatus Failed!" },
        { "read again after a reset", { S::failedRead(7), S::failedRead(7), S::status(0) }, 2, 0, {}, true,
          "Get Printer Status Successfully after 3 retries!" },
        { "paper out", { S::status(1) }, 3, 0, { QStringLiteral("PaperEnd") }, false, "Paper Not Present: 0x0012-0x0001" },
        { "paper out and near end", { S::status(5) }, 3, 0, { QStringLiteral("PaperEnd") }, false,
          "Paper Not Present: 0x0012-0x0005" },
        // A jam (CUPS media-jam) carries bit 0x01 in its word, and is no paper end.
        { "jammed", { S::status(255) }, 3, 0, { QStringLiteral("Failure") }, false,
          "Printer Error Recoverable: 0x0012-0x00FF" },
        { "unrecoverable error", { S::status(-256) }, 3, 0, { QStringLiteral("Failure") }, false,
          "Unrecoverable Printer Error: 0x0012-0xFFFFFF00" },
        { "a word that keeps changing", { S::status(2), S::status(8), S::status(2), S::status(8) }, 3, 0,
          { QStringLiteral("Failure") }, false, "Printer Failure: 0x0012-0x0008" },
        { "three changes then steady", { S::status(2), S::status(8), S::status(2), S::status(2) }, 3, 0, {}, true,
          nullptr },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the printer, which is given its address, so that it is destroyed after
        // it.
        ScriptedUsbStatus monitor;
        frmUserPrinterUSB_NOTCH printer(&queue, &monitor);
        printer.ReinitText = QString::number(c.limit);
        // The start needs a good read of its own. The row's reads replace the script only once
        // init has succeeded.
        monitor.script({ ScriptedUsbStatus::status(0) });
        ASSERT_TRUE(printer.init(1000, false));
        QStringList raised;
        // Connected after init, so that events of the start are not counted. The three signals
        // share one list, which also proves that no second event came: word 5 raises PaperEnd and
        // no NearPaperEnd.
        QObject::connect(&printer, &frmUserPrinterUSB_NOTCH::Failure, &receiver, [&] { raised << QStringLiteral("Failure"); });
        QObject::connect(&printer, &frmUserPrinterUSB_NOTCH::PaperEnd, &receiver, [&] { raised << QStringLiteral("PaperEnd"); });
        QObject::connect(&printer, &frmUserPrinterUSB_NOTCH::NearPaperEnd, &receiver,
                         [&] { raised << QStringLiteral("NearPaperEnd"); });
        monitor.reset.result = c.resetResult;
        monitor.reads = c.reads;
        logLines.clear();
        printer.tmrUserPrinterUSB_Timer();
        EXPECT_EQ(raised, c.events);
        EXPECT_EQ(printer.Working, c.working);
        // The timer follows Working: a tick that ends in an event also stops the timer.
        EXPECT_EQ(printer.tmrUserPrinterUSB->isActive(), c.working);
        if (c.line) {
            EXPECT_TRUE(logged(QString::fromLatin1(c.line))) << logTexts().join(QLatin1Char('|')).toStdString();
        }
        EXPECT_EQ(monitor.resetCount > 0, QByteArray(c.name).contains("reset"));
    }
}

// The first reset is not counted as a retry. With a limit of 3 and a reset that keeps failing
// there are 1 + 3 = 4 attempts, and the last error, 9, is returned. A limit of 0 still allows one
// attempt, and a success ends the loop at once.
TEST_F(NotchStatusTickTest, PrinterResetRetriesUpToTheLimit)
{
    struct Case
    {
        int limit;
        long result; // of every reset
        int resets;
        long returned;
    };
    for (const Case c : { Case { 3, 0, 1, 0 }, Case { 0, 9, 1, 9 }, Case { 3, 9, 4, 9 } }) {
        SCOPED_TRACE(c.limit * 100 + c.result);
        ScriptedUsbStatus monitor;
        // The 9 and the 21 come back in the two bracketed numbers of the error entry.
        monitor.reset = { c.result, 0, 0, 21, {} };
        frmUserPrinterUSB_NOTCH printer(&queue, &monitor);
        printer.ReinitText = QString::number(c.limit);
        monitor.script({ ScriptedUsbStatus::status(0) });
        ASSERT_TRUE(printer.init(1000, false));
        logLines.clear();
        queue.calls.clear();
        EXPECT_EQ(printer.RecoverPrinter(), c.returned);
        EXPECT_EQ(monitor.resetCount, c.resets);
        QStringList expected = { QStringLiteral("Ready to Send USB Reset...") };
        // Each failed attempt logs two entries, so four of them give 1 + 8 = 9 in all. A first
        // success leaves just the opening entry.
        for (int i = 1; c.result != 0 && i <= c.resets; ++i)
            expected << QStringLiteral("Failed to Recovered Printer for (%1) time!").arg(i)
                     << QStringLiteral("dwUSBResetError:[9] dwSysErr:[21]");
        EXPECT_EQ(logTexts(), expected);
        // The queue is left paused and purged for the reset.
        EXPECT_EQ(queue.calls, (QStringList { QStringLiteral("Pause:") + NotchQueue, QStringLiteral("Purge:") + NotchQueue }));
    }
}

TEST_F(NotchStatusTickTest, TheReleaseCompletesTheRecordFromTheReceipt)
{
    struct Case
    {
        int cheques;
        QString customerRef;
        // 150000 is printed as THB1,500.00, and 0 leaves the amount empty.
        qint64 cents;
        QString reason;
        QString chequeText;
        QString printedRef;
        QString amount;
        QString statusLine1;
    };
    const Case cases[] = {
        { 4, QStringLiteral("0812"), 150000, QStringLiteral("Over limit"), QStringLiteral("4"), QStringLiteral("0812"),
          QStringLiteral("THB1,500.00"), QStringLiteral("Over limit text1 \r\n") },
        // Nothing of the deposit: the head's values stay, and an empty reason
        // leaves the status with the closing blank.
        { 0, QString(), 0, QString(), QStringLiteral("0"), QStringLiteral("REF-A"), QString(),
          QStringLiteral("Accepted text1 \r\n") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chequeText.toStdString());
        Receipt receipt = depositReceipt(c.cheques);
        receipt.head.customerRef = QStringLiteral("REF-A");
        receipt.customerRef = c.customerRef;
        receipt.totalCents = c.cents;
        receipt.reason1 = c.reason;
        receipt.reason2 = QStringLiteral("text1");
        device.printReceipt(receipt);
        NotchReceiptRecord printed;
        // The record is read while the signal is being raised. The connection ends after one
        // delivery because it refers to this pass's local record, which is gone in the next pass.
        QObject::connect(&device, &frmUserPrinterUSB_NOTCH::ReceiptDelivered, &receiver,
                         [&] { printed = device.receiptRecord(); }, Qt::SingleShotConnection);
        // printReceipt alone does not release the receipt. The flag asks for it, the next tick
        // with a good read does it, and the flag is then down again.
        device.printRelease().setBlnStartPrint(true);
        status.script({ ScriptedUsbStatus::status(0) });
        device.tmrUserPrinterUSB_Timer();
        EXPECT_EQ(printed.chequeCount, c.chequeText);
        EXPECT_EQ(printed.customerRef, c.printedRef);
        EXPECT_EQ(printed.amount, c.amount);
        EXPECT_EQ(printed.statusLine1, c.statusLine1);
        EXPECT_FALSE(device.printRelease().blnStartPrint());
    }
}

TEST_F(NotchStatusTickTest, NoReleaseWithoutPaper)
{
    // A good read does not override missing paper. The request stays set and the timer runs on, so
    // the release remains pending.
    device.isPaperAvailable = false;
    device.printRelease().setBlnStartPrint(true);
    status.script({ ScriptedUsbStatus::status(0) });
    device.tmrUserPrinterUSB_Timer();
    EXPECT_TRUE(documents.isEmpty());
    EXPECT_TRUE(device.printRelease().blnStartPrint());
    EXPECT_TRUE(device.tmrUserPrinterUSB->isActive());
}

} // namespace
