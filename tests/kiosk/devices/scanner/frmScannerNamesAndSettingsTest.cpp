/*
 * Checks the names given to image files, the way settings travel between the store, the scanner
 * object and its dialog, and the commands that reach a simulated scanner. Names come from
 * UpdateFileNames, called directly or through an "!E23" message, and depend on the fixture's
 * naming data and clock. The settings tests put values under StartUpSection, load them and read
 * settings(). In the simulator tests the simulator must listen before init() connects, and
 * waitUntil bridges the time until the commands have arrived.
 */
#include "kiosk/devices/scanner/frmScannerDialog.h"
#include "sim/scanner/ScannerSimulator.h"
#include "tests/kiosk/devices/scanner/ScannerTestFixture.h"
#include "tests/support/LogRecorder.h"
#include "platform/WaitUntil.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScrollBar>

namespace {

using frmScannerNamesTest = ScannerTestFixture;
using frmScannerSettingsTest = ScannerTestFixture;

TEST(ScannerImageNames, NameTable)
{
    const QDate day(2018, 12, 14);
    struct Case
    {
        const char *machine;
        QChar side;
        int sequence;
        const char *name;
    };
    // The parts are day, month and year, the transaction, the machine, the side and the sequence.
    // Only the machine of one character appears, filled up to two: "7" gives 141218 000123 07 F
    // 03, while "07", "123" and an empty one are left out.
    const Case cases[] = {
        { "07", 'F', 3, "141218000123F03" },
        { "07", 'R', 3, "141218000123R03" },
        { "7", 'F', 3, "14121800012307F03" },
        { "7", 'R', 3, "14121800012307R03" },
        { "", 'F', 1, "141218000123F01" },
        { "123", 'F', 99, "141218000123F99" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(frmScanner::imageBaseName(day, QStringLiteral("000123"), QString::fromLatin1(c.machine), c.side, c.sequence),
                  QString::fromLatin1(c.name));
}

TEST_F(frmScannerNamesTest, DocumentsAreCountedPerTransactionAndThe100thIsRefused)
{
    naming.transNo = 123;
    naming.machineId = QStringLiteral("7");
    ASSERT_TRUE(scanner->UpdateFileNames());
    EXPECT_EQ(scanner->FrontName, QStringLiteral("14121800012307F01"));
    EXPECT_EQ(scanner->RearName, QStringLiteral("14121800012307R01"));
    // The call above took 01, so these 98 calls bring the count to 99, the last that fits two
    // digits.
    for (int i = 2; i <= 99; ++i)
        ASSERT_TRUE(scanner->UpdateFileNames());
    EXPECT_EQ(scanner->FrontName, QStringLiteral("14121800012307F99"));
    LogRecorder log;
    EXPECT_FALSE(scanner->UpdateFileNames());
    // A refused call leaves the names of the last accepted document in place.
    EXPECT_EQ(scanner->FrontName, QStringLiteral("14121800012307F99"));
    EXPECT_TRUE(log.contains(QStringLiteral("document refused")));

    // A new transaction number starts again at 01; the same number on another
    // day counts on.
    naming.transNo = 124;
    ASSERT_TRUE(scanner->UpdateFileNames());
    EXPECT_EQ(scanner->FrontName, QStringLiteral("14121800012407F01"));
    // Only the clock moves. The date part becomes 151218, but the count goes on to 02 because it
    // hangs on the transaction number.
    clock.set(QDateTime(QDate(2018, 12, 15), QTime(9, 0)));
    ASSERT_TRUE(scanner->UpdateFileNames());
    EXPECT_EQ(scanner->FrontName, QStringLiteral("15121800012407F02"));
}

TEST_F(frmScannerNamesTest, RefusedDocumentGivesScanFailedAndNoImageReady)
{
    for (int i = 0; i < 99; ++i)
        ASSERT_TRUE(scanner->UpdateFileNames());
    // The 99 names are used up, so this message asks for the 100th, and the refusal must reach the
    // holder as ScanFailed alone.
    scanner->DecodingMessages(QStringLiteral("!E23,1,"));
    EXPECT_EQ(events.names, QStringList { QStringLiteral("ScanFailed") });
}

TEST_F(frmScannerNamesTest, DiagnosticTestNamesDeleteOnlyOldJpegFiles)
{
    QDir().mkpath(gSettings.TempPicPath);
    for (const char *name : { "testzarnf.jpg", "testzarnr.jpg", "testzarnf.tif" }) {
        QFile file(gSettings.TempPicPath + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Source 2 takes fixed names with their full path instead of counted ones, which is why
    // leftovers of an earlier run can be in the way.
    scanner->WhichSource = 2;
    scanner->DecodingMessages(QStringLiteral("!E23,1,"));
    EXPECT_EQ(scanner->FrontName, gSettings.TempPicPath + QStringLiteral("testzarnf"));
    EXPECT_EQ(scanner->RearName, gSettings.TempPicPath + QStringLiteral("testzarnr"));
    EXPECT_FALSE(QFile::exists(gSettings.TempPicPath + QStringLiteral("testzarnf.jpg")));
    EXPECT_FALSE(QFile::exists(gSettings.TempPicPath + QStringLiteral("testzarnr.jpg")));
    EXPECT_TRUE(QFile::exists(gSettings.TempPicPath + QStringLiteral("testzarnf.tif")));
}

TEST_F(frmScannerSettingsTest, FirstRunTakesTheDefaults)
{
    // The result is true when loading failed. Values that are not stored take their defaults and
    // do not count as a failure.
    EXPECT_FALSE(scanner->LoadScannerSettings(frmScanner::StartUpSection));
    const ScannerSettings &s = scanner->settings();
    EXPECT_EQ(s.saveJpeg, 1);
    EXPECT_EQ(s.saveTiff, 0);
    EXPECT_EQ(s.ditherMethod(), 0);
    EXPECT_EQ(s.ditherBrightness, 0);
    EXPECT_EQ(s.gammaFront, 1);
    EXPECT_EQ(s.gammaRear, 0);
    EXPECT_EQ(s.gammaFrontText, QStringLiteral("0.45"));
    EXPECT_EQ(s.portIndex, 1);
    EXPECT_EQ(s.baudIndex, 0);
    EXPECT_EQ(s.firstDocTimeout, 300);
    EXPECT_EQ(s.drumPosition, 0);
    // The images path is kept without the separator that AppPath ends in.
    EXPECT_EQ(s.imagesPath + QLatin1Char('/'), gSettings.AppPath);
    EXPECT_TRUE(prompter.boxes.isEmpty());
}

TEST_F(frmScannerSettingsTest, UnreadableValueStopsTheLoadAndDefaultsFollowWithAMessage)
{
    const QString section = frmScanner::StartUpSection;
    RegistrySettings::SaveSetting(frmScanner::AppName, section, QStringLiteral("TIFF file"), QStringLiteral("1"));
    RegistrySettings::SaveSetting(frmScanner::AppName, section, QStringLiteral("Drum position"), QStringLiteral("121"));
    // The stored 121 is not accepted as a drum position. The load stops there and leaves what it
    // had read so far in the settings.
    EXPECT_TRUE(scanner->LoadScannerSettings(section));
    EXPECT_EQ(scanner->settings().saveTiff, 1); // read before the failure

    RegistrySettings::SaveSetting(frmScanner::AppName, section, QStringLiteral("Images path"), QStringLiteral("/no/such/folder"));
    // Two stored values are bad by now, but one message is shown. The defaults replace the whole
    // set, so the TIFF switch that could be read goes back to 0 too.
    scanner->loadSettingsOrDefaults();
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.at(0).text, QStringLiteral("Cannot load settings: using defaults"));
    EXPECT_EQ(prompter.boxes.at(0).icon, Prompter::Icon::Exclamation);
    EXPECT_EQ(scanner->settings().saveTiff, 0);
    EXPECT_EQ(scanner->settings().drumPosition, 0);
}

TEST_F(frmScannerSettingsTest, SavedSettingsComeBackAndTimeoutsAreNotSaved)
{
    ScannerSettings s = scanner->settings();
    s.saveTiff = 1;
    s.selectDither(5);
    s.ditherBrightness = -20;
    s.portIndex = 3;
    s.baudIndex = 2;
    // Not a clean number on purpose: the text must come back as typed, without being turned into a
    // number on the way.
    s.gammaFrontText = QStringLiteral("0.7x");
    s.drumPosition = 55;
    // Differs from the default so that the 300 read back below proves the timeout was not stored.
    s.firstDocTimeout = 10;
    scanner->setSettings(s);
    scanner->SaveScannerSettings(frmScanner::StartUpSection);

    // A second scanner object holds none of the values set above, so what it shows can only come
    // from the store.
    frmScanner other;
    EXPECT_FALSE(other.LoadScannerSettings(frmScanner::StartUpSection));
    EXPECT_EQ(other.settings().saveTiff, 1);
    EXPECT_EQ(other.settings().ditherMethod(), 5);
    EXPECT_EQ(other.settings().ditherBrightness, -20);
    EXPECT_EQ(other.settings().portIndex, 3);
    EXPECT_EQ(other.settings().baudIndex, 2);
    EXPECT_EQ(other.settings().gammaFrontText, QStringLiteral("0.7x"));
    EXPECT_EQ(other.settings().drumPosition, 55);
    EXPECT_EQ(other.settings().firstDocTimeout, 300);
    // This switch is stored as the word "True", while others such as "TIFF file" are stored as
    // digits.
    EXPECT_EQ(RegistrySettings::GetSetting(frmScanner::AppName, frmScanner::StartUpSection, QStringLiteral("Bitonal")),
              QStringLiteral("True"));
}

TEST_F(frmScannerSettingsTest, DialogDefaultsThenCancelBringsTheStoredSettingsBack)
{
    RegistrySettings::SaveSetting(frmScanner::AppName, frmScanner::StartUpSection, QStringLiteral("Bitonal"), QStringLiteral("True"));
    RegistrySettings::SaveSetting(frmScanner::AppName, frmScanner::StartUpSection, QStringLiteral("TIFF file"), QStringLiteral("1"));
    scanner->loadSettingsOrDefaults();
    frmScannerDialog dialog(*scanner);
    // Loading Bitonal as True leaves the slider and its text box switched off, and the defaults
    // below switch the slider on again.
    EXPECT_FALSE(dialog.HScroll1->isEnabled());
    EXPECT_FALSE(dialog.Text1->isEnabled());
    EXPECT_TRUE(dialog.Check3->isChecked());

    dialog.DefaultsButton_Click();
    EXPECT_FALSE(dialog.Check3->isChecked());
    EXPECT_TRUE(dialog.HScroll1->isEnabled());
    // The button changes the scanner's live settings at once, before OK. The store keeps its old
    // values, and Cancel relies on that to bring them back.
    EXPECT_EQ(scanner->settings().saveTiff, 0);

    dialog.CancelButton_Click();
    EXPECT_EQ(scanner->settings().saveTiff, 1);
    EXPECT_TRUE(dialog.Check3->isChecked());

    dialog.sbrFirstDoc->setValue(300);
    // The scroll bar counts tenths of a second and the text shows seconds, so 300 is shown as 30.
    EXPECT_EQ(dialog.txtFirstDocSec->text(), QStringLiteral("30"));
    dialog.Check3->setChecked(false);
    dialog.OKButton_Click();
    EXPECT_EQ(RegistrySettings::GetSetting(frmScanner::AppName, frmScanner::StartUpSection, QStringLiteral("TIFF file")),
              QStringLiteral("0"));
}

TEST_F(frmScannerSettingsTest, ImageSettingsReachTheScanner)
{
    ScannerSimulator simulator;
    ASSERT_TRUE(simulator.listen());
    // The port is known once the simulator listens, so this cannot come earlier.
    useSimulatorAt(simulator.port());
    ScannerSettings s;
    s.saveTiff = 1;
    s.saveFrontDither = 1;
    s.tiffFrontRotation = 1;
    s.tiffRearMirroring = 1;
    s.selectDither(2);
    s.ditherBrightness = 7;
    s.gammaFrontText = QStringLiteral("abc");
    s.gammaRear = 1;
    s.gammaRearText = QStringLiteral(" 0.6 and more");
    s.brightnessFront = 1;
    s.brightnessFrontText = QStringLiteral("-12.5");
    s.imagesPath = gSettings.AppPath;
    scanner->setSettings(s);
    // The settings are stored as well as set, so init() finds the same values in memory and in the
    // store.
    scanner->SaveScannerSettings(frmScanner::StartUpSection);
    ASSERT_TRUE(scanner->init());
    // The other settings are read right after this wait, so the test relies on their having
    // arrived by the time BRIGHTREAR has.
    ASSERT_TRUE(waitUntil([&] { return simulator.settings().contains(QStringLiteral("BRIGHTREAR")); }, 5000));
    const QMap<QString, QString> got = simulator.settings();
    EXPECT_EQ(got.value("OUTFLAGS"), QStringLiteral("11"));
    EXPECT_EQ(got.value("TIFFFLAGS"), QStringLiteral("18"));
    EXPECT_EQ(got.value("DITHERMETHOD"), QStringLiteral("2"));
    EXPECT_EQ(got.value("DITHERBRIGHTNESS"), QStringLiteral("7"));
    EXPECT_EQ(got.value("DITHERSIZE"), QStringLiteral("600"));
    EXPECT_EQ(got.value("GAMMAFRONTON"), QStringLiteral("1"));
    // The text is turned into a number from its start: "abc" gives 0, and " 0.6 and more" gives
    // 0.6 for the rear. The unset rear brightness is sent as 0.
    EXPECT_EQ(got.value("GAMMAFRONT"), QStringLiteral("0"));
    EXPECT_EQ(got.value("GAMMAREARON"), QStringLiteral("1"));
    EXPECT_EQ(got.value("GAMMAREAR"), QStringLiteral("0.6"));
    EXPECT_EQ(got.value("BRIGHTFRONT"), QStringLiteral("-12.5"));
    EXPECT_EQ(got.value("BRIGHTREAR"), QStringLiteral("0"));
    EXPECT_EQ(scanner->Ext, QStringLiteral(".jpg"));
    EXPECT_TRUE(scanner->ImagesPath.isEmpty()); // the cheque image folder is set
    // The imagesPath setting ends up here, not in ImagesPath.
    EXPECT_EQ(scanner->PreviewPath, gSettings.AppPath);
}

TEST_F(frmScannerSettingsTest, TimeoutsAndStampCommands)
{
    ScannerSimulator simulator;
    ASSERT_TRUE(simulator.listen());
    useSimulatorAt(simulator.port());
    ASSERT_TRUE(scanner->init());

    SystemTimerSeconds timers;
    scanner->SetTimeouts(timers);
    timers.set(QStringLiteral("100B"), 9);
    scanner->SetTimeouts(timers);
    timers.set(QStringLiteral("100C"), 4000); // does not fit: not sent
    scanner->SetTimeouts(timers);
    // A command that is not sent cannot be waited for, so the wait is for the two good ones. The
    // comparison of the full list below shows that no third came.
    ASSERT_TRUE(waitUntil([&] { return simulator.rawCommands().size() >= 2; }, 5000));

    SP.blnFrontCrossing = false;
    scanner->WhichSource = 1;
    scanner->Stamp();
    scanner->WhichSource = 2;
    scanner->Stamp();
    SP.blnFrontCrossing = true;
    scanner->WhichSource = 1;
    ScannerSettings s = scanner->settings();
    s.drumPosition = 35;
    scanner->setSettings(s);
    // The three stamps differ by state: no front crossing gives 0, source 2 gives 80, and a front
    // crossing with source 1 gives the drum position, 35.
    scanner->Stamp();
    scanner->OpenGate(5);
    scanner->ResetCount();
    // The gate command is sent after the stamps, so once it has arrived they have too.
    ASSERT_TRUE(waitUntil([&] { return simulator.received().contains(QStringLiteral("OPENGATE 5")); }, 5000));
    waitUntil([&] { return simulator.rawCommands().size() >= 3; }, 5000);
    // Seconds are sent as tenths: 9 becomes 90, and 4000 would be 40000. With no timer set the
    // three defaults of 300 go out. The last line comes from ResetCount.
    EXPECT_EQ(simulator.rawCommands(),
              (QStringList { "@S_TO,300,300,300\r\n", "@S_TO,90,0,300\r\n", "@N, 1\r\n" }));
    QStringList stamps;
    for (const QString &line : simulator.received())
        if (line.startsWith(QLatin1String("STAMP")))
            stamps << line;
    EXPECT_EQ(stamps, (QStringList { "STAMP 0", "STAMP 80", "STAMP 35" }));
}

} // namespace
