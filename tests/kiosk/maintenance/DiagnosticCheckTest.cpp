/*
 * Exercises the diagnostic window against a scanner simulator reached over a socket and a card
 * reader simulator mapped to COM4, then through the supervisor menu. The first fixture builds the
 * window directly on its own device objects: a test loads a scenario of sheets, opens a session,
 * reports the scanner ready, presses Test and reads back the commands the simulator received.
 * Device work runs through the event loop, so results are awaited, not read at once. The menu
 * fixture covers refusal while the engine runs, the sharing of one window by two sessions, and
 * closing along with the menu.
 */
#include "MaintenanceSite.h"

#include "kiosk/devices/cardreader/frmCardReader.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinters.h"
#include "kiosk/devices/scanner/frmScanner.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/SystemParameters.h"
#include "platform/ComPorts.h"
#include "platform/RegistrySettings.h"
#include "platform/WaitUntil.h"
#include "sim/cardreader/CardReaderSim.h"
#include "sim/scanner/ScannerSimulator.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>

#include <memory>
#include <utility>

namespace {

// Upper limit for each waitUntil in these tests. The waits are on conditions, so it matters when
// something expected does not happen.
constexpr int DiagnosticBound = 10000;
// The report that turns blnScannerReady on; until it arrives the scanner test refuses to start.
const QString MachineReady = QStringLiteral("!E94,0,");
const QString Preset1 = QStringLiteral("I'm printing something at Line 1.");

// Empty lines still add their separator, so five of them give "PRINT" followed by five spaces,
// which differs from a bare "PRINT".
QString printLine(const QStringList &lines)
{
    return (QStringList { QStringLiteral("PRINT") } + lines).join(QLatin1Char(' '));
}

QStringList presetLines()
{
    QStringList lines;
    for (int i = 1; i <= 5; ++i)
        lines << QStringLiteral("I'm printing something at Line %1.").arg(i);
    return lines;
}

// The diagnostics on a simulated scanner (over its link) and a simulated
// card reader on COM4, with the engine stopped.
class DiagnosticCheckTest : public MaintenanceSite
{
protected:
    void SetUp() override
    {
        MaintenanceSite::SetUp();
        host.engineRunning = false;
        SP.blnFrontCrossing = false;
        ASSERT_TRUE(simulator.listen());
        // The simulator has a port to report once it listens, so this follows listen(). The
        // address and the COM4 mapping must both be in place before a window opens the devices.
        RegistrySettings::SaveSetting(frmScanner::AppName, frmScanner::LinkSection, QStringLiteral("Socket address"),
                                      QStringLiteral("127.0.0.1:%1").arg(simulator.port()));
        ASSERT_TRUE(cardSim.open()) << cardSim.errorString().toStdString();
        ComPorts::setDevice(4, cardSim.devicePath());
        scanner = std::make_unique<frmScanner>();
        reader = std::make_unique<frmCardReader>();
        // Short link and polling times, set before a window opens the reader, keep the tests
        // quick, above all the one whose reader does not acknowledge.
        frmCardReader::Timing timing;
        timing.link.ackMs = 100;
        timing.link.replyMs = 300;
        timing.link.windowMs = 100;
        timing.pollMs = 20;
        reader->setTiming(timing);
    }
    void TearDown() override
    {
        // The window was built on the reader and the scanner and takes their events, so it goes
        // first. The port mapping is dropped once the reader that uses it is gone.
        window.reset();
        reader.reset();
        scanner.reset();
        ComPorts::forget(4);
        MaintenanceSite::TearDown();
    }

    // One blank sheet per opening of the gate.
    void sheets(const QStringList &imageKinds)
    {
        ScannerScenario scenario;
        scenario.stepMs = 1;
        // Each kind becomes a batch of its own: three kinds give three batches of one sheet, so
        // three presses of Test can each feed one.
        for (const QString &kind : imageKinds)
            scenario.batches << QList<ScannerScenario::Cheque> { { QString(), kind, QString() } };
        simulator.setScenario(scenario);
    }
    frmDiagnosticCheck &open(int session)
    {
        // The scanner and reader are passed by reference and stay owned by the fixture. Settings a
        // test wants the window to load with must be made before this call.
        window = std::make_unique<frmDiagnosticCheck>(host, session, *scanner, *reader);
        window->showSession(session);
        window->show();
        return *window;
    }
    void scannerReady()
    {
        // Needs an open window. A failed ASSERT in a helper returns from the helper alone, so the
        // calling test still runs on after it.
        simulator.sendMessage(MachineReady);
        ASSERT_TRUE(waitUntil([&] { return window->blnScannerReady; }, DiagnosticBound));
    }
    // Test pressed with the scanner ready: one sheet through to its pocket.
    void feedSheet()
    {
        // The map of sorted sheets grows by one entry per sheet, so waiting for it to pass the
        // earlier size works for the second and third sheet as well as the first.
        const int before = int(simulator.sortedPockets().size());
        window->cmdTest->click();
        ASSERT_TRUE(waitUntil([&] { return simulator.sortedPockets().size() > before; }, DiagnosticBound));
        // The sheet's last events (its images) after the sort.
        waitFor(50);
    }
    QStringList commands(const QString &verb) const
    {
        // Matches the first word of each received line but returns whole lines, in the order
        // received, so tests can compare arguments as well as counts.
        QStringList found;
        for (const QString &line : simulator.received()) {
            if (line.section(QLatin1Char(' '), 0, 0) == verb)
                found << line;
        }
        return found;
    }

    // Members are destroyed in reverse order, so the window still goes before the devices, and the
    // devices before their simulators, if TearDown did not get that far.
    ScannerSimulator simulator;
    CardReaderSim cardSim;
    std::unique_ptr<frmScanner> scanner;
    std::unique_ptr<frmCardReader> reader;
    std::unique_ptr<frmDiagnosticCheck> window;
};

TEST_F(DiagnosticCheckTest, LoadPreparesTheDevicesAndTheControls)
{
    open(frmDiagnosticCheck::DiagnosticSession);
    EXPECT_TRUE(log.contains(QStringLiteral("DAVImage Initialise Successfully!")));
    EXPECT_TRUE(window->blnCardReaderReady);
    EXPECT_FALSE(window->blnScannerReady);
    EXPECT_EQ(scanner->WhichSource, 2);
    // The folder travels to the simulator over the link, so it is awaited, unlike the window's own
    // fields.
    ASSERT_TRUE(waitUntil([&] { return simulator.imageFolder() == gSettings.TempPicPath; }, DiagnosticBound));
    EXPECT_TRUE(host.readerHeld);

    EXPECT_EQ(window->lblHeading->text(), QStringLiteral("Diagnostic Check"));
    EXPECT_TRUE(window->fraDiagnostic->isVisible());
    EXPECT_FALSE(window->fraTestDMPrinter->isVisible());
    EXPECT_EQ(window->sstActions->currentIndex(), frmDiagnosticCheck::MivModulesTab);
    EXPECT_FALSE(window->sstActions->isTabEnabled(frmDiagnosticCheck::CasPrinterTab));
    EXPECT_FALSE(window->chkTestStamp->isChecked());
    // isHidden() is true for a widget hidden on its own account, not merely because its tab or
    // parent is out of sight. The tick of this hidden box still decides whether a sheet is
    // stamped.
    EXPECT_TRUE(window->chkTestStamp->isHidden());
    EXPECT_EQ(window->txtDML[0]->text(), Preset1);
    EXPECT_EQ(window->txtL[4]->text(), QStringLiteral("I'm printing something at Line 5."));
    EXPECT_FALSE(window->txtSomeText[0]->isEnabled());
}

TEST_F(DiagnosticCheckTest, TheScannerTestWaitsForTheScannersReadyReport)
{
    sheets({ QStringLiteral("onboard") });
    open(frmDiagnosticCheck::DiagnosticSession);
    // Pressed before any ready report: the window warns and must not open the gate.
    window->cmdTest->click();
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes[0].title, QStringLiteral("Zarn Error"));
    EXPECT_EQ(prompter.boxes[0].text, QStringLiteral("Zarn is not working.\r\nThe Zarn may have some problem. Please check."));
    EXPECT_EQ(prompter.boxes[0].icon, Prompter::Icon::Information);
    // Leaves time for a wrongly sent command to reach the simulator; checking at once would pass
    // even if one were on its way.
    waitFor(50);
    EXPECT_TRUE(commands(QStringLiteral("OPENGATE")).isEmpty());
    EXPECT_TRUE(window->isEnabled());

    scannerReady();
    // The same button now asks for paper and opens the gate exactly once, so the refused press
    // left nothing queued.
    feedSheet();
    ASSERT_EQ(prompter.boxes.size(), 2);
    EXPECT_EQ(prompter.boxes[1].title, QStringLiteral("Zarn Ready"));
    EXPECT_EQ(prompter.boxes[1].text,
              QStringLiteral("Please insert a blank sheet of paper into the feeder for testing.\r\nPress OK button to proceed."));
    EXPECT_EQ(commands(QStringLiteral("OPENGATE")), QStringList { QStringLiteral("OPENGATE 1") });
}

TEST_F(DiagnosticCheckTest, TheSheetIsEndorsedImagedAndRetractedAndStampedOnceTheTabIsVisitedAgain)
{
    sheets({ QStringLiteral("onboard"), QStringLiteral("onboard"), QStringLiteral("onboard") });
    open(frmDiagnosticCheck::DiagnosticSession);
    scannerReady();

    feedSheet();
    EXPECT_EQ(commands(QStringLiteral("PRINT")), QStringList { printLine(presetLines()) });
    EXPECT_TRUE(commands(QStringLiteral("STAMP")).isEmpty()) << "the hidden stamp option starts unticked";
    EXPECT_EQ(commands(QStringLiteral("ROUTE")), QStringList { QStringLiteral("ROUTE E") });
    // The default of -1 keeps a sheet that was not sorted at all from passing as one in pocket 0.
    EXPECT_EQ(simulator.sortedPockets().value(1, -1), 0) << "the retract pocket";
    ASSERT_TRUE(waitUntil([&] { return window->imageShown(); }, DiagnosticBound));
    // The image report is logged under the name the simulator gave the sheet, of which the prefix
    // is enough here.
    EXPECT_TRUE(log.contains(QStringLiteral("Diagnostic FrontJpeg: SIM")));

    // Unticked: five empty lines, and the image box is cleared.
    window->chkTestDMPrint->setChecked(false);
    // click() emits clicked, which setChecked() does not. Besides unticking the option it must
    // clear the image left by the first sheet.
    window->chkTestScanner->click();
    EXPECT_FALSE(window->imageShown());
    feedSheet();
    // Index 1 is the second sheet's command: with the option off, a PRINT is still sent, with its
    // lines empty.
    EXPECT_EQ(commands(QStringLiteral("PRINT")).value(1), printLine(QStringList(5, QString())));
    EXPECT_FALSE(window->imageShown());

    // Back to the tab: every option ticked, the hidden stamp too.
    window->sstActions->setCurrentIndex(frmDiagnosticCheck::CardReaderTab);
    // Selecting the tab that is already current emits no change signal, so the test has to leave
    // it and come back for the options to be ticked again.
    window->sstActions->setCurrentIndex(frmDiagnosticCheck::MivModulesTab);
    EXPECT_TRUE(window->chkTestStamp->isChecked());
    feedSheet();
    // One STAMP in the whole test, from the third sheet. SetUp left blnFrontCrossing false, so the
    // stamp cannot come from the parameter.
    EXPECT_EQ(commands(QStringLiteral("STAMP")), QStringList { QStringLiteral("STAMP 80") })
        << "in diagnostics mode the scanner stamps whatever the parameter";
    EXPECT_EQ(simulator.sortedPockets(), (QMap<int, int> { { 1, 0 }, { 2, 0 }, { 3, 0 } }));
}

TEST_F(DiagnosticCheckTest, ThePrinterTestFollowsTheStampParameterAndNeitherShowsNorSortsImages)
{
    // Set before open(), since the window takes the tick of its locked stamp option from this
    // parameter.
    SP.blnFrontCrossing = true;
    sheets({ QStringLiteral("onboard") });
    open(frmDiagnosticCheck::DotMatrixPrinterSession);
    EXPECT_EQ(window->lblHeading->text(), QStringLiteral("Test Dot Matrix Printer"));
    EXPECT_FALSE(window->fraDiagnostic->isVisible());
    EXPECT_TRUE(window->fraTestDMPrinter->isVisible());
    EXPECT_TRUE(window->chkPrintStamp->isChecked());
    EXPECT_FALSE(window->chkPrintStamp->isEnabled()) << "the supervisor cannot change it";

    scannerReady();
    window->txtL[2]->setText(QStringLiteral("THIRD"));
    // Created before the sheet is fed, so the signal cannot slip by uncounted.
    QSignalSpy stored(scanner.get(), &frmScanner::OnBoardImageReady);
    feedSheet();
    QStringList lines = presetLines();
    lines[2] = QStringLiteral("THIRD");
    EXPECT_EQ(commands(QStringLiteral("PRINT")), QStringList { printLine(lines) });
    EXPECT_EQ(commands(QStringLiteral("STAMP")), QStringList { QStringLiteral("STAMP 80") });
    // Waiting for the stored images first gives the single SORT below its meaning: a second one
    // caused by the images would have had its chance.
    ASSERT_TRUE(waitUntil([&] { return stored.count() == 1; }, DiagnosticBound));
    // Only the escrow report sorted it; the images neither show nor sort.
    EXPECT_EQ(commands(QStringLiteral("SORT")), QStringList { QStringLiteral("SORT 0") });
    EXPECT_FALSE(window->imageShown());
}

TEST_F(DiagnosticCheckTest, WithoutTheStampParameterThePrinterTestDoesNotStamp)
{
    sheets({ QStringLiteral("onboard") });
    open(frmDiagnosticCheck::DotMatrixPrinterSession);
    // SetUp's false parameter leaves the locked option unticked, the counterpart of the test
    // above.
    EXPECT_FALSE(window->chkPrintStamp->isChecked());
    scannerReady();
    feedSheet();
    EXPECT_TRUE(commands(QStringLiteral("STAMP")).isEmpty());
}

TEST_F(DiagnosticCheckTest, ASheetThatFailsToScanIsRetractedWithAWarning)
{
    sheets({ QStringLiteral("storefail") });
    open(frmDiagnosticCheck::DiagnosticSession);
    scannerReady();
    QSignalSpy failed(scanner.get(), &frmScanner::ScanFailed);
    // Pressed directly, not through feedSheet(), so that the test can wait for the scan failure
    // before it looks at the pocket.
    window->cmdTest->click();
    ASSERT_TRUE(waitUntil([&] { return failed.count() == 1; }, DiagnosticBound));
    ASSERT_TRUE(waitUntil([&] { return simulator.sortedPockets().value(1, -1) == 0; }, DiagnosticBound));
    EXPECT_TRUE(log.contains(QStringLiteral("Scan Failed. Rejecting the document....")));
    EXPECT_FALSE(window->imageShown());

    // Images that did not reach the disk: the error line, and no sort.
    const int sorts = int(commands(QStringLiteral("SORT")).size());
    // Emitted by hand with false for "stored". The sheet was sorted by the failure already, so the
    // count taken above must not rise.
    emit scanner->OnBoardImageReady(QStringLiteral("SIM000009"), false);
    waitFor(50);
    EXPECT_TRUE(log.contains(QStringLiteral("**Image failed to store on disk**")));
    EXPECT_EQ(commands(QStringLiteral("SORT")).size(), sorts);
}

TEST_F(DiagnosticCheckTest, ScannerWarningsGoToTheLogOnly)
{
    open(frmDiagnosticCheck::DiagnosticSession);
    // Disabled by hand, so that finding the window enabled later shows the scanner's report did
    // it.
    window->setEnabled(false);
    simulator.sendMessage(QStringLiteral("!E97,0,"));
    simulator.sendMessage(QStringLiteral("!E93,0,"));
    simulator.sendMessage(QStringLiteral("!E26,0,"));
    // The ESCROWFAIL line alone is awaited; the other two are checked straight after, with no wait
    // of their own.
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("Zarn ESCROWFAIL")); }, DiagnosticBound));
    EXPECT_TRUE(log.contains(QStringLiteral("Dot Matrix Printer Failed, please check.")));
    EXPECT_TRUE(log.contains(QStringLiteral("Stamp drum have some problem, please check.")));
    EXPECT_TRUE(window->isEnabled()) << "ESCROWFAIL enables the window";
    EXPECT_TRUE(prompter.boxes.isEmpty());
}

TEST_F(DiagnosticCheckTest, ACardIsShownByItsMaskedNumberAndTrackStatusesOnly)
{
    open(frmDiagnosticCheck::DiagnosticSession);
    window->sstActions->setCurrentIndex(frmDiagnosticCheck::CardReaderTab);
    window->cmdTest->click();
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes[0].title, QStringLiteral("Card Reader Ready"));
    EXPECT_EQ(prompter.boxes[0].text,
              QStringLiteral("Please insert a valid magnetic card into the card reader for testing.\r\nPress OK button to proceed."));

    // The card goes in once the reader has enabled entry, as the insertion itself is asserted to
    // succeed.
    ASSERT_TRUE(waitUntil([&] { return cardSim.entryEnabled(); }, DiagnosticBound));
    // The 16-digit number is shown as its first six and last four digits with six stars between:
    // 400000, ******, 7899. The empty third track must read "No data", which is not the same
    // status as a failed read.
    const QByteArray track2 = ";4000001234567899=29121010000000000?";
    ASSERT_TRUE(cardSim.insertCard({ "%B4000001234567899^TAN/SOMCHAI^2912101?", track2, "" }));
    ASSERT_TRUE(waitUntil([&] { return !window->txtTrack2->text().isEmpty(); }, DiagnosticBound));
    EXPECT_EQ(window->lblCardNumber->text(), QStringLiteral("Card number: 400000******7899"));
    EXPECT_EQ(window->txtTrack1->text(), QStringLiteral("Read"));
    EXPECT_EQ(window->txtTrack2->text(), QStringLiteral("Read"));
    EXPECT_EQ(window->txtTrack3->text(), QStringLiteral("No data"));
    // The full number must stay out of every log line, not just off the window.
    for (const QString &line : log.lines)
        EXPECT_FALSE(line.contains(QStringLiteral("4000001234567899"))) << line.toStdString();

    // Another tab and back: the card is gone from the window.
    window->sstActions->setCurrentIndex(frmDiagnosticCheck::MivModulesTab);
    window->sstActions->setCurrentIndex(frmDiagnosticCheck::CardReaderTab);
    EXPECT_TRUE(window->txtTrack2->text().isEmpty());
    EXPECT_TRUE(window->lblCardNumber->text().isEmpty());
}

TEST(DiagnosticCardView, TheNumberComesFromTrack2ElseTrack1AndIsMasked)
{
    // Needs no window or device. Here the number lies between ";" and "="; in the next case track
    // 2 failed to decode, so it is taken from track 1, between "%B" and "^".
    EXPECT_EQ(frmDiagnosticCheck::maskedCardNumber(QString(), QStringLiteral(";4000001234567899=2912?")),
              QStringLiteral("400000******7899"));
    EXPECT_EQ(frmDiagnosticCheck::maskedCardNumber(QStringLiteral("%B5432109876543210^A/B^29"), QStringLiteral("decode error")),
              QStringLiteral("543210******3210"));
    // A supervisor's short number is masked whole.
    EXPECT_EQ(frmDiagnosticCheck::maskedCardNumber(QString(), QStringLiteral("5804612912")), QStringLiteral("**********"));
    // With neither track decoded there is no number, and the error text itself must not be masked
    // and shown as if it were one.
    EXPECT_EQ(frmDiagnosticCheck::maskedCardNumber(QStringLiteral("decode error"), QStringLiteral("decode error")), QString());
    EXPECT_EQ(frmDiagnosticCheck::trackStatus(QStringLiteral("decode error")), QStringLiteral("Not read"));
}

TEST_F(DiagnosticCheckTest, AReaderOrScannerThatIsNotThereIsReportedAndTheWindowStillOpens)
{
    // Replaces the address SetUp stored. The scanner object exists already, so the failure below
    // shows that the address is read when the window opens the link, not when the object is made.
    RegistrySettings::SaveSetting(frmScanner::AppName, frmScanner::LinkSection, QStringLiteral("Socket address"),
                                  QStringLiteral("127.0.0.1:1"));
    ComPorts::setDevice(4, QStringLiteral("/dev/zarn-no-such-reader"));
    open(frmDiagnosticCheck::DiagnosticSession);
    EXPECT_TRUE(log.contains(QStringLiteral("DAVImage Initialise Failed!")));
    EXPECT_FALSE(window->blnCardReaderReady);
    EXPECT_TRUE(window->isVisible());

    window->sstActions->setCurrentIndex(frmDiagnosticCheck::CardReaderTab);
    // The tab in front decides which device the button tests; here the reader's flag is off, so a
    // warning takes the place of the request for a card.
    window->cmdTest->click();
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes[0].title, QStringLiteral("Card Reader Not Ready"));
    EXPECT_EQ(prompter.boxes[0].text,
              QStringLiteral("Card reader is not working.\r\nThe card reader may have some problem. Please check."));
}

TEST_F(DiagnosticCheckTest, ClosingClosesTheDevicesItUsedAndGivesTheReaderBack)
{
    // A printer that is not USB and is working; closing the window must close it exactly once.
    printer.usb = false;
    printer.isWorking = true;
    open(frmDiagnosticCheck::DiagnosticSession);
    ASSERT_TRUE(scanner->DAVImg().isOpen());
    // The reader comes up in the background, so the test waits for it to have something to close.
    ASSERT_TRUE(waitUntil([&] { return reader->WithReader(); }, DiagnosticBound));
    // Shows that the reader's signal reaches the window while it is open. Without this, the
    // silence after closing would prove nothing.
    emit reader->CardInPosition(QString(), QStringLiteral(";4000001234567899=2912?"), QString(), 0);
    EXPECT_EQ(window->txtTrack2->text(), QStringLiteral("Read"));
    window->cmdClose->click();
    EXPECT_FALSE(scanner->DAVImg().isOpen());
    // The window holds the reader on opening and gives it back on closing, once each.
    EXPECT_EQ(host.holdCalls, QList<bool>({ true, false }));
    EXPECT_EQ(printer.closes, 1);
    // The port closes some time after the click, so this is awaited.
    ASSERT_TRUE(waitUntil([&] { return !reader->portOpen(); }, DiagnosticBound));
    // Its events are no longer the window's.
    window->txtTrack2->clear();
    // The same signal again, after the field was cleared: a "Read" left from the first one would
    // otherwise look like a connection still in place.
    emit reader->CardInPosition(QString(), QStringLiteral(";4000001234567899=2912?"), QString(), 0);
    EXPECT_TRUE(window->txtTrack2->text().isEmpty());
}

// The engine is stopped: the window closes a printer that reports a fault,
// and only while it is open.
TEST_F(DiagnosticCheckTest, APrinterFaultClosesThePrinterWhileTheWindowIsOpen)
{
    // Pointers to members let both faults run through the same three checks.
    const std::pair<const char *, void (ReceiptPrinters::*)()> faults[] = {
        { "failure", &ReceiptPrinters::Failure },
        { "paper end", &ReceiptPrinters::PaperEnd },
    };
    ReceiptPrinters &printers = ReceiptPrinters::instance();
    for (const auto &[name, fault] : faults) {
        // Reset for each fault. The count then goes 0 before the window, 1 while it is open, and
        // stays 1 after it is gone: the shared printers object outlives the window, so the
        // connection has to end with it.
        printer.closes = 0;
        (printers.*fault)();
        EXPECT_EQ(printer.closes, 0) << name << " before the window";
        open(frmDiagnosticCheck::DiagnosticSession);
        (printers.*fault)();
        EXPECT_EQ(printer.closes, 1) << name;
        window.reset();
        (printers.*fault)();
        EXPECT_EQ(printer.closes, 1) << name << " after the window";
    }
}

TEST_F(DiagnosticCheckTest, AReaderThatNeverAnswersLeavesTheWindowFreeToClose)
{
    cardSim.addFault(CardReaderSim::Fault::NoAck, CardReaderSim::Command::Any, -1);
    open(frmDiagnosticCheck::DiagnosticSession);
    // Lets the opening exchange run into the missing acknowledgement before the close is tried.
    waitFor(300);
    EXPECT_FALSE(reader->WithReader());
    // Closing must not wait for an answer from the reader, and the hold on it must be given back
    // even though it did not come up.
    window->cmdClose->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(host.holdCalls, QList<bool>({ true, false }));
}

// Through the menu: the program's devices, refused while the engine runs.
class DiagnosticMenuTest : public MaintenanceSite
{
protected:
    frmSystemConfig *openMenu() { return openOtherFunctions(); }
};

TEST_F(DiagnosticMenuTest, TheDeviceWindowsAreRefusedWhileTheEngineRuns)
{
    frmSystemConfig *config = openMenu();
    ASSERT_TRUE(config);
    host.engineRunning = true;
    // With this set to "N" the access panel opens without a secondary card, as the last journal
    // line below records.
    ASSERT_TRUE(SetNVR(QStringLiteral("ACCESS_DUAL"), QStringLiteral("N")));
    const qsizetype before = journal().size();
    config->cmdDiagCheck->click();
    config->cmdAlignCAS->click();
    // The jammed-cheque window's scanner command would go over the engine's link.
    config->cmdAccessDualCtrlOp->click();
    // The panel itself may open while the engine runs; it is the jammed-cheque window behind its
    // button that is refused.
    AccessControl *panel = SupervisorWindow<AccessControl>::current();
    ASSERT_TRUE(panel);
    panel->cmdJammedChq->click();
    EXPECT_EQ(SupervisorWindow<frmDiagnosticCheck>::current(), nullptr);
    EXPECT_EQ(SupervisorWindow<frmAlignCAS>::current(), nullptr);
    EXPECT_EQ(SupervisorWindow<JammedChqRemoval>::current(), nullptr);
    ASSERT_EQ(prompter.boxes.size(), 3);
    EXPECT_EQ(prompter.boxes[0].title, QStringLiteral("Diagnostic Check"));
    EXPECT_EQ(prompter.boxes[1].title, QStringLiteral("CAS Alignment"));
    EXPECT_EQ(prompter.boxes[2].title, QStringLiteral("Jammed Cheque Removal"));
    for (const Prompter::Box &box : prompter.boxes)
        EXPECT_EQ(box.text, QStringLiteral("The devices are in use by the running kiosk.\r\n"
                                           "Halt the program, then try again."));
    // The journal records the button presses even though the windows were refused. The third line
    // comes from opening the access panel; the refused jammed-cheque window adds none.
    EXPECT_EQ(journalSince(before),
              QByteArray("MIV 0001 Diagnostic Check\r\nMIV 0001 PERFORM CAS ALIGNMENT\r\n"
                         "ACCESS DUAL CONTROL OPERATION - Without secondary card operation\r\n"));
    EXPECT_FALSE(host.calls.contains(QStringLiteral("StopEngine")));
}

TEST_F(DiagnosticMenuTest, EitherButtonSwitchesTheOneWindowsSession)
{
    frmSystemConfig *config = openMenu();
    ASSERT_TRUE(config);
    host.engineRunning = false;
    // No scanner and no reader answer here.
    RegistrySettings::SaveSetting(frmScanner::AppName, frmScanner::LinkSection, QStringLiteral("Socket address"),
                                  QStringLiteral("127.0.0.1:1"));
    // This fixture has no simulators, so the window opens on devices that fail; the session switch
    // does not depend on them.
    ComPorts::setDevice(4, QStringLiteral("/dev/zarn-no-such-reader"));
    const qsizetype before = journal().size();
    config->cmdDiagCheck->click();
    frmDiagnosticCheck *window = SupervisorWindow<frmDiagnosticCheck>::current();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->SessionNo, frmDiagnosticCheck::DiagnosticSession);
    EXPECT_TRUE(config->isVisible()) << "the menu stays open behind";

    config->cmdTestDMPrinter_Click();
    // The same pointer as before: the second button changes the session of the open window and
    // does not create another.
    EXPECT_EQ(SupervisorWindow<frmDiagnosticCheck>::current(), window);
    EXPECT_EQ(window->SessionNo, frmDiagnosticCheck::DotMatrixPrinterSession);
    EXPECT_EQ(window->lblHeading->text(), QStringLiteral("Test Dot Matrix Printer"));
    EXPECT_TRUE(window->fraTestDMPrinter->isVisible());
    EXPECT_FALSE(window->fraDiagnostic->isVisible());

    config->cmdDiagCheck->click();
    EXPECT_EQ(window->SessionNo, frmDiagnosticCheck::DiagnosticSession);
    EXPECT_TRUE(window->fraDiagnostic->isVisible());
    // A line for each press, including the two that found the window already open.
    EXPECT_EQ(journalSince(before), QByteArray("MIV 0001 Diagnostic Check\r\nMIV 0001 Test Dot Matrix Printer\r\n"
                                               "MIV 0001 Diagnostic Check\r\n"));
    // The mapping is shared by the whole program and this fixture has no TearDown of its own to
    // drop it, so the test removes it before the next one runs.
    ComPorts::forget(4);
}

TEST_F(DiagnosticMenuTest, LeavingTheMenuClosesTheDeviceWindows)
{
    frmSystemConfig *config = openMenu();
    ASSERT_TRUE(config);
    host.engineRunning = false;
    RegistrySettings::SaveSetting(frmScanner::AppName, frmScanner::LinkSection, QStringLiteral("Socket address"),
                                  QStringLiteral("127.0.0.1:1"));
    ComPorts::setDevice(4, QStringLiteral("/dev/zarn-no-such-reader"));
    config->cmdDiagCheck->click();
    config->cmdAlignCAS->click();
    // QPointers turn null when their object is destroyed, so the checks below tell deleted windows
    // from merely hidden ones.
    QPointer<frmDiagnosticCheck> diagnostics = SupervisorWindow<frmDiagnosticCheck>::current();
    QPointer<frmAlignCAS> alignment = SupervisorWindow<frmAlignCAS>::current();
    ASSERT_TRUE(diagnostics && alignment);

    config->cmdExit->click();
    // Delivers the pending deletions, as no event loop does it between the click and the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(diagnostics.isNull());
    EXPECT_TRUE(alignment.isNull());
    // One hold and one release although two device windows were open, so the alignment window
    // takes no hold here.
    EXPECT_EQ(host.holdCalls, QList<bool>({ true, false })) << "the card reader is the engine's again";
    ComPorts::forget(4);
}

} // namespace
