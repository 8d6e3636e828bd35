/*
 * Drives the notch printer's settings form, mostly through the device's own fields and handlers
 * and finally through the Qt dialog over them. It checks what reaches the stored settings, the
 * print queue, the message boxes and the log. The fields hold text: Form_Load fills them from the
 * stored values, cmdOk_Click stores them, and cmdCancel_Click brings the stored values back. Tests
 * that send to a queue first name it in cobPrinters and call ProgramSet to select it.
 */
#include "kiosk/devices/usbnotchprinter/NotchAdminPassword.h"
#include "kiosk/devices/usbnotchprinter/frmUserPrinterUSB_NOTCHDialog.h"
#include "kiosk/devices/usbprinter/frmUserPrinterUSB.h"
#include "tests/kiosk/devices/usbnotchprinter/NotchPrinterFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

class NotchPrinterSettingsTest : public NotchPrinterFixture
{
protected:
    static QString stored(const QString &key)
    {
        // The default is a text that no test stores, so a missing key can be told from an empty
        // value.
        return RegistrySettings::GetSetting(frmUserPrinterUSB_NOTCH::AppName, frmUserPrinterUSB_NOTCH::StartUpSection,
                                            key, QStringLiteral("<none>"));
    }
    static void store(const QString &key, const QString &value)
    {
        RegistrySettings::SaveSetting(frmUserPrinterUSB_NOTCH::AppName, frmUserPrinterUSB_NOTCH::StartUpSection, key,
                                      value);
    }
};

TEST_F(NotchPrinterSettingsTest, TheDialogLoadsItsStoredSettings)
{
    struct Case
    {
        const char *name;
        QString distance;
        QString offset;
        QString distanceField;
        QString offsetField;
        bool box;
    };
    // An empty distance or offset means that the key is not stored at all. Leading digits are
    // taken, so "12mm" gives 12. 40000 is above 32767, the largest 16-bit value: the offset falls
    // back to 0 with a message box, while the valid distance 5 is kept.
    const Case cases[] = {
        { "nothing stored", QString(), QString(), QStringLiteral("0"), QStringLiteral("0"), false },
        { "a number followed by letters", QStringLiteral("12mm"), QStringLiteral("-1"), QStringLiteral("12"),
          QStringLiteral("-1"), false },
        { "beyond the Integer range", QStringLiteral("5"), QStringLiteral("40000"), QStringLiteral("5"),
          QStringLiteral("0"), true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Wiping the section removes the printer name as well as the numbers. Each case thus
        // starts from nothing, and Form_Load falls back to the default printer name, which matches
        // no queue.
        RegistrySettings::DeleteSetting(frmUserPrinterUSB_NOTCH::AppName, frmUserPrinterUSB_NOTCH::StartUpSection);
        if (!c.distance.isEmpty())
            store(frmUserPrinterUSB_NOTCH::NotchDistanceKey, c.distance);
        if (!c.offset.isEmpty())
            store(frmUserPrinterUSB_NOTCH::NPEOffsetKey, c.offset);
        prompter.boxes.clear();
        logLines.clear();
        device.Form_Load();
        EXPECT_EQ(device.cobPrinters, frmUserPrinterUSB_NOTCH::DefaultPrinterName);
        EXPECT_FALSE(device.printerFound());
        EXPECT_EQ(device.txtNotchDistance, c.distanceField);
        EXPECT_EQ(device.txtNPEOffset, c.offsetField);
        EXPECT_EQ(device.NotchDistance, c.distanceField.toInt());
        EXPECT_EQ(device.NPEOffset, c.offsetField.toInt());
        EXPECT_EQ(prompter.boxes.size(), c.box ? 1 : 0);
        if (c.box) {
            EXPECT_EQ(prompter.boxes[0].text, QStringLiteral("Cannot load settings: using defaults"));
            EXPECT_TRUE(loggedPart(QStringLiteral("Procedure: LoadSet")));
        }
    }
}

TEST_F(NotchPrinterSettingsTest, OkStoresTheNotchSettingsApartFromTheLivePrinters)
{
    // The other printer form keeps its name under its own application key. It is stored here so
    // that the check after OK can show it was not overwritten.
    RegistrySettings::SaveSetting(frmUserPrinterUSB::AppName, frmUserPrinterUSB::StartUpSection,
                                  frmUserPrinterUSB::PrinterNameKey, QStringLiteral("Live_Receipt"));
    device.Form_Load();
    device.cobPrinters = NotchQueue;
    device.txtNotchDistance = QStringLiteral("-5");
    device.txtNPEOffset = QStringLiteral("3");
    device.cmdOk_Click();
    EXPECT_EQ(stored(frmUserPrinterUSB_NOTCH::PrinterNameKey), NotchQueue);
    EXPECT_EQ(stored(frmUserPrinterUSB_NOTCH::NotchDistanceKey), QStringLiteral("-5"));
    EXPECT_EQ(stored(frmUserPrinterUSB_NOTCH::NPEOffsetKey), QStringLiteral("3"));
    EXPECT_TRUE(device.printerFound());
    EXPECT_EQ(device.NotchDistance, -5);
    // The running device takes the allowance when the dialog is next loaded.
    EXPECT_EQ(device.NPEOffset, 0);
    EXPECT_EQ(RegistrySettings::GetSetting(frmUserPrinterUSB::AppName, frmUserPrinterUSB::StartUpSection,
                                           frmUserPrinterUSB::PrinterNameKey),
              QStringLiteral("Live_Receipt"));

    // Cancel throws edits away.
    device.txtNotchDistance = QStringLiteral("9");
    // Cancel loads the stored values again. The edited 9 gives way to -5, and the allowance of 3
    // stored by OK now reaches NPEOffset.
    device.cmdCancel_Click();
    EXPECT_EQ(device.txtNotchDistance, QStringLiteral("-5"));
    EXPECT_EQ(device.NPEOffset, 3);
}

TEST_F(NotchPrinterSettingsTest, OnlyTheExactQueueNameIsSelected)
{
    // The first queue differs from the name tried first only in case, so a comparison that ignored
    // case would select it.
    queue.printers = { QStringLiteral("zarn_notch"), NotchQueue };
    device.cobPrinters = QStringLiteral("ZARN_NOTCH");
    device.ProgramSet();
    EXPECT_FALSE(device.printerFound());
    device.cobPrinters = NotchQueue;
    device.ProgramSet();
    EXPECT_TRUE(device.printerFound());
    EXPECT_EQ(device.printer().device().DeviceName(), NotchQueue);
}

TEST_F(NotchPrinterSettingsTest, SetNotchSendsItsCommandOnlyWithTheAdministratorPassword)
{
    // With a fixed salt and count the hash is the same on every run.
    const QString hash = NotchAdminPassword::make(QStringLiteral("s3cret pass"), QByteArray("0123456789abcdef"), 1000);
    struct Case
    {
        const char *name;
        QString storedHash;
        QString typed;
        QString distance;
        Prompter::Button confirm;
        QList<QByteArray> sent;
        QString lastBox;
    };
    const QString refused = QStringLiteral("Wrong Password!");
    // The last byte of the command is the distance: 30 is 0x1E. A caption that is no number counts
    // as 0, and 256 does not fit in a byte, so nothing is sent. The wrong password is one letter
    // short, which a comparison by prefix would accept.
    const Case cases[] = {
        { "no password configured", QString(), QStringLiteral("s3cret pass"), QStringLiteral("30"), Prompter::Ok, {}, refused },
        { "empty answer", hash, QString(), QStringLiteral("30"), Prompter::Ok, {}, refused },
        { "wrong password", hash, QStringLiteral("s3cret pas"), QStringLiteral("30"), Prompter::Ok, {}, refused },
        { "cancelled", hash, QStringLiteral("s3cret pass"), QStringLiteral("30"), Prompter::Cancel, {},
          QStringLiteral("Reset Notch Confirmation") },
        { "right password", hash, QStringLiteral("s3cret pass"), QStringLiteral("30"), Prompter::Ok,
          { QByteArray("\x1D\xE7\x00\x1E", 4) }, QStringLiteral("Success!") },
        { "the combo's caption", hash, QStringLiteral("s3cret pass"), QStringLiteral("Notch Distance (mm)"), Prompter::Ok,
          { QByteArray("\x1D\xE7\x00\x00", 4) }, QStringLiteral("Success!") },
        { "more than a byte", hash, QStringLiteral("s3cret pass"), QStringLiteral("256"), Prompter::Ok, {},
          QStringLiteral("Failed!") },
    };
    site.setIni(QStringLiteral("Printer"), QStringLiteral("SupportPhone"), QStringLiteral("02-555-0100"));
    device.cobPrinters = NotchQueue;
    device.ProgramSet();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The hash is set for every case, the empty one included, so no case works with the hash
        // of the one before.
        site.setIni(QStringLiteral("Printer"), QStringLiteral("NotchAdminHash"), c.storedHash);
        queue.rawJobs.clear();
        prompter.boxes.clear();
        prompter.textBoxes.clear();
        // Both answers are scripted ahead. A refused password never comes to the confirmation, and
        // its unused answer is replaced in the next round.
        prompter.textAnswers = { c.typed };
        prompter.answers = { c.confirm };
        logLines.clear();
        device.cboNotchDistance = c.distance;
        device.cmdSetNotch_Click();
        EXPECT_EQ(queue.rawJobs.value(NotchQueue), c.sent);
        ASSERT_FALSE(prompter.boxes.isEmpty());
        // Only the last box is compared, since a right password passes through the confirmation
        // before the result is shown.
        EXPECT_EQ(prompter.boxes.last().title, c.lastBox);
        if (c.lastBox == refused) {
            EXPECT_EQ(prompter.boxes.last().text,
                      QStringLiteral("Unauthorize Access!\r\nPlease Contact Quantrel at 02-555-0100!"));
        }
        // The password is asked for hidden, and is never logged.
        EXPECT_EQ(prompter.textBoxes.size(), c.storedHash.isEmpty() ? 0 : 1);
        for (const Prompter::TextBox &box : prompter.textBoxes)
            EXPECT_TRUE(box.masked);
        EXPECT_FALSE(loggedPart(QStringLiteral("s3cret")));
        // The command's control bytes are logged in hexadecimal.
        for (const QByteArray &bytes : c.sent) {
            EXPECT_TRUE(logged(QStringLiteral("SendUSBCommand Update Successfully: ")
                               + QString::fromLatin1(bytes.toHex(' ').toUpper())));
        }
    }
}

TEST_F(NotchPrinterSettingsTest, AStoredHashMustBeWellFormed)
{
    const QString good = NotchAdminPassword::make(QStringLiteral("pw"), QByteArray("salt"), 1000);
    EXPECT_TRUE(NotchAdminPassword(good).matches(QStringLiteral("pw")));
    EXPECT_FALSE(NotchAdminPassword(good).matches(QStringLiteral("PW")));
    QString withColons = good;
    // This is where the last field, the hash itself, begins. The colon goes in after its first two
    // characters, and the password must still match.
    const qsizetype hashAt = withColons.lastIndexOf(QLatin1Char('$')) + 1;
    withColons.insert(hashAt + 2, QLatin1Char(':'));
    EXPECT_TRUE(NotchAdminPassword(withColons).matches(QStringLiteral("pw")));
    // In order: nothing, a bare password, an iteration count of 10, an unknown scheme and a hash
    // cut by two characters. Each must count as not set, so even the right password is refused.
    // The copies are needed because replace changes the string it is called on.
    for (const QString &bad : { QString(), QStringLiteral("pw"), QString(good).replace(QStringLiteral("$1000$"), QStringLiteral("$10$")),
                                QString(good).replace(QStringLiteral("pbkdf2-sha256"), QStringLiteral("md5")),
                                QString(good).left(good.size() - 2) }) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_FALSE(NotchAdminPassword(bad).isSet());
        EXPECT_FALSE(NotchAdminPassword(bad).matches(QStringLiteral("pw")));
    }
}

TEST_F(NotchPrinterSettingsTest, GetSpoolerJobTellsTheCountOrThatItCannot)
{
    device.cobPrinters = NotchQueue;
    device.ProgramSet();
    queue.jobs[NotchQueue] = 2;
    device.cmdGetSpoolerJob_Click();
    device.cobPrinters = QStringLiteral("Unknown");
    // ProgramSet is not called again, so the unknown name is put on the printer directly. The
    // answer must then be a failure and not a count of 0.
    device.printer().device().setDeviceName(QStringLiteral("Unknown"));
    device.cmdGetSpoolerJob_Click();
    ASSERT_EQ(prompter.boxes.size(), 2);
    EXPECT_EQ(prompter.boxes[0].text, QStringLiteral("There are 2 Jobs left in the Spooler."));
    EXPECT_EQ(prompter.boxes[1].text, QStringLiteral("Unable to Retrieve Spooler Job"));
    EXPECT_TRUE(logged(QStringLiteral("GetSpoolerJob Failed!")));
}

TEST_F(NotchPrinterSettingsTest, TheDialogShowsTheStoredSettingsAndOkStoresItsFields)
{
    // The value is stored before the dialog is built, because the dialog is expected to show it
    // straight after construction.
    store(frmUserPrinterUSB_NOTCH::NotchDistanceKey, QStringLiteral("-3"));
    frmUserPrinterUSB_NOTCHDialog dialog(device);
    EXPECT_EQ(dialog.cobPrinters->currentText(), NotchQueue);
    EXPECT_EQ(dialog.cobPrinters->count(), 2);
    EXPECT_EQ(dialog.txtNotchDistance->text(), QStringLiteral("-3"));
    EXPECT_EQ(dialog.txtNPEOffset->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog.cboNotchDistance->count(), 33);
    EXPECT_EQ(dialog.cboNotchDistance->currentText(), QStringLiteral("Notch Distance (mm)"));

    dialog.txtNPEOffset->setText(QStringLiteral("2"));
    // The click runs its handler before it returns, so the stored values can be read on the next
    // line without an event loop or a visible dialog.
    dialog.cmdOk->click();
    EXPECT_EQ(stored(frmUserPrinterUSB_NOTCH::NPEOffsetKey), QStringLiteral("2"));
    // OK stores all the fields, so the one that was not edited must come back unchanged.
    EXPECT_EQ(stored(frmUserPrinterUSB_NOTCH::NotchDistanceKey), QStringLiteral("-3"));
}

} // namespace
