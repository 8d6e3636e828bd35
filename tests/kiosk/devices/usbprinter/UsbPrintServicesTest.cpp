/*
 * Checks the prints the device makes without a receipt, namely log files, test pages and the
 * alignment form, and then whether such a print counts as delivered. Each finished page is
 * recorded in documents with its texts, pictures and paper size. Delivery is judged afterwards
 * from two sources, the state of the job in the queue and a fresh status read of the printer,
 * which the tests script separately. A print can therefore be accepted first and still turn out
 * undelivered.
 */
#include "tests/kiosk/devices/usbprinter/EndFailingPrinter.h"
#include "tests/kiosk/devices/usbprinter/UsbPrinterFixture.h"

#include <QFile>

namespace {

class UsbPrintServicesTest : public UsbPrinterFixture
{
protected:
    void SetUp() override
    {
        UsbPrinterFixture::SetUp();
        ASSERT_TRUE(startDevice());
        // Set by hand so that the prints do not depend on what the start found. The records are
        // then emptied, which makes documents[0] the first page of the test itself.
        device.isPaperAvailable = true;
        logLines.clear();
        documents.clear();
    }

    QString reportFile(const QStringList &lines)
    {
        // The same path is used each time and opening for writing truncates it, so a second call
        // replaces the earlier report. The file is closed when the function returns, before
        // PrintLog opens it.
        const QString name = site.path() + QStringLiteral("report.txt");
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        for (const QString &line : lines)
            file.write((line + QStringLiteral("\r\n")).toUtf8());
        return name;
    }

    // Counts from 1, so that the texts match the line numbers of a report; 0 gives an empty list.
    static QStringList numbered(int count)
    {
        QStringList lines;
        for (int i = 1; i <= count; ++i)
            lines << QStringLiteral("line %1").arg(i);
        return lines;
    }
};

TEST_F(UsbPrintServicesTest, ShortLogsPrintOnThe120PaperLongOnesOnTheRoll)
{
    // The two sides of the limit: 35 lines still fit paper 12, and 36 need paper 11.
    const std::pair<int, int> cases[] = { { 35, 12 }, { 36, 11 } };
    for (const auto &[count, paper] : cases) {
        documents.clear();
        ASSERT_TRUE(device.PrintLog(reportFile(numbered(count))));
        ASSERT_EQ(documents.size(), 1);
        EXPECT_EQ(documents[0].paperSize, paper) << count;
        // Each page closes with a single blank, which makes one text more than there are lines.
        EXPECT_EQ(documents[0].texts(), numbered(count) << QStringLiteral(" "));
        EXPECT_EQ(documents[0].texts().size(), count + 1);
    }
    // The font belongs to the shared printer object, so it has to be back at 10 points for the
    // next print.
    EXPECT_EQ(PrinterObject::instance().font().pointSize(), 10);
}

TEST_F(UsbPrintServicesTest, LongLogsArePagedEvery180Lines)
{
    ASSERT_TRUE(device.PrintLog(reportFile(numbered(200))));
    ASSERT_EQ(documents.size(), 2);
    EXPECT_EQ(documents[0].texts(), numbered(180) << QStringLiteral(" "));
    EXPECT_EQ(documents[1].texts(), QStringList { QString() } + numbered(200).mid(180) << QStringLiteral(" "));
    EXPECT_EQ(documents[0].paperSize, 11);
    EXPECT_EQ(documents[1].paperSize, 12);
    EXPECT_TRUE(logged(QStringLiteral("Log File: ") + site.path() + QStringLiteral("report.txt")
                       + QStringLiteral(" is successfully printed on 05/03/2024 10:15:30")));
}

TEST_F(UsbPrintServicesTest, PageMarksEndThePageWithoutBeingPrinted)
{
    // A line that begins with "!-" ends the page, whatever follows on it. Two marks among five
    // lines make three pages of one line each.
    ASSERT_TRUE(device.PrintLog(reportFile({ QStringLiteral("a"), QStringLiteral("!-"), QStringLiteral("b"),
                                             QStringLiteral("!- page two ends"), QStringLiteral("c") })));
    ASSERT_EQ(documents.size(), 3);
    EXPECT_EQ(documents[0].texts(), (QStringList { QStringLiteral("a"), QStringLiteral(" ") }));
    EXPECT_EQ(documents[1].texts(), (QStringList { QString(), QStringLiteral("b"), QStringLiteral(" ") }));
    EXPECT_EQ(documents[2].texts(), (QStringList { QString(), QStringLiteral("c"), QStringLiteral(" ") }));
}

TEST_F(UsbPrintServicesTest, AnEmptyFilePrintsOneBlankPage)
{
    // Without lines the closing blank is still printed, so the call succeeds with one page.
    ASSERT_TRUE(device.PrintLog(reportFile({})));
    ASSERT_EQ(documents.size(), 1);
    EXPECT_EQ(documents[0].texts(), QStringList { QStringLiteral(" ") });
}

TEST_F(UsbPrintServicesTest, NoPaperOrNoFileGiveFalseButLeaveTheDeviceWorking)
{
    device.isPaperAvailable = false;
    // Lowered first, so that the check below proves that PrintLog raises it again even when it
    // prints nothing.
    device.Working = false;
    EXPECT_FALSE(device.PrintLog(reportFile(numbered(3))));
    EXPECT_TRUE(device.Working);
    EXPECT_TRUE(logged(QStringLiteral("Log File: ") + site.path()
                       + QStringLiteral("report.txt is Not successfully printed on05/03/2024 10:15:30")));
    EXPECT_TRUE(logged(QStringLiteral("PaperEnd/Printer is NOT working...")));

    device.isPaperAvailable = true;
    device.Working = false;
    EXPECT_FALSE(device.PrintLog(site.path() + QStringLiteral("missing.txt")));
    EXPECT_TRUE(device.Working);
    EXPECT_TRUE(loggedPart(QStringLiteral("\r\nProcedure: PrintLog")));
    EXPECT_TRUE(documents.isEmpty());
    // The font is restored on the failing ways out too.
    EXPECT_EQ(PrinterObject::instance().font().pointSize(), 10);
}

TEST_F(UsbPrintServicesTest, PrintLogWaitsForItsJobToBePrinted)
{
    queue.newJobState = PrintQueue::JobState::Processing;
    int asked = 0;
    // The hook runs at each question about the job. The first two find it still processing and the
    // third finds it completed, so PrintLog has to ask three times.
    queue.onJobState = [&](int job) {
        if (++asked >= 3)
            queue.jobStates[job] = PrintQueue::JobState::Completed;
    };
    ASSERT_TRUE(device.PrintLog(reportFile(numbered(2))));
    EXPECT_EQ(asked, 3);

    // A log the printer never prints is no print.
    queue.newJobState = PrintQueue::JobState::Aborted;
    // The hook must go before the second print: its count already stands at 3, so it would turn
    // the aborted job into a completed one.
    queue.onJobState = nullptr;
    EXPECT_FALSE(device.PrintLog(reportFile(numbered(2))));
    EXPECT_TRUE(loggedPart(QStringLiteral("Print not delivered: job 2 on '") + ReceiptPrinterName
        + QStringLiteral("' was aborted")));
}

// A missing picture fails the test print before a document is made, which is why three calls leave
// two documents.
TEST_F(UsbPrintServicesTest, TestPrintWithAndWithoutPicture)
{
    EXPECT_TRUE(device.TestCASPrinter(QStringLiteral("Line one\r\nLine two"), QString()));
    EXPECT_TRUE(device.TestCASPrinter(QStringLiteral("Line one\r\nLine two"), gSettings.AppPath + QStringLiteral("bmp/headEn.bmp")));
    EXPECT_FALSE(device.TestCASPrinter(QStringLiteral("Line"), site.path() + QStringLiteral("none.bmp")));
    ASSERT_EQ(documents.size(), 2);
    EXPECT_EQ(documents[0].texts(), QStringList { QStringLiteral(" ") });
    EXPECT_EQ(documents[0].paperSize, 12);
    EXPECT_EQ(documents[1].texts(), (QStringList { QString(), QStringLiteral("Line one"), QStringLiteral("Line two") }));
    EXPECT_EQ(documents[1].pictureCount(), 1);
    // The shared printer object ends on paper 11, although the print without a picture went out on
    // 12.
    EXPECT_EQ(PrinterObject::instance().PaperSize(), 11);
    EXPECT_TRUE(loggedPart(QStringLiteral("- TestCASPrinter failled.")));
}

TEST_F(UsbPrintServicesTest, AlignCasOnAWorkingDevice)
{
    EXPECT_TRUE(device.AlignCAS(1));
    ASSERT_EQ(documents.size(), 1);
    EXPECT_EQ(documents[0].paperSize, frmUserPrinterUSB::CasFormPaperSize);
    EXPECT_EQ(documents[0].texts(), QStringList { QString() });
    // A device that already works is not started again, and its print logs nothing.
    EXPECT_TRUE(logLines.isEmpty());

    EXPECT_TRUE(device.AlignCAS(2));
    ASSERT_EQ(documents.size(), 2);
    EXPECT_EQ(documents[1].texts().size(), 25);
}

TEST_F(UsbPrintServicesTest, AlignCasStartsADeviceThatIsNotWorking)
{
    // Closing the device makes AlignCAS start it first, and that start consumes the scripted read.
    // With a good read the form is printed. With word 1, paper out, the start fails, a warning is
    // logged and the document count stays at 1.
    device.DeviceClose();
    status.script({ ScriptedUsbStatus::status(0) });
    EXPECT_TRUE(device.AlignCAS(2));
    EXPECT_TRUE(logged(QStringLiteral("AlignCAS Print successfully.")));
    ASSERT_EQ(documents.size(), 1);
    EXPECT_EQ(documents[0].texts()[1], QStringLiteral("Miv CAS Printer"));

    device.DeviceClose();
    status.script({ ScriptedUsbStatus::status(1) });
    EXPECT_FALSE(device.AlignCAS(1));
    EXPECT_EQ(levelOf(QStringLiteral("USB Printer is not working.")), QStringLiteral("W"));
    EXPECT_EQ(documents.size(), 1);
}

// Both conditions must hold: the job is completed, and the printer answers without an error. Word
// 4, paper near its end, still counts as delivered, while a completed job on a printer that is
// offline, jammed or out of paper does not.
TEST_F(UsbPrintServicesTest, APrintIsDeliveredOnceItsJobWasCompletedByAPrinterThatAnswersWell)
{
    using S = ScriptedUsbStatus;
    using J = PrintQueue::JobState;
    struct Case
    {
        const char *name;
        J job;
        // When false, the queue server is made to refuse the connection, and a job whose state is
        // unknown counts as not delivered.
        bool readable; // the job's state can be read
        UsbStatus::Reply read;
        bool delivered;
    };
    const Case cases[] = {
        { "printed", J::Completed, true, S::status(0), true },
        { "printed, paper near its end", J::Completed, true, S::status(4), true },
        { "printer offline", J::Completed, true, S::failedRead(1), false },
        { "paper jam", J::Completed, true, S::status(255), false },
        { "paper out", J::Completed, true, S::status(1), false },
        { "job still in the queue", J::Pending, true, S::status(0), false },
        { "job stopped with its printer", J::Stopped, true, S::status(0), false },
        { "job aborted", J::Aborted, true, S::status(0), false },
        { "job cancelled", J::Cancelled, true, S::status(0), false },
        { "job cannot be read", J::Completed, false, S::status(0), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Started anew in each row, so that a bad answer in one row does not decide the next.
        ASSERT_TRUE(startDevice());
        logLines.clear();
        ASSERT_TRUE(device.AlignCAS(2));
        // Job state, server and status are staged after the print. AlignCAS thus succeeds in each
        // row, and only the wait meets the outcome.
        queue.setAllJobs(c.job);
        queue.serverDown = c.readable ? QString() : QStringLiteral("Connection refused");
        status.script({ c.read });
        EXPECT_EQ(device.waitForDelivery(50), c.delivered);
        // The log entry and the result must agree: a delivered print leaves no such entry, an
        // undelivered one does.
        EXPECT_EQ(loggedPart(QStringLiteral("Print not delivered: ")), !c.delivered)
            << logTexts().join(QLatin1Char('|')).toStdString();
        queue.serverDown.clear();
    }
}

TEST_F(UsbPrintServicesTest, AJobThatIsNotPrintedInTimeIsCancelled)
{
    // The printer answers well, but the job never leaves the queue.
    queue.newJobState = PrintQueue::JobState::Pending;
    // Each question about the job moves the test clock on by 7 s, so the limit of 30 s is passed
    // at the fifth, 35 s, without real waiting.
    queue.onJobState = [this](int) { clock.advanceSecs(7); };
    ASSERT_TRUE(device.AlignCAS(2));
    EXPECT_FALSE(device.waitForDelivery(30000));
    EXPECT_TRUE(loggedPart(QStringLiteral("' not printed after 30 s")))
        << logTexts().join(QLatin1Char('|')).toStdString();
    // The job is taken out of the queue once the time is up, so that it cannot come out later
    // after the print was reported as failed.
    EXPECT_EQ(queue.cancelled, QList<int> { 1 });
    EXPECT_TRUE(logged(QStringLiteral("Print job cancelled: job 1 on '") + ReceiptPrinterName
        + QLatin1Char('\'')));
}

TEST_F(UsbPrintServicesTest, ADocumentAQueueRefusesIsNoPrint)
{
    queue.refusingJobs << ReceiptPrinterName;
    EXPECT_FALSE(device.TestCASPrinter(QStringLiteral("Line one"), QString()));
    EXPECT_TRUE(loggedPart(QStringLiteral("is not accepting jobs")))
        << logTexts().join(QLatin1Char('|')).toStdString();
    // The wait after a refused print also gives false, so a caller that ignores the first result
    // still learns of the failure.
    EXPECT_FALSE(device.waitForDelivery(50));
    EXPECT_TRUE(documents.isEmpty());
}

TEST_F(UsbPrintServicesTest, ADocumentThePrintSystemDoesNotTakeIsNoPrint)
{
    // This printer's engine takes the pages but returns false when the document ends, so the
    // failure shows only at the close of the print.
    PrinterObject::instance().setPrinterMaker([] { return std::make_unique<EndFailingPrinter>(); });
    EXPECT_FALSE(device.TestCASPrinter(QStringLiteral("Line one"), QString()));
    EXPECT_FALSE(device.AlignCAS(1));
    EXPECT_TRUE(loggedPart(QStringLiteral("the print system did not take the document")))
        << logTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(documents.isEmpty());

    // The start-up print of a device that was not working fails inside its
    // start: the wait for it tells.
    device.DeviceClose();
    status.script({ ScriptedUsbStatus::status(0) });
    device.AlignCAS(2);
    // The start has used up the first read, so the wait gets another good one. Its false then
    // comes from the print and not from the printer's status.
    status.script({ ScriptedUsbStatus::status(0) });
    EXPECT_FALSE(device.waitForDelivery(50));
    // The maker is kept in the shared printer object and would give later tests the failing
    // printer. The checks above are non-fatal, so this line is reached even when one of them
    // fails.
    PrinterObject::instance().setPrinterMaker(nullptr);
}

} // namespace
