/*
 * Follows the chosen port between the stored settings, the reader and its dialog, without starting
 * the reader. A new reader takes its port from the store, a choice in the dialog changes the
 * reader at once, OK writes it and Cancel returns to what is stored. Port indexes count from zero,
 * so 3 means COM4.
 */
#include "kiosk/devices/cardreader/frmCardReader.h"
#include "kiosk/devices/cardreader/frmCardReaderDialog.h"
#include "platform/ComPorts.h"
#include "platform/RegistrySettings.h"

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
class CardReaderSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings root is global. It is moved to a temporary directory before a test builds a
        // reader, and the old one is kept so that TearDown can put it back.
        oldRoot = RegistrySettings::root();
        RegistrySettings::setRoot(dir.path());
    }
    void TearDown() override { RegistrySettings::setRoot(oldRoot); }

    // Reads the store directly, so a test sees what was saved and not what a reader holds in
    // memory.
    QString stored() const
    {
        return RegistrySettings::GetSetting(frmCardReader::AppName, frmCardReader::StartUpSection,
                                            frmCardReader::PortKey);
    }

    QTemporaryDir dir;
    QString oldRoot;
};
} // namespace

TEST_F(CardReaderSettingsTest, WithNothingStoredTheReaderIsOnCom4)
{
    frmCardReader reader;
    EXPECT_EQ(reader.portIndex(), 3);
    EXPECT_EQ(reader.portDevice(), ComPorts::deviceFor(4));
}

TEST_F(CardReaderSettingsTest, StoredPortsOutsideTheListFallBackToCom4)
{
    // The list has six ports, indexes 0 to 5, so 6 is just past the end and -1 just before it.
    // COM2 is a name where an index is expected.
    for (const char *value : { "6", "-1", "COM2", "" }) {
        RegistrySettings::SaveSetting(frmCardReader::AppName, frmCardReader::StartUpSection, frmCardReader::PortKey,
                                      QString::fromLatin1(value));
        frmCardReader reader;
        EXPECT_EQ(reader.portIndex(), 3) << value;
    }
}

TEST_F(CardReaderSettingsTest, ChoosingCom1AndOkStoresZero)
{
    frmCardReader reader;
    frmCardReaderDialog *dialog = reader.settingsDialog();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Card Reader"));
    ASSERT_EQ(dialog->cboComPort->count(), 6);
    EXPECT_EQ(dialog->cboComPort->currentText(), QStringLiteral("COM4"));

    dialog->cboComPort->setCurrentIndex(0);
    // Setting the index from code does not raise Qt's activated signal, so the handler is called
    // by hand.
    dialog->cboComPort_Click(0);
    EXPECT_EQ(reader.portIndex(), 0); // at once, before OK
    dialog->cmdOk->click();
    EXPECT_EQ(stored(), QStringLiteral("0"));
    EXPECT_FALSE(dialog->isVisible());

    // A second reader has only the store to go by, which shows that the choice outlasts the first.
    frmCardReader next;
    EXPECT_EQ(next.portIndex(), 0);
    EXPECT_EQ(next.portDevice(), ComPorts::deviceFor(1));
}

TEST_F(CardReaderSettingsTest, CancelGoesBackToTheStoredPort)
{
    // Index 1 differs from the default 3, so a Cancel that fell back to the default would be
    // noticed.
    RegistrySettings::SaveSetting(frmCardReader::AppName, frmCardReader::StartUpSection, frmCardReader::PortKey,
                                  QStringLiteral("1"));
    frmCardReader reader;
    reader.showSettings();
    frmCardReaderDialog *dialog = reader.settingsDialog();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->cboComPort->currentText(), QStringLiteral("COM2"));
    dialog->cboComPort->setCurrentIndex(5);
    dialog->cboComPort_Click(5);
    EXPECT_EQ(reader.portIndex(), 5);
    dialog->cmdCancel->click();
    EXPECT_EQ(reader.portIndex(), 1);
    EXPECT_EQ(dialog->cboComPort->currentText(), QStringLiteral("COM2"));
    EXPECT_EQ(stored(), QStringLiteral("1"));
    EXPECT_FALSE(dialog->isVisible());
}
