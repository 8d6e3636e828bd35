/*
 * Drives the notch printer through a real cupsd instead of the fake queue and scripted monitor of
 * the base fixture. SetUp starts the daemon, adds a raw queue that captures its jobs in a file and
 * makes that queue the configured printer. Each test then builds its own device on the CUPS queue
 * and status classes and checks the captured bytes or the log.
 */
#include "kiosk/devices/printing/CupsPrintQueue.h"
#include "kiosk/devices/printing/CupsUsbStatus.h"
#include "kiosk/devices/usbnotchprinter/NotchAdminPassword.h"
#include "platform/WaitUntil.h"
#include "tests/kiosk/devices/printing/LocalCupsd.h"
#include "tests/kiosk/devices/usbnotchprinter/NotchPrinterFixture.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString RawQueue = QStringLiteral("Zarn_Notch_Raw");

// The notch printer on a raw queue of a real cupsd that captures what the
// printer would receive.
class NotchPrinterCupsTest : public NotchPrinterFixture
{
protected:
    void SetUp() override
    {
        NotchPrinterFixture::SetUp();
        QString reason;
        if (!cupsd.start(&reason))
            GTEST_SKIP() << reason.toStdString();
        ASSERT_TRUE(cupsd.addPrinter(RawQueue, QStringLiteral("capture:") + captured()));
        // Replaces the fake queue's name that the base SetUp has just stored.
        RegistrySettings::SaveSetting(frmUserPrinterUSB_NOTCH::AppName, frmUserPrinterUSB_NOTCH::StartUpSection,
                                      frmUserPrinterUSB_NOTCH::PrinterNameKey, RawQueue);
    }

    QString captured() const { return cupsd.filePath(QStringLiteral("printer.bin")); }

    LocalCupsd cupsd;
    CupsPrintQueue cupsQueue;
    CupsUsbStatus cupsStatus;
};

TEST_F(NotchPrinterCupsTest, SetNotchReachesThePrinterOnlyWithTheRightPassword)
{
    frmUserPrinterUSB_NOTCH printer(&cupsQueue, &cupsStatus);
    printer.Form_Load();
    ASSERT_TRUE(printer.printerFound());
    site.setIni(QStringLiteral("Printer"), QStringLiteral("NotchAdminHash"),
                NotchAdminPassword::make(QStringLiteral("right"), QByteArray("pepper-salt"), 2000));
    printer.cboNotchDistance = QStringLiteral("30");

    // One answer is used per click: a wrong password, an empty one, then the right one.
    prompter.textAnswers = { QStringLiteral("wrong"), QString(), QStringLiteral("right") };
    printer.cmdSetNotch_Click();
    printer.cmdSetNotch_Click();
    EXPECT_EQ(prompter.boxes.size(), 2);
    printer.cmdSetNotch_Click();
    ASSERT_EQ(prompter.boxes.size(), 4);
    EXPECT_EQ(prompter.boxes[2].title, QStringLiteral("Reset Notch Confirmation"));
    EXPECT_EQ(prompter.boxes[3].title, QStringLiteral("Success!"));

    // The last byte, 0x1E, is the chosen distance of 30. The length is given because the command
    // holds a zero byte, at which a plain C string would end.
    const QByteArray command("\x1D\xE7\x00\x1E", 4);
    EXPECT_TRUE(waitUntil([&] { return QFileInfo(captured()).size() >= command.size(); }, 10000));
    QFile file(captured());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file must hold this command and nothing else, which also shows that the two refused
    // clicks sent nothing.
    EXPECT_EQ(file.readAll(), command);
}

TEST_F(NotchPrinterCupsTest, StartsAndResetsOnTheCupsQueueAndLogsWhatReallyHappened)
{
    frmUserPrinterUSB_NOTCH printer(&cupsQueue, &cupsStatus);
    // A limit of 0 still allows one reset, so the recovery below gives up after its first try.
    printer.ReinitText = QStringLiteral("0");
    ASSERT_TRUE(printer.init(1000, false));
    EXPECT_TRUE(logged(QStringLiteral("Firmware Version: not reported by CUPS")));
    EXPECT_TRUE(logged(QStringLiteral("Printer Normal: 0x0003-0x0000")));
    // CUPS cannot reset a USB printer: the reset is logged as failed.
    logLines.clear();
    EXPECT_NE(printer.RecoverPrinter(), 0);
    EXPECT_TRUE(logged(QStringLiteral("Failed to Recovered Printer for (1) time!")));
    EXPECT_FALSE(loggedPart(QStringLiteral("Successfully Recovered")));
}

} // namespace
