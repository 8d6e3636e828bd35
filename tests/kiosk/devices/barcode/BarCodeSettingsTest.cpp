/*
 * Follows the barcode reader's port setting from the registry to the reader and its dialog and
 * back. The stored value is an index from 0, so 4 means COM5. A reader takes it up when
 * constructed, a choice in the dialog changes the reader at once, OK stores that choice, and
 * Cancel and init go back to the stored one. Tests therefore store a value before they construct
 * the reader. The settings live in a temporary directory for each test.
 */
#include "kiosk/devices/barcode/frmBarCode.h"
#include "kiosk/devices/barcode/frmBarCodeDialog.h"
#include "platform/ComPorts.h"
#include "platform/RegistrySettings.h"
#include "sim/barcode/BarCodeSim.h"
#include "tests/support/LogRecorder.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
class BarCodeSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The root is shared by the whole process, so the old one is kept for TearDown to put
        // back.
        oldRoot = RegistrySettings::root();
        RegistrySettings::setRoot(dir.path());
    }
    void TearDown() override { RegistrySettings::setRoot(oldRoot); }

    QString stored() const
    {
        return RegistrySettings::GetSetting(
            frmBarCode::AppName, frmBarCode::StartUpSection, frmBarCode::PortKey);
    }
    void store(const QString &value)
    {
        RegistrySettings::SaveSetting(
            frmBarCode::AppName, frmBarCode::StartUpSection, frmBarCode::PortKey, value);
    }

    QTemporaryDir dir;
    QString oldRoot;
};
} // namespace

TEST_F(BarCodeSettingsTest, WithNothingStoredTheReaderIsOnCom5)
{
    frmBarCode reader;
    EXPECT_EQ(reader.portIndex(), 4);
    EXPECT_EQ(reader.portDevice(), ComPorts::deviceFor(5));

    frmBarCodeDialog *dialog = reader.settingsDialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("BarCode Setup.."));
    EXPECT_EQ(dialog->findChild<QGroupBox *>()->title(), QStringLiteral("Communication"));
    ASSERT_EQ(dialog->Combo1->count(), 6);
    EXPECT_EQ(dialog->Combo1->itemText(0), QStringLiteral("COM1"));
    EXPECT_EQ(dialog->Combo1->itemText(5), QStringLiteral("COM6"));
    EXPECT_EQ(dialog->Combo1->currentText(), QStringLiteral("COM5"));
    EXPECT_EQ(dialog->OKButton->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog->CancelButton->text(), QStringLiteral("Cancel"));
}

TEST_F(BarCodeSettingsTest, StoredPortsOutsideTheListFallBackToCom5WithAWarning)
{
    // 6 is the first index past the list of 0 to 5, and 65536 would turn into a valid 0 if cut to
    // 16 bits. Text and an empty value fall back in the same way.
    for (const char *value : { "6", "-1", "65536", "COM2", "" }) {
        store(QString::fromLatin1(value));
        // Stands before the reader so that it hears the constructor. The warning must come once,
        // even with the dialog used as well.
        LogRecorder log;
        frmBarCode reader;
        EXPECT_EQ(reader.portIndex(), 4) << value;
        EXPECT_EQ(reader.settingsDialog()->Combo1->currentText(), QStringLiteral("COM5")) << value;
        EXPECT_EQ(log.count(QStringLiteral("is not one of COM1 to COM6, using COM5")), 1) << value;
    }
    // The last valid index, COM6, is kept.
    store(QStringLiteral("5"));
    EXPECT_EQ(frmBarCode().portIndex(), 5);
}

TEST_F(BarCodeSettingsTest, ChoosingCom1AndOkStoresZero)
{
    frmBarCode reader;
    reader.showSettings();
    frmBarCodeDialog *dialog = reader.settingsDialog();
    EXPECT_TRUE(dialog->isVisible());
    dialog->Combo1->setCurrentIndex(0);
    // Setting the index in code does not make a QComboBox emit activated, so the handler is called
    // by hand with the same index.
    dialog->Combo1_Click(0);
    EXPECT_EQ(reader.portIndex(), 0); // at once, before OK
    dialog->OKButton->click();
    EXPECT_EQ(stored(), QStringLiteral("0"));
    EXPECT_FALSE(dialog->isVisible());

    // A second reader shows that the stored 0 is read back as COM1 and not taken for a missing
    // value.
    frmBarCode next;
    EXPECT_EQ(next.portDevice(), ComPorts::deviceFor(1));
}

TEST_F(BarCodeSettingsTest, CancelGoesBackToTheStoredPort)
{
    store(QStringLiteral("1"));
    frmBarCode reader;
    reader.showSettings();
    frmBarCodeDialog *dialog = reader.settingsDialog();
    EXPECT_EQ(dialog->Combo1->currentText(), QStringLiteral("COM2"));
    dialog->Combo1->setCurrentIndex(5);
    dialog->Combo1_Click(5);
    EXPECT_EQ(reader.portIndex(), 5);
    dialog->CancelButton->click();
    // Cancel has two things to undo, the reader's index and the entry shown in the box.
    EXPECT_EQ(reader.portIndex(), 1);
    EXPECT_EQ(dialog->Combo1->currentText(), QStringLiteral("COM2"));
    EXPECT_EQ(stored(), QStringLiteral("1"));
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(BarCodeSettingsTest, InitOpensTheStoredPortNotAnUnsavedChoice)
{
    BarCodeSim sim;
    ASSERT_TRUE(sim.open()) << sim.errorString().toStdString();
    // Devices are numbered from 1 and stored ports from 0, so the simulator on COM3 belongs to the
    // stored 2.
    ComPorts::setDevice(3, sim.devicePath());
    store(QStringLiteral("2"));
    frmBarCode reader;
    // Moves the reader to COM1 without storing it. The simulator is not there, so init has to
    // return to index 2 to find it.
    reader.settingsDialog()->Combo1_Click(0);
    LogRecorder log;
    ASSERT_TRUE(reader.init());
    EXPECT_EQ(reader.portIndex(), 2);
    EXPECT_TRUE(log.contains(QStringLiteral(":BarCode on COM3")));
}
