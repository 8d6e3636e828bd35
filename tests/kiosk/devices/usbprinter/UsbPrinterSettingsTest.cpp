/*
 * Checks how the settings dialog and the printer device it is built on share one configuration.
 * The dialog works directly on the fixture's device: numbers typed into its boxes land in the
 * device at once, while OK writes the printer name to the registry and Cancel goes back to the
 * stored one. A name that matches no printer can be saved, but the next start with it fails. The
 * spooler buttons take another route, through the shared PrinterObject and the fixture's queue, so
 * the tests set that object's device name before they click.
 */
#include "kiosk/devices/printerconfig/frmPrinterConfig.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinterModels.h"
#include "kiosk/devices/usbprinter/frmUserPrinterUSBDialog.h"
#include "platform/RegistrySettings.h"
#include "tests/kiosk/devices/usbprinter/UsbPrinterFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QLineEdit>
#include <QTimer>

namespace {

class UsbPrinterSettingsTest : public UsbPrinterFixture
{
protected:
    QString stored() const
    {
        // Reads the registry itself, so a test can tell the saved name from the one the device
        // currently holds.
        return RegistrySettings::GetSetting(frmUserPrinterUSB::AppName, frmUserPrinterUSB::StartUpSection,
                                            frmUserPrinterUSB::PrinterNameKey);
    }
};

TEST_F(UsbPrinterSettingsTest, WithoutAStoredNameTheDefaultPrinterIsChosen)
{
    frmUserPrinterUSBDialog dialog(device);
    EXPECT_EQ(dialog.cobPrinters->currentText(), ReceiptPrinterName);
    EXPECT_EQ(dialog.cobPrinters->count(), 2);
    EXPECT_TRUE(device.printerFound());
    EXPECT_EQ(device.selectedPrinter(), ReceiptPrinterName);
    EXPECT_EQ(dialog.ReinitText->text(), QStringLiteral("3"));
    EXPECT_EQ(dialog.PollTimeText->text(), QStringLiteral("1000"));
    EXPECT_EQ(device.MyPaperSize, 11);
    EXPECT_EQ(device.My120Papersize, 12);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("USB Printer setup.."));
}

TEST_F(UsbPrinterSettingsTest, OkStoresEvenAnUnknownNameAndTheNextStartFails)
{
    {
        frmUserPrinterUSBDialog dialog(device);
        dialog.cobPrinters->setCurrentText(QStringLiteral("Typed Printer"));
        // OK saves the text as typed without refusing it; that the name is invalid shows only in
        // printerFound() and at the next start.
        dialog.cmdOk_Click();
    }
    EXPECT_EQ(stored(), QStringLiteral("Typed Printer"));
    EXPECT_FALSE(device.printerFound());
    EXPECT_FALSE(startDevice());
    EXPECT_TRUE(logged(QStringLiteral("'Typed Printer' is an invalid printer name.")));
}

TEST_F(UsbPrinterSettingsTest, CancelBringsBackTheSavedName)
{
    RegistrySettings::SaveSetting(frmUserPrinterUSB::AppName, frmUserPrinterUSB::StartUpSection,
                                  frmUserPrinterUSB::PrinterNameKey, OfficePrinter);
    frmUserPrinterUSBDialog dialog(device);
    EXPECT_EQ(dialog.cobPrinters->currentText(), OfficePrinter);
    dialog.cobPrinters->setCurrentText(ReceiptPrinterName);
    dialog.cmdCancel_Click();
    // Cancel has three places to keep in step: the device's name, the printer it selected and the
    // registry value.
    EXPECT_EQ(device.cobPrinters, OfficePrinter);
    EXPECT_EQ(device.selectedPrinter(), OfficePrinter);
    EXPECT_EQ(stored(), OfficePrinter);
}

TEST_F(UsbPrinterSettingsTest, SelectionIsExactIncludingLetterCase)
{
    device.cobPrinters = QStringLiteral("office laser");
    // ProgramSet() does the matching for the name just assigned, and a failed match leaves the
    // selection empty.
    device.ProgramSet();
    EXPECT_FALSE(device.printerFound());
    EXPECT_TRUE(device.selectedPrinter().isEmpty());
    device.cobPrinters = OfficePrinter;
    device.ProgramSet();
    EXPECT_TRUE(device.printerFound());
}

TEST_F(UsbPrinterSettingsTest, BoxesEditTheDeviceAndReloadWithDefaults)
{
    {
        frmUserPrinterUSBDialog dialog(device);
        dialog.ReinitText->setText(QStringLiteral("7"));
        dialog.PollTimeText->setText(QStringLiteral("500"));
        EXPECT_EQ(device.ReinitText, QStringLiteral("7"));
        EXPECT_EQ(device.PollTimeText, QStringLiteral("500"));
        ASSERT_TRUE(startDevice());
        // The start turns the text "7" into the numeric recheck limit, though OK has not been
        // pressed yet.
        EXPECT_EQ(device.recheckLimit(), 7);
        dialog.cmdOk_Click();
    }
    frmUserPrinterUSBDialog again(device);
    // A second dialog on the same device shows 3 again: OK does not carry the edited 7 over.
    EXPECT_EQ(again.ReinitText->text(), QStringLiteral("3"));
}

TEST_F(UsbPrinterSettingsTest, ClosingTheDialogStopsTheDeviceTimers)
{
    ASSERT_TRUE(startDevice());
    frmUserPrinterUSBDialog dialog(device);
    dialog.cmdOk_Click();
    EXPECT_FALSE(device.tmrUserPrinterUSB->isActive());
    EXPECT_FALSE(device.tmrReinitTries->isActive());
}

TEST_F(UsbPrinterSettingsTest, GetSpoolerJobShowsTheCountOrTheError)
{
    PrinterObject::instance().setDeviceName(ReceiptPrinterName);
    frmUserPrinterUSBDialog dialog(device);
    dialog.cmdGetSpoolerJob->click();
    queue.jobs[ReceiptPrinterName] = 2;
    dialog.cmdGetSpoolerJob->click();
    // The count is asked for PrinterObject's device, so renaming it makes the query fail although
    // the dialog is untouched.
    PrinterObject::instance().setDeviceName(QStringLiteral("Gone"));
    dialog.cmdGetSpoolerJob->click();
    ASSERT_EQ(prompter.boxes.size(), 3);
    EXPECT_EQ(prompter.boxes[0].title, QStringLiteral("Prn Spooler Info"));
    EXPECT_EQ(prompter.boxes[0].text, QStringLiteral("There are 0 Jobs left in the Spooler."));
    EXPECT_EQ(prompter.boxes[0].icon, Prompter::Icon::Information);
    EXPECT_EQ(prompter.boxes[1].text, QStringLiteral("There are 2 Jobs left in the Spooler."));
    EXPECT_EQ(prompter.boxes[2].title, QStringLiteral("Get Spool Error"));
    EXPECT_EQ(prompter.boxes[2].text, QStringLiteral("Unable to Retrieve Spooler Job"));
    EXPECT_EQ(prompter.boxes[2].icon, Prompter::Icon::Exclamation);
}

TEST_F(UsbPrinterSettingsTest, QueueButtonsWorkOnTheCurrentPrinter)
{
    PrinterObject::instance().setDeviceName(ReceiptPrinterName);
    frmUserPrinterUSBDialog dialog(device);
    // Drops the calls recorded up to here, so the list below holds the three clicks alone and in
    // order.
    queue.calls.clear();
    dialog.cmdPauseSpooler->click();
    dialog.cmdPurgeSpooler->click();
    dialog.cmdResumeSpooler->click();
    EXPECT_EQ(queue.calls, (QStringList { QStringLiteral("Pause:") + ReceiptPrinterName,
                                          QStringLiteral("Purge:") + ReceiptPrinterName,
                                          QStringLiteral("Resume:") + ReceiptPrinterName }));
}

TEST_F(UsbPrinterSettingsTest, PrinterChoiceOpensThisDialog)
{
    const ReceiptPrinterModel &model = receiptPrinterModel(frmPrinterConfig::UsbPrinter);
    // Compares addresses: the model must hand out the fixture's own device, or the last check
    // would look at the wrong object.
    ASSERT_EQ(&model.printer(), &device);
    // Close the modal dialog as soon as it shows.
    QTimer::singleShot(0, [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<frmUserPrinterUSBDialog *>(widget))
                dialog->cmdCancel_Click();
        }
    });
    // Blocks in the dialog's event loop, where the timer fires and cancels it; the timer must
    // therefore be queued before this call.
    model.printer().showSettings(nullptr);
    EXPECT_TRUE(device.printerFound());
}

} // namespace
