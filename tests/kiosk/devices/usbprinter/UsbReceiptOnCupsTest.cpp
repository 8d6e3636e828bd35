// Both USB receipt printers on the production print queue and status
// monitor against a real cupsd, printing through the print system as the
// kiosk does: a print is delivered only when the printer really printed it,
// and a print the kiosk gave up on never comes out later.
#include "kiosk/devices/printing/CupsPrintQueue.h"
#include "kiosk/devices/printing/CupsUsbStatus.h"
#include "kiosk/devices/printing/PrinterObject.h"
#include "kiosk/devices/usbnotchprinter/frmUserPrinterUSB_NOTCH.h"
#include "kiosk/devices/usbprinter/frmUserPrinterUSB.h"
#include "platform/RegistrySettings.h"
#include "platform/WaitUntil.h"
#include "tests/kiosk/devices/printing/LocalCupsd.h"
#include "tests/kiosk/devices/printing/UsbDeviceFixture.h"

#include <QFile>
#include <QFileInfo>

namespace {

// How each model is reached: the printer object its pages are drawn on.
PrinterObject &pagesOf(frmUserPrinterUSB &)
{
    return PrinterObject::instance();
}
PrinterObject &pagesOf(frmUserPrinterUSB_NOTCH &device)
{
    device.setStatusWait(0);
    return device.printer().device();
}

template <class Device> class UsbReceiptOnCupsTest : public UsbDeviceFixture
{
protected:
    void SetUp() override
    {
        UsbDeviceFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The print system runs on real time.
        Clock::setInstance(nullptr);
        PrinterObject::instance().reset();
        QString reason;
        if (!cupsd.start(&reason))
            GTEST_SKIP() << reason.toStdString();
    }

    void TearDown() override
    {
        device.reset();
        PrinterObject::instance().reset();
        UsbDeviceFixture::TearDown();
    }

    // A new device whose settings name the queue, its events recorded.
    void makeDevice(const QString &queueName)
    {
        device.reset();
        RegistrySettings::SaveSetting(
            Device::AppName, Device::StartUpSection, Device::PrinterNameKey, queueName);
        device = std::make_unique<Device>(&cupsQueue, &cupsStatus);
        device->setSpoolerWaitPause(20);
        pagesOf(*device);
        device->setPrintRelease(&release);
        events.clear();
        const auto hear = [this](const char *name) {
            return [this, name] { events << QString::fromLatin1(name); };
        };
        QObject::connect(device.get(), &ReceiptPrinter::Failure, &receiver, hear("Failure"));
        QObject::connect(device.get(), &ReceiptPrinter::PaperEnd, &receiver, hear("PaperEnd"));
        QObject::connect(
            device.get(), &ReceiptPrinter::ReceiptDelivered, &receiver, hear("ReceiptDelivered"));
    }

    Receipt receipt() const
    {
        Receipt receipt;
        receipt.head
            = ReceiptHead { QStringLiteral("123-456789-0"), QStringLiteral("SAVINGS ACCOUNT"),
                  QStringLiteral("0812345678"), QStringLiteral("MIV001"), clock.now() };
        receipt.customerRef = QStringLiteral("0812345678");
        receipt.chequeCount = 0;
        receipt.totalCents = 1234550;
        receipt.status = QStringLiteral("Accepted");
        return receipt;
    }

    // Hands the receipt over, gives the print release and lets the status
    // poll run until the printer tells how the receipt went.
    void printReceipt()
    {
        device->printReceipt(receipt());
        release.setBlnStartPrint(true);
        for (int tick = 0; tick < 8 && events.isEmpty(); ++tick)
            device->tmrUserPrinterUSB_Timer();
        release.setBlnStartPrint(false);
    }

    // What the queue's printer received.
    static QByteArray received(const QString &file)
    {
        QFile captured(file);
        return captured.open(QIODevice::ReadOnly) ? captured.readAll() : QByteArray();
    }

    LocalCupsd cupsd;
    CupsPrintQueue cupsQueue;
    CupsUsbStatus cupsStatus;
    PrintRelease release;
    std::unique_ptr<Device> device;
    QStringList events;
};

using Models = ::testing::Types<frmUserPrinterUSB, frmUserPrinterUSB_NOTCH>;
TYPED_TEST_SUITE(UsbReceiptOnCupsTest, Models);

enum class Fault { None, Disabled, Rejecting, BackendStopsPrinter, BackendAbortsJob };

TYPED_TEST(UsbReceiptOnCupsTest, OnlyAPrintThePrinterReallyPrintedIsDelivered)
{
    struct Case
    {
        const char *name;
        Fault fault;
        const char *errorPolicy;
    };
    const Case cases[] = {
        { "good queue", Fault::None, "" },
        { "disabled queue", Fault::Disabled, "" },
        { "queue rejecting jobs", Fault::Rejecting, "" },
        { "failing backend, stop-printer", Fault::BackendStopsPrinter, "stop-printer" },
        { "failing backend, abort-job", Fault::BackendAbortsJob, "abort-job" },
    };
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString queue = QStringLiteral("Zarn_Receipt_%1").arg(++number);
        const QString device = this->cupsd.filePath(queue + QStringLiteral(".bin"));
        const bool failingBackend
            = c.fault == Fault::BackendStopsPrinter || c.fault == Fault::BackendAbortsJob;
        ASSERT_TRUE(this->cupsd.addPrinter(queue,
            failingBackend ? QStringLiteral("fail:") : QStringLiteral("capture:") + device,
            QString::fromLatin1(c.errorPolicy)));
        const auto applyFault = [&] {
            if (c.fault == Fault::Disabled) {
                ASSERT_TRUE(this->cupsd.setEnabled(queue, false));
            }
            if (c.fault == Fault::Rejecting) {
                ASSERT_TRUE(this->cupsd.setAccepting(queue, false));
            }
        };

        // The customer's receipt.
        this->makeDevice(queue);
        ASSERT_TRUE(this->device->open(false));
        applyFault();
        this->printReceipt();
        const bool good = c.fault == Fault::None;
        EXPECT_EQ(this->events.count(QStringLiteral("ReceiptDelivered")), good ? 1 : 0)
            << this->events.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(this->events.contains(QStringLiteral("Failure")), !good)
            << this->logTexts().join(QLatin1Char('|')).toStdString();

        // A maintenance print on the same queue, put right and then made
        // to fail the same way.
        this->device->close();
        ASSERT_TRUE(this->cupsd.setEnabled(queue, true));
        ASSERT_TRUE(this->cupsd.setAccepting(queue, true));
        ASSERT_TRUE(this->device->open(false));
        applyFault();
        const bool printed = this->device->testPrint(QStringLiteral("Line one"), QString())
            && this->device->waitForDelivery(20000);
        EXPECT_EQ(printed, good) << this->logTexts().join(QLatin1Char('|')).toStdString();

        // Nothing the kiosk gave up on is left to print for the next
        // customer, also once the queue works again.
        EXPECT_EQ(this->cupsd.unfinishedJobs(queue), 0);
        if (good) {
            EXPECT_TRUE(
                waitUntil([&] { return this->received(device).count("%PDF") == 2; }, 10000));
        } else if (!failingBackend) {
            ASSERT_TRUE(this->cupsd.setEnabled(queue, true));
            ASSERT_TRUE(this->cupsd.setAccepting(queue, true));
            waitFor(1500);
            EXPECT_EQ(this->received(device), QByteArray());
        }
        this->device->close();
    }
}

TYPED_TEST(UsbReceiptOnCupsTest, AServerThatIsGoneIsNamedAndNothingIsDelivered)
{
    const QString queue = QStringLiteral("Zarn_Receipt");
    ASSERT_TRUE(this->cupsd.addPrinter(queue));
    this->makeDevice(queue);
    ASSERT_TRUE(this->device->open(false));
    this->cupsd.stop();

    this->printReceipt();
    EXPECT_EQ(this->events.count(QStringLiteral("ReceiptDelivered")), 0);
    EXPECT_TRUE(this->events.contains(QStringLiteral("Failure")));
    EXPECT_FALSE(this->device->testPrint(QStringLiteral("Line one"), QString())
        && this->device->waitForDelivery(5000));

    // Down at the start: the log says the server cannot be reached, not that
    // the queue's name is wrong.
    this->makeDevice(queue);
    this->logLines.clear();
    EXPECT_FALSE(this->device->open(false));
    EXPECT_TRUE(this->events.contains(QStringLiteral("Failure")));
    EXPECT_FALSE(this->logged(QStringLiteral("'Zarn_Receipt' is an invalid printer name.")));
    EXPECT_TRUE(this->loggedPart(QStringLiteral("The print server cannot be reached")))
        << this->logTexts().join(QLatin1Char('|')).toStdString();
}

} // namespace
