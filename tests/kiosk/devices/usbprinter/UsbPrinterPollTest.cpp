/*
 * Checks what the running printer does on its poll and re-check timers, whose slots are called
 * directly so that no test waits. A poll tick reads the scripted status, then counts a failed read
 * or judges the word. Too many failed reads stop the poll, reset the printer, pause the queue and
 * hand over to the re-check timer, which either resumes polling or gives up with Failure. The
 * tests need a good start first, and the replies must be scripted before the slot that reads them
 * is called.
 */
#include "tests/kiosk/devices/usbprinter/UsbPrinterFixture.h"

#include <QTimer>

namespace {

using Reply = UsbStatus::Reply;

// Gives each test a device that has started well and an empty log.
class UsbPrinterPollTest : public UsbPrinterFixture
{
protected:
    void SetUp() override
    {
        UsbPrinterFixture::SetUp();
        // The default poll time of 1000 sets the limit of failed reads to 3, so the loops of four
        // ticks below go just beyond it. If this check fails, the test body is not run.
        ASSERT_TRUE(startDevice());
        logLines.clear();
    }

    // One poll tick on the scripted reads.
    void tick(std::initializer_list<Reply> replies)
    {
        // A list, because one tick can read more than once: a fault word is followed by further
        // reads within the same tick.
        status.script(replies);
        device.tmrUserPrinterUSB_Timer();
    }
};

TEST_F(UsbPrinterPollTest, FirstTickAfterAGoodStartLogsNothing)
{
    // The word is the same as at the start, so there is no change to log.
    tick({ ScriptedUsbStatus::status(0) });
    EXPECT_TRUE(logLines.isEmpty());
    EXPECT_TRUE(device.isPaperAvailable);
}

TEST_F(UsbPrinterPollTest, NearPaperEndAtStartIsReportedAgainByTheFirstTick)
{
    frmUserPrinterUSB printer(&queue, &status);
    // Set up before init, so it counts the start as well: one event from init, one from the first
    // tick and none from the second, which sees no change. That makes 2.
    QSignalSpy nearEnd(&printer, &frmUserPrinterUSB::NearPaperEnd);
    status.script({ ScriptedUsbStatus::status(4) });
    ASSERT_TRUE(printer.init(1000, false));
    status.script({ ScriptedUsbStatus::status(4), ScriptedUsbStatus::status(4) });
    printer.tmrUserPrinterUSB_Timer();
    printer.tmrUserPrinterUSB_Timer();
    EXPECT_EQ(nearEnd.count(), 2);
}

TEST_F(UsbPrinterPollTest, FailedReadsBeyondTheLimitStartTheRecovery)
{
    // 240 neither counts as a failure nor cancels the failures counted.
    tick({ ScriptedUsbStatus::failedRead() });
    // Were this read taken as fully good, the count below would be 2 instead of 3.
    tick({ ScriptedUsbStatus::status(0, UsbStatus::ReadCached) });
    tick({ ScriptedUsbStatus::failedRead() });
    tick({ ScriptedUsbStatus::failedRead(0x2A) });
    // Three failures reach the limit without going beyond it, so polling goes on and no reset is
    // sent.
    EXPECT_EQ(device.failedReadCount(), 3);
    EXPECT_TRUE(device.tmrUserPrinterUSB->isActive());
    EXPECT_EQ(status.resetCount, 0);

    // The fourth failure goes over the limit. The log gives the code of this last read, 0x2B, but
    // the number of the limit, 3.
    tick({ ScriptedUsbStatus::failedRead(0x2B) });
    EXPECT_EQ(status.resetCount, 1);
    EXPECT_TRUE(logged(QStringLiteral("Error: 0x002B on printer status reading returned  3 times.")));
    EXPECT_EQ(levelOf(QStringLiteral("Exceeded maximum retry on printer status reading.")), QStringLiteral("E"));
    EXPECT_FALSE(device.tmrUserPrinterUSB->isActive());
    EXPECT_TRUE(device.tmrReinitTries->isActive());
    EXPECT_EQ(device.tmrReinitTries->interval(), 4000);
    // Back at 0, so that polling after a recovery has its full number of tries again.
    EXPECT_EQ(device.failedReadCount(), 0);
    EXPECT_TRUE(queue.paused.contains(ReceiptPrinterName));
}

TEST_F(UsbPrinterPollTest, AFullyGoodReadCancelsTheFailures)
{
    // Thirty failures in all, but never more than three in a row, so no reset may follow.
    for (int i = 0; i < 10; ++i) {
        tick({ ScriptedUsbStatus::failedRead() });
        tick({ ScriptedUsbStatus::failedRead() });
        tick({ ScriptedUsbStatus::failedRead() });
        tick({ ScriptedUsbStatus::status(0) });
    }
    tick({ ScriptedUsbStatus::failedRead() });
    tick({ ScriptedUsbStatus::failedRead() });
    tick({ ScriptedUsbStatus::status(0) });
    EXPECT_EQ(device.failedReadCount(), 0);
    EXPECT_EQ(status.resetCount, 0);
}

TEST_F(UsbPrinterPollTest, AFailedReadWithinTheLimitStillHasItsWordJudged)
{
    QSignalSpy paperEnd(&device, &frmUserPrinterUSB::PaperEnd);
    // The read fails with result 7 but still carries the word 1. One failure is within the limit,
    // so the word is judged as paper end and stops the poll.
    tick({ ScriptedUsbStatus::status(1, 7) });
    EXPECT_EQ(paperEnd.count(), 1);
    EXPECT_FALSE(device.tmrUserPrinterUSB->isActive());
}

TEST_F(UsbPrinterPollTest, RefusedResetInThePollClosesTheDevice)
{
    // The refusal matters only on the fourth tick, as the three before it are within the limit and
    // send no reset.
    status.reset.result = 9;
    QSignalSpy failure(&device, &frmUserPrinterUSB::Failure);
    for (int i = 0; i < 4; ++i)
        tick({ ScriptedUsbStatus::failedRead() });
    EXPECT_TRUE(logged(QStringLiteral("VbCePrnSendResetUsb failed.")));
    EXPECT_EQ(failure.count(), 1);
    EXPECT_FALSE(device.Working);
    EXPECT_FALSE(device.tmrReinitTries->isActive());
}

TEST_F(UsbPrinterPollTest, RecheckGivesUpAfterItsLimitAndStaysGivenUp)
{
    QSignalSpy failure(&device, &frmUserPrinterUSB::Failure);
    for (int i = 0; i < 4; ++i)
        tick({ ScriptedUsbStatus::failedRead() });
    ASSERT_TRUE(device.tmrReinitTries->isActive());

    // 240 is not good enough for a re-check.
    status.script({ ScriptedUsbStatus::status(0, UsbStatus::ReadCached), ScriptedUsbStatus::failedRead(),
                    ScriptedUsbStatus::failedRead() });
    // Three bad re-checks, the cached one among them, leave the timer running. The fourth gives
    // up.
    for (int i = 0; i < 3; ++i)
        device.tmrReinitTries_Timer();
    EXPECT_TRUE(device.tmrReinitTries->isActive());
    EXPECT_EQ(failure.count(), 0);
    status.script({ ScriptedUsbStatus::failedRead() });
    device.tmrReinitTries_Timer();
    EXPECT_FALSE(device.tmrReinitTries->isActive());
    EXPECT_EQ(failure.count(), 1);
    EXPECT_EQ(levelOf(QStringLiteral("---->Recover procedure failed.")), QStringLiteral("E"));
    EXPECT_FALSE(device.Working);
    // Giving up leaves the queue paused. It takes a new start, as below, to resume it.
    EXPECT_TRUE(queue.paused.contains(ReceiptPrinterName));

    // The count is not reset: the next recovery gives up at its first failure.
    ASSERT_TRUE(startDevice());
    EXPECT_FALSE(queue.paused.contains(ReceiptPrinterName));
    for (int i = 0; i < 4; ++i)
        tick({ ScriptedUsbStatus::failedRead() });
    status.script({ ScriptedUsbStatus::failedRead() });
    device.tmrReinitTries_Timer();
    // The spy counts over both recoveries: one Failure from the first and one from the second,
    // after a single bad re-check.
    EXPECT_EQ(failure.count(), 2);
}

TEST_F(UsbPrinterPollTest, RecheckSuccessResumesPolling)
{
    for (int i = 0; i < 4; ++i)
        tick({ ScriptedUsbStatus::failedRead() });
    status.script({ ScriptedUsbStatus::failedRead(), ScriptedUsbStatus::status(0) });
    device.tmrReinitTries_Timer();
    device.tmrReinitTries_Timer();
    // A success clears the count that the first, failed re-check raised; giving up does not.
    EXPECT_EQ(device.recheckCount(), 0);
    EXPECT_TRUE(device.tmrUserPrinterUSB->isActive());
    EXPECT_FALSE(queue.paused.contains(ReceiptPrinterName));
    // The device was working before the recovery and stays so. After a failed first read in init,
    // the same success leaves Working false.
    EXPECT_TRUE(device.Working);
}

TEST_F(UsbPrinterPollTest, APersistentPaperEndIsNeverTakenForAGoodStatus)
{
    QSignalSpy paperEnd(&device, &frmUserPrinterUSB::PaperEnd);
    tick({ ScriptedUsbStatus::status(1) });
    EXPECT_EQ(paperEnd.count(), 1);
    EXPECT_FALSE(device.isPaperAvailable);

    // The operator restarts the printer while the paper is still out: the
    // word equals the last one seen, and is judged all the same.
    ASSERT_TRUE(startDevice());
    // A print is released and waiting, so a paper end wrongly taken for a good status would show
    // up as a document.
    device.printRelease().setBlnStartPrint(true);
    tick({ ScriptedUsbStatus::status(1) });
    EXPECT_EQ(paperEnd.count(), 2);
    EXPECT_FALSE(device.isPaperAvailable);
    EXPECT_TRUE(documents.isEmpty());
}

TEST_F(UsbPrinterPollTest, RepeatedFaultWordsCloseTheDeviceWithinOneTick)
{
    struct Case
    {
        // The list only refers to its replies. They last as long as the array below because they
        // are written in place there; a list copied out of a passing Case would outlive them.
        std::initializer_list<Reply> reads;
        bool fails;
    };
    // The fault words need not be equal: 9, 10, 11 and 12 close the device just as -256 four times
    // does. In the last case two faults are followed by a good read, and the device stays in use.
    const Case cases[] = {
        { { ScriptedUsbStatus::status(9), ScriptedUsbStatus::status(10), ScriptedUsbStatus::status(11),
            ScriptedUsbStatus::status(12) },
          true },
        { { ScriptedUsbStatus::status(-256), ScriptedUsbStatus::status(-256), ScriptedUsbStatus::status(-256),
            ScriptedUsbStatus::status(-256) },
          true },
        { { ScriptedUsbStatus::status(255), ScriptedUsbStatus::status(9), ScriptedUsbStatus::status(0) }, false },
    };
    for (const Case &c : cases) {
        // The case before may have closed the device, so each one starts it anew.
        ASSERT_TRUE(startDevice());
        logLines.clear();
        QSignalSpy failure(&device, &frmUserPrinterUSB::Failure);
        tick(c.reads);
        EXPECT_EQ(failure.count(), c.fails ? 1 : 0);
        EXPECT_EQ(device.Working, !c.fails);
        EXPECT_EQ(device.isPaperAvailable, !c.fails);
        EXPECT_EQ(loggedPart(QStringLiteral("Printer Failure: 0x0012-0x")), c.fails);
    }
}

TEST_F(UsbPrinterPollTest, StatusChangesAreLoggedOnce)
{
    tick({ ScriptedUsbStatus::status(4) });
    tick({ ScriptedUsbStatus::status(4) });
    tick({ ScriptedUsbStatus::status(0) });
    tick({ ScriptedUsbStatus::status(0) });
    // Four ticks give two lines, one for each change of the word: 0 to 4 and 4 to 0.
    EXPECT_EQ(logTexts(), (QStringList { QStringLiteral("Near Paper End: 0x0012-0x0004"),
                                         QStringLiteral("Printer Normal: 0x0012-0x0000") }));
}

TEST_F(UsbPrinterPollTest, DeviceCloseStopsOnlyThePoll)
{
    // Puts the device into recovery, so that the re-check timer is running when the device is
    // closed. Closing does not end that recovery.
    for (int i = 0; i < 4; ++i)
        tick({ ScriptedUsbStatus::failedRead() });
    device.DeviceClose();
    EXPECT_FALSE(device.Working);
    EXPECT_TRUE(device.tmrReinitTries->isActive());
    EXPECT_TRUE(logged(QStringLiteral("Printer '") + ReceiptPrinterName + QStringLiteral("' disabled.")));
}

TEST_F(UsbPrinterPollTest, FlushQForgetsTheReceiptAndTakesBackTheRelease)
{
    Receipt receipt;
    receipt.head = { QStringLiteral("123-456789-0"), QStringLiteral("X"), QStringLiteral("REF"), QStringLiteral("M1"),
                     QDateTime(QDate(2026, 3, 5), QTime(14, 3, 9)) };
    receipt.chequeCount = 2;
    receipt.totalCents = 5000;
    // Set to false so that the true after the flush shows that the whole receipt was replaced, not
    // just its head.
    receipt.withPictures = false;
    device.PrintHead(receipt, false);
    device.lstFrontDith << QStringLiteral("a.bmp");
    device.printRelease().setBlnStartPrint(true);
    device.FlushQ();
    EXPECT_TRUE(device.receiptHead().HeadAccNo.isEmpty());
    EXPECT_TRUE(device.receiptHead().HeadDate.isEmpty());
    EXPECT_TRUE(device.lstFrontDith.isEmpty());
    EXPECT_TRUE(device.receipt().withPictures);
    // Without this a release given for the forgotten receipt would still stand when the next one
    // comes.
    EXPECT_FALSE(device.printRelease().blnStartPrint());
    EXPECT_EQ(device.PageNo(), 0);
}

} // namespace
