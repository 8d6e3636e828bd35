/*
 * Checks how the printer choice travels between the INI setting, the configuration window and the
 * printer in use. The window reads the stored name when it is built and writes it on saving or
 * after the model's settings were shown, while frmPrinterConfig::init hands the stored name to the
 * single ReceiptPrinters instance. That instance outlives a test, so tests that switch it put the
 * USB printer back. Models the window does not offer must survive a visit to it unchanged.
 */
#include "kiosk/devices/printerconfig/frmPrinterConfig.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinterModels.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinters.h"
#include "kiosk/devices/usbnotchprinter/frmUserPrinterUSB_NOTCH.h"
#include "kiosk/foundation/ProgramFlags.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "tests/support/TempSite.h"

#include <QFileInfo>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

class frmPrinterConfigTest : public ::testing::Test
{
protected:
    // A failed ASSERT in SetUp skips the test body, so no test goes on to write settings without a
    // started site.
    void SetUp() override { ASSERT_TRUE(site.isValid() && site.start()) << site.error().toStdString(); }

    // Reads the INI file anew on each call, so it shows what was really saved and not what a
    // window holds.
    QString stored() const
    {
        return gSettings.IniObject->ReadINI(QStringLiteral("Printer"), QStringLiteral("Printer Type"), gSettings.IniFile);
    }

    // The model the one owner of the printer in use took.
    static QString inUse() { return ReceiptPrinters::instance().choice(); }

    TempSite site;
};

TEST_F(frmPrinterConfigTest, TheNotchPrinterIsTakenWhenNamedButNotOffered)
{
    site.setIni(QStringLiteral("Printer"), QStringLiteral("Printer Type"), QStringLiteral("USB Notch Printer"));
    // init takes its choice from the setting, so the name must be written before this call.
    frmPrinterConfig::init();
    EXPECT_EQ(inUse(), QStringLiteral("USB Notch Printer"));
    EXPECT_EQ(&ReceiptPrinters::instance().inUse(), &frmUserPrinterUSB_NOTCH::instance());

    frmPrinterConfig window;
    QStringList offered;
    for (const QRadioButton *button : std::as_const(window.modelButtons))
        offered << button->text();
    EXPECT_EQ(offered, (QStringList { frmPrinterConfig::UsbPrinter, frmPrinterConfig::SerialPrinter }));
    // WindowShowsTheStoredChoiceAndSavesAnother expects the USB printer in use, and the Notch
    // choice would otherwise carry over to it.
    ReceiptPrinters::instance().choose(frmPrinterConfig::UsbPrinter);
}

TEST_F(frmPrinterConfigTest, AModelTheWindowDoesNotOfferStaysAsItIs)
{
    for (const QString &model : { QStringLiteral("USB Notch Printer"), QStringLiteral("Serial Plain Paper Printer") }) {
        SCOPED_TRACE(model.toStdString());
        site.setIni(QStringLiteral("Printer"), QStringLiteral("Printer Type"), model);
        {
            // The inner block ends this window before the second one is built, so the two do not
            // overlap.
            frmPrinterConfig window;
            for (const QRadioButton *button : std::as_const(window.modelButtons))
                EXPECT_FALSE(button->isChecked()) << button->text().toStdString();
            QString shownModel;
            // Stands in for the step that shows the settings and records which model was passed to
            // it.
            window.showModelSettings = [&](const ReceiptPrinterModel &shown, QWidget *) { shownModel = shown.choice; };
            window.cmdConfig_Click();
            EXPECT_EQ(shownModel, model) << "the settings of the site's own printer";
            EXPECT_EQ(stored(), model);
            // With no button checked, saving has no new choice to write and must leave the stored
            // name alone.
            window.cmdSaveSetting_Click();
            EXPECT_EQ(stored(), model);
        }
        // Choosing an offered model still changes it.
        frmPrinterConfig window;
        window.optSerial->setChecked(true);
        window.cmdSaveSetting_Click();
        EXPECT_EQ(stored(), frmPrinterConfig::SerialPrinter);
    }
    ReceiptPrinters::instance().choose(frmPrinterConfig::UsbPrinter);
}

TEST_F(frmPrinterConfigTest, WindowShowsTheStoredChoiceAndSavesAnother)
{
    // With an empty setting the window falls back to the USB button.
    site.setIni(QStringLiteral("Printer"), QStringLiteral("Printer Type"), {});
    frmPrinterConfig window;
    EXPECT_TRUE(window.optUSB->isChecked());
    window.optSerial->setChecked(true);
    window.cmdSaveSetting_Click();
    EXPECT_EQ(stored(), QStringLiteral("Serial Printer"));
    // Storing does not switch the running program's printer.
    EXPECT_EQ(inUse(), frmPrinterConfig::UsbPrinter);
}

TEST_F(frmPrinterConfigTest, ConfigurationWritesTheChoiceOnlyAfterThePrinterWindowCloses)
{
    site.setIni(QStringLiteral("Printer"), QStringLiteral("Printer Type"), QStringLiteral("USB Printer"));
    frmPrinterConfig window;
    window.optSerial->setChecked(true);
    QString storedWhileOpen;
    QString shownModel;
    // This runs while cmdConfig_Click is still busy, so stored() here catches the value from
    // before the new choice is written.
    window.showModelSettings = [&](const ReceiptPrinterModel &model, QWidget *) {
        shownModel = model.choice;
        storedWhileOpen = stored();
    };
    window.cmdConfig_Click();
    EXPECT_EQ(shownModel, frmPrinterConfig::SerialPrinter) << "the chosen model's own settings";
    EXPECT_EQ(storedWhileOpen, QStringLiteral("USB Printer"));
    EXPECT_EQ(stored(), QStringLiteral("Serial Printer"));
    // Cancelling afterwards does not take back the choice that the configuration step has written.
    window.cmdCancel_Click();
    EXPECT_EQ(stored(), QStringLiteral("Serial Printer"));
}

TEST_F(frmPrinterConfigTest, ThePlainPaperPrinterIsNotOfferedAndItsPicturesAreInstalled)
{
    frmPrinterConfig window;
    QStringList offered;
    for (const QRadioButton *button : std::as_const(window.modelButtons))
        offered << button->text();
    EXPECT_EQ(offered, (QStringList { frmPrinterConfig::UsbPrinter, frmPrinterConfig::SerialPrinter }));

    // The new site holds a placeholder of every picture the plain-paper
    // printer prints, under its exact name in the image folder.
    for (const char *name : { "HeadEn.bmp", "HeadCh.bmp", "drawline.bmp", "ETailnote.bmp", "CTailnote.bmp", "Head.bmp" }) {
        // The name is joined straight onto ImgPath, so that path has to end with a separator. An
        // empty file would not pass as a placeholder.
        const QFileInfo picture(gSettings.ImgPath + QString::fromLatin1(name));
        EXPECT_TRUE(picture.isFile() && picture.size() > 0) << name;
    }
}

} // namespace
