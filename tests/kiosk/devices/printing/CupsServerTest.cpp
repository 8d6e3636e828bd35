/*
 * Runs the CUPS print queue and the CUPS status monitor against a cupsd started for each test.
 * LocalCupsd plays the administrator: it adds printers, submits jobs and makes a queue refuse
 * them, while the classes under test control the queue and read its state. Queue names that do not
 * exist are tried as well, so that a missing queue stays distinct from an empty or stopped one.
 */
#include "kiosk/devices/printing/CupsPrintQueue.h"
#include "kiosk/devices/printing/CupsUsbStatus.h"
#include "platform/WaitUntil.h"
#include "tests/kiosk/devices/printing/LocalCupsd.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cups/ipp.h>

namespace {

const QString TestQueue = QStringLiteral("Zarn_Receipt");

// The production print queue and status monitor against a real cupsd, where
// one can be started.
class CupsServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString reason;
        // A machine where cupsd cannot start skips the tests; once it runs, a printer that cannot
        // be added is a failure.
        if (!cupsd.start(&reason))
            GTEST_SKIP() << reason.toStdString();
        ASSERT_TRUE(cupsd.addPrinter(TestQueue));
    }

    LocalCupsd cupsd;
    CupsPrintQueue queue;
};

TEST_F(CupsServerTest, QueueOperations)
{
    EXPECT_TRUE(queue.printerNames().contains(TestQueue));
    EXPECT_EQ(queue.jobCount(TestQueue), 0);

    // Paused before the jobs are submitted, so that they stay in the queue and can be counted;
    // otherwise they could finish before the count.
    EXPECT_EQ(queue.control(TestQueue, PrintQueue::Command::Pause), PrintQueue::Outcome::Done);
    ASSERT_GT(cupsd.submitJob(TestQueue), 0);
    ASSERT_GT(cupsd.submitJob(TestQueue), 0);
    EXPECT_EQ(queue.jobCount(TestQueue), 2);

    EXPECT_EQ(queue.control(TestQueue, PrintQueue::Command::Purge), PrintQueue::Outcome::Done);
    EXPECT_EQ(queue.jobCount(TestQueue), 0);
    EXPECT_EQ(queue.control(TestQueue, PrintQueue::Command::Resume), PrintQueue::Outcome::Done);

    const QString unknown = QStringLiteral("No_Such_Queue");
    EXPECT_EQ(queue.control(unknown, PrintQueue::Command::Pause), PrintQueue::Outcome::NotOpened);
    // No value rather than 0, which would look like an empty queue.
    EXPECT_FALSE(queue.jobCount(unknown).has_value());
    QList<PaperInfo> papers;
    QString error;
    EXPECT_FALSE(queue.papers(unknown, &papers, &error));
}

TEST_F(CupsServerTest, RawJobReachesTheDeviceByteForByte)
{
    const QString device = cupsd.filePath(QStringLiteral("raw.bin"));
    ASSERT_TRUE(cupsd.addPrinter(QStringLiteral("Zarn_Raw"), QStringLiteral("capture:") + device));
    // The length is given because the third byte is zero, where a plain C string would end.
    const QByteArray command("\x1D\xE7\x00\x1E", 4);
    EXPECT_EQ(queue.sendRaw(QStringLiteral("Zarn_Raw"), command, QStringLiteral("Test Print With Command")),
              PrintQueue::Outcome::Done);
    // Done means that the queue took the job; the bytes reach the file later, so the size is
    // polled before the content is read.
    EXPECT_TRUE(waitUntil([&] { return QFileInfo(device).size() == command.size(); }, 10000));
    QFile written(device);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), command);

    EXPECT_EQ(queue.sendRaw(QStringLiteral("No_Such_Queue"), command, QString()), PrintQueue::Outcome::NotOpened);
}

TEST_F(CupsServerTest, StatusOfAQueue)
{
    CupsUsbStatus status;
    status.selectPrinter(TestQueue);
    EXPECT_EQ(status.initMonitor(), 0);
    const UsbStatus::Reply reply = status.readStatus(0);
    EXPECT_EQ(reply.result, UsbStatus::ReadOk);
    EXPECT_EQ(reply.second, UsbStatus::StatusNormal);
    // The first word carries the IPP printer state, the second the status derived from it.
    EXPECT_EQ(reply.first, IPP_PSTATE_IDLE);

    // A paused (disabled) queue prints nothing, nor one that refuses jobs.
    ASSERT_EQ(queue.control(TestQueue, PrintQueue::Command::Pause), PrintQueue::Outcome::Done);
    // The read itself succeeds on a paused queue; only the status word turns critical.
    EXPECT_EQ(status.readStatus(0).result, UsbStatus::ReadOk);
    EXPECT_EQ(status.readStatus(0).second, UsbStatus::StatusCritical);
    ASSERT_EQ(queue.control(TestQueue, PrintQueue::Command::Resume), PrintQueue::Outcome::Done);
    // Each change shows in the next read without selecting the printer again.
    EXPECT_EQ(status.readStatus(0).second, UsbStatus::StatusNormal);
    ASSERT_TRUE(cupsd.setAccepting(TestQueue, false));
    EXPECT_EQ(status.readStatus(0).second, UsbStatus::StatusCritical);
    ASSERT_TRUE(cupsd.setAccepting(TestQueue, true));

    status.selectPrinter(QStringLiteral("No_Such_Queue"));
    EXPECT_EQ(status.readStatus(0).result, CupsUsbStatus::ReadFailed);
}

TEST_F(CupsServerTest, FirmwareAndResetAreWhatCupsCanReallyDo)
{
    CupsUsbStatus status;
    status.selectPrinter(TestQueue);
    const UsbStatus::Reply firmware = status.firmwareRelease(0);
    // A queue that exists answers without error but with a fixed text in place of a release. For
    // an unknown queue the same call fails, as checked below.
    EXPECT_EQ(firmware.error, 0);
    EXPECT_EQ(firmware.first, UsbStatus::ReleaseInWords);
    EXPECT_EQ(firmware.text, CupsUsbStatus::FirmwareNotReported);
    EXPECT_NE(status.sendReset(0).result, 0) << "CUPS cannot reset a USB printer";

    status.selectPrinter(QStringLiteral("No_Such_Queue"));
    EXPECT_EQ(status.firmwareRelease(0).error, CupsUsbStatus::ReadFailed);
}

} // namespace
