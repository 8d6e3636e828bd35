/*
 * Checks how the serial printer's stored settings travel between the registry, the driver and its
 * settings dialog. A test stores text values, lets init or LoadSet read them into the driver, and
 * then compares the driver's settings, what the fake engine was opened with and what the dialog
 * shows. The dialog's handlers are called directly after a control is changed, so no event loop is
 * needed. The last two tests cover the debug file's size limit and the text listing of a print
 * queue.
 */
#include "kiosk/devices/printing/frmUserPrinterDialog.h"
#include "tests/kiosk/devices/serialprinter/PrinterFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QRadioButton>

namespace {

class SettingsTest : public PrinterFixture
{
protected:
    static void store(const QString &key, const QString &value)
    {
        RegistrySettings::SaveSetting(frmUserPrinter::AppName, frmUserPrinter::StartUpSection, key, value);
    }
    static QString stored(const QString &key)
    {
        return RegistrySettings::GetSetting(frmUserPrinter::AppName, frmUserPrinter::StartUpSection, key);
    }
};

TEST_F(SettingsTest, DefaultsWithNothingStored)
{
    ASSERT_TRUE(printer->init(false));
    // The engine gets the number in the COM name, while the stored port is a list index from 0:
    // index 0 is shown as COM1.
    EXPECT_EQ(engine->lastPort, 3);
    EXPECT_EQ(engine->lastBaud, 230400);
    EXPECT_EQ(printer->settings().Eject, 1);
    frmUserPrinterDialog dialog(*printer);
    EXPECT_EQ(dialog.cobComPort->currentText(), QStringLiteral("COM3"));
    EXPECT_TRUE(dialog.opt230400->isChecked());
    EXPECT_FALSE(dialog.opt115200->isChecked());
    EXPECT_TRUE(dialog.chkEjectPaper->isChecked());
}

TEST_F(SettingsTest, UnlistedSpeedIsUsedAndKept)
{
    store(QStringLiteral("Printer Baud Rate"), QStringLiteral("9600"));
    ASSERT_TRUE(printer->init(false));
    EXPECT_EQ(engine->lastBaud, 9600);
    frmUserPrinterDialog dialog(*printer);
    // No button stands for 9600, so the dialog falls back to showing 230400. OK without a click on
    // a speed must not write that fallback over the stored 9600.
    EXPECT_TRUE(dialog.opt230400->isChecked());
    dialog.OKButton_Click();
    EXPECT_EQ(stored(QStringLiteral("Printer Baud Rate")), QStringLiteral("9600"));
}

TEST_F(SettingsTest, OkStoresAndCancelRestores)
{
    printer->LoadSet(frmUserPrinter::StartUpSection);
    {
        frmUserPrinterDialog dialog(*printer);
        dialog.cobComPort->setCurrentIndex(0);
        dialog.cobComPort_Click();
        dialog.opt115200->setChecked(true);
        dialog.opt115200_Click();
        dialog.chkEjectPaper->setChecked(false);
        dialog.chkEjectPaper_Click();
        dialog.OKButton_Click();
    }
    EXPECT_EQ(stored(QStringLiteral("Printer Port")), QStringLiteral("0"));
    EXPECT_EQ(stored(QStringLiteral("Printer Baud Rate")), QStringLiteral("115200"));
    EXPECT_EQ(stored(QStringLiteral("Eject")), QStringLiteral("0"));

    frmUserPrinterDialog dialog(*printer);
    dialog.cobComPort->setCurrentIndex(4);
    dialog.cobComPort_Click();
    dialog.opt230400->setChecked(true);
    dialog.opt230400_Click();
    // The handlers change the driver's settings at once, before OK. Cancel therefore has to bring
    // back the values the first dialog stored: index 0 and 115200.
    EXPECT_EQ(printer->settings().PortIndex, 4);
    dialog.CancelButton_Click();
    EXPECT_EQ(printer->settings().PortIndex, 0);
    EXPECT_EQ(printer->settings().BaudRate, 115200);
    EXPECT_EQ(dialog.cobComPort->currentText(), QStringLiteral("COM1"));
    EXPECT_TRUE(dialog.opt115200->isChecked());
}

TEST_F(SettingsTest, StoredValueThatIsNotANumber)
{
    store(QStringLiteral("Printer Port"), QStringLiteral("4"));
    store(QStringLiteral("Eject"), QStringLiteral("yes"));
    EXPECT_FALSE(printer->LoadSet(frmUserPrinter::StartUpSection));
    // The port read before the bad Eject value stays loaded although LoadSet reports failure.
    EXPECT_EQ(printer->settings().PortIndex, 4);
    EXPECT_TRUE(logged(QStringLiteral("Procedure: LoadSet")));
}

TEST_F(SettingsTest, ClosingTheDialogLeavesThePrinterRunning)
{
    ASSERT_TRUE(printer->init(false));
    {
        frmUserPrinterDialog dialog(*printer);
        dialog.CancelButton_Click();
    }
    EXPECT_TRUE(printer->Working());
    EXPECT_TRUE(printer->tickRunning());
    EXPECT_EQ(engine->stops, 0);
}

TEST_F(SettingsTest, DebugFileIsStartedAgainOnlyAboveOneMegabyte)
{
    const QString name = gSettings.AppPath + QStringLiteral("logdebug.txt");
    for (const qint64 size : { qint64(1048576), qint64(1048577) }) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'x'));
        file.close();
        frmUserPrinter::LogDebug(QStringLiteral("line"));
        // The added line takes 6 bytes, four letters and a two-byte line end. At exactly 1048576
        // bytes it is appended; one byte more and the file starts again with just those 6.
        EXPECT_EQ(QFileInfo(name).size(), size == 1048576 ? size + 6 : 6) << size;
    }
}

TEST_F(SettingsTest, BytesToStrListsTheTextEntries)
{
    openPrinter();
    printer->PrintLine(QStringLiteral("abc"), false);
    EXPECT_EQ(printer->BytesToStr(printer->EnglishQueue()), QStringLiteral("abc\r\n\r\n"));
}

} // namespace
