#include "kiosk/devices/printerconfig/frmPrinterConfig.h"
#include "kiosk/foundation/ProgramFlags.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "tests/support/TempSite.h"

#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

class frmPrinterConfigTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(site.isValid() && site.start()) << site.error().toStdString(); }

    QString stored() const
    {
        return gSettings.IniObject->ReadINI(QStringLiteral("Printer"), QStringLiteral("Printer Type"), gSettings.IniFile);
    }

    TempSite site;
};

TEST_F(frmPrinterConfigTest, OnlyTheExactSerialTextChoosesTheSerialPrinter)
{
    const std::pair<const char *, int> cases[] = {
        { "Serial Printer", 0 }, { "serial printer", 1 }, { "USB Printer", 1 }, { "", 1 }, { "Serial", 1 },
    };
    for (const auto &[text, expected] : cases) {
        site.setIni(QStringLiteral("Printer"), QStringLiteral("Printer Type"), QString::fromLatin1(text));
        frmPrinterConfig::init();
        EXPECT_EQ(gFlags.UsbPrinterInUse, expected) << text;
    }
}

TEST_F(frmPrinterConfigTest, MissingFileChoosesUsb)
{
    gSettings.IniFile = site.path() + QStringLiteral("missing.ini");
    gFlags.UsbPrinterInUse = 0;
    frmPrinterConfig::init();
    EXPECT_EQ(gFlags.UsbPrinterInUse, 1);
}

TEST_F(frmPrinterConfigTest, WindowShowsTheStoredChoiceAndSavesAnother)
{
    site.setIni(QStringLiteral("Printer"), QStringLiteral("Printer Type"), {});
    frmPrinterConfig window;
    EXPECT_TRUE(window.optUSB->isChecked());
    window.optSerial->setChecked(true);
    window.cmdSaveSetting_Click();
    EXPECT_EQ(stored(), QStringLiteral("Serial Printer"));
    // Storing does not switch the running program's printer.
    EXPECT_EQ(gFlags.UsbPrinterInUse, 1);
}

TEST_F(frmPrinterConfigTest, ConfigurationWritesTheChoiceOnlyAfterThePrinterWindowCloses)
{
    site.setIni(QStringLiteral("Printer"), QStringLiteral("Printer Type"), QStringLiteral("USB Printer"));
    frmPrinterConfig window;
    window.optSerial->setChecked(true);
    QString storedWhileOpen;
    frmPrinterConfig::showSerialPrinterSettings = [&](QWidget *) { storedWhileOpen = stored(); };
    window.cmdConfig_Click();
    frmPrinterConfig::showSerialPrinterSettings = nullptr;
    EXPECT_EQ(storedWhileOpen, QStringLiteral("USB Printer"));
    EXPECT_EQ(stored(), QStringLiteral("Serial Printer"));
    window.cmdCancel_Click();
    EXPECT_EQ(stored(), QStringLiteral("Serial Printer"));
}

} // namespace
