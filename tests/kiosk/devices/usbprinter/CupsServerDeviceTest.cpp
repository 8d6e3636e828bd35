#include "kiosk/devices/printing/CupsPrintQueue.h"
#include "kiosk/devices/printing/CupsUsbStatus.h"
#include "platform/RegistrySettings.h"
#include "tests/kiosk/devices/printing/LocalCupsd.h"
#include "tests/kiosk/devices/usbprinter/UsbPrinterFixture.h"

namespace {

const QString TestQueue = QStringLiteral("Zarn_Receipt");

// The live USB printer on the production print queue and status monitor
// against a real cupsd, where one can be started.
class CupsServerDeviceTest : public UsbPrinterFixture
{
protected:
    void SetUp() override
    {
        UsbPrinterFixture::SetUp();
        QString reason;
        if (!cupsd.start(&reason))
            GTEST_SKIP() << reason.toStdString();
        ASSERT_TRUE(cupsd.addPrinter(TestQueue));
    }

    LocalCupsd cupsd;
};

TEST_F(CupsServerDeviceTest, DeviceStartsOnTheCupsQueue)
{
    RegistrySettings::SaveSetting(frmUserPrinterUSB::AppName, frmUserPrinterUSB::StartUpSection,
                                  frmUserPrinterUSB::PrinterNameKey, TestQueue);
    CupsPrintQueue cupsQueue;
    CupsUsbStatus cupsStatus;
    frmUserPrinterUSB printer(&cupsQueue, &cupsStatus);
    cupsQueue.control(TestQueue, PrintQueue::Command::Pause);
    ASSERT_GT(cupsd.submitJob(TestQueue), 0);

    ASSERT_TRUE(printer.init(1000, false));
    EXPECT_TRUE(logged(QStringLiteral("Firmware Version: not reported by CUPS")));
    EXPECT_TRUE(logged(QStringLiteral("Printer Normal: 0x0003-0x0000")));
    // The start purged the queue and resumed it.
    EXPECT_EQ(printer.GetSpoolerJob(), 0);
    EXPECT_FALSE(logged(QStringLiteral("Failed to Resume Spooler!")));
    EXPECT_FALSE(logged(QStringLiteral("Failed to Purge Spooler!")));
}

} // namespace
