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
        device.isPaperAvailable = true;
        logLines.clear();
        documents.clear();
    }

    QString reportFile(const QStringList &lines)
    {
        const QString name = site.path() + QStringLiteral("report.txt");
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        for (const QString &line : lines)
            file.write((line + QStringLiteral("\r\n")).toUtf8());
        return name;
    }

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
    const std::pair<int, int> cases[] = { { 35, 12 }, { 36, 11 } };
    for (const auto &[count, paper] : cases) {
        documents.clear();
        ASSERT_TRUE(device.PrintLog(reportFile(numbered(count))));
        ASSERT_EQ(documents.size(), 1);
        EXPECT_EQ(documents[0].paperSize, paper) << count;
        EXPECT_EQ(documents[0].texts(), numbered(count) << QStringLiteral(" "));
        EXPECT_EQ(documents[0].texts().size(), count + 1);
    }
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
    ASSERT_TRUE(device.PrintLog(reportFile({ QStringLiteral("a"), QStringLiteral("!-"), QStringLiteral("b"),
                                             QStringLiteral("!- page two ends"), QStringLiteral("c") })));
    ASSERT_EQ(documents.size(), 3);
    EXPECT_EQ(documents[0].texts(), (QStringList { QStringLiteral("a"), QStringLiteral(" ") }));
    EXPECT_EQ(documents[1].texts(), (QStringList { QString(), QStringLiteral("b"), QStringLiteral(" ") }));
    EXPECT_EQ(documents[2].texts(), (QStringList { QString(), QStringLiteral("c"), QStringLiteral(" ") }));
}

TEST_F(UsbPrintServicesTest, AnEmptyFilePrintsOneBlankPage)
{
    ASSERT_TRUE(device.PrintLog(reportFile({})));
    ASSERT_EQ(documents.size(), 1);
    EXPECT_EQ(documents[0].texts(), QStringList { QStringLiteral(" ") });
}

TEST_F(UsbPrintServicesTest, NoPaperOrNoFileGiveFalseButLeaveTheDeviceWorking)
{
    device.isPaperAvailable = false;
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
    EXPECT_EQ(PrinterObject::instance().font().pointSize(), 10);
}

TEST_F(UsbPrintServicesTest, PrintLogWaitsForTheQueueToEmpty)
{
    queue.jobs[ReceiptPrinterName] = 2;
    queue.onJobCount = [this] {
        if (queue.calls.count(QStringLiteral("Jobs:") + ReceiptPrinterName) >= 3)
            queue.jobs[ReceiptPrinterName] = 0;
    };
    ASSERT_TRUE(device.PrintLog(reportFile(numbered(2))));
    EXPECT_EQ(queue.calls.count(QStringLiteral("Jobs:") + ReceiptPrinterName), 3);
}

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
    EXPECT_EQ(PrinterObject::instance().PaperSize(), 11);
    EXPECT_TRUE(loggedPart(QStringLiteral("- TestCASPrinter failled.")));
}

TEST_F(UsbPrintServicesTest, AlignCasOnAWorkingDevice)
{
    EXPECT_TRUE(device.AlignCAS(1));
    ASSERT_EQ(documents.size(), 1);
    EXPECT_EQ(documents[0].paperSize, frmUserPrinterUSB::CasFormPaperSize);
    EXPECT_EQ(documents[0].texts(), QStringList { QString() });
    EXPECT_TRUE(logLines.isEmpty());

    EXPECT_TRUE(device.AlignCAS(2));
    ASSERT_EQ(documents.size(), 2);
    EXPECT_EQ(documents[1].texts().size(), 25);
}

TEST_F(UsbPrintServicesTest, AlignCasStartsADeviceThatIsNotWorking)
{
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

TEST_F(UsbPrintServicesTest, APrintIsDeliveredOnceItsJobLeftTheQueueOfAPrinterThatAnswersWell)
{
    using S = ScriptedUsbStatus;
    struct Case
    {
        const char *name;
        int jobsLeft; // -1: the queue cannot be read
        UsbStatus::Reply read;
        bool delivered;
    };
    const Case cases[] = {
        { "printed", 0, S::status(0), true },
        { "printed, paper near its end", 0, S::status(4), true },
        { "printer offline", 0, S::failedRead(1), false },
        { "paper jam", 0, S::status(255), false },
        { "paper out", 0, S::status(1), false },
        { "job still in the queue", 1, S::status(0), false },
        { "queue cannot be read", -1, S::status(0), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(startDevice());
        logLines.clear();
        ASSERT_TRUE(device.AlignCAS(2));
        queue.printers = c.jobsLeft < 0 ? QStringList { OfficePrinter } : QStringList { OfficePrinter, ReceiptPrinterName };
        queue.jobs[ReceiptPrinterName] = qMax(0, c.jobsLeft);
        status.script({ c.read });
        EXPECT_EQ(device.waitForDelivery(50), c.delivered);
        EXPECT_EQ(loggedPart(QStringLiteral("Print not delivered: ")), !c.delivered)
            << logTexts().join(QLatin1Char('|')).toStdString();
        queue.printers = { OfficePrinter, ReceiptPrinterName };
    }
}

TEST_F(UsbPrintServicesTest, ADocumentThePrintSystemDoesNotTakeIsNoPrint)
{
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
    status.script({ ScriptedUsbStatus::status(0) });
    EXPECT_FALSE(device.waitForDelivery(50));
    PrinterObject::instance().setPrinterMaker(nullptr);
}

} // namespace
