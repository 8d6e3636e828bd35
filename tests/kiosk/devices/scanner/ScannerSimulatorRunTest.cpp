/*
 * Runs the scanner object against a simulated scanner over a local socket, and the link alone over
 * a serial device. A typical test hands the simulator a scenario, calls init and opens the gate;
 * the events then arrive on the event loop, where connected handlers answer with park and sort
 * orders. The test waits until the event log or the recorded log shows the expected entry, and
 * only then checks the rest. The log collects from the start of the test, so it must be cleared
 * before waiting for the same event a second time.
 */
#include "kiosk/foundation/ChequeDocs.h"
#include "kiosk/foundation/CodeLineDecoding.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/PocketBookkeeping.h"
#include "kiosk/foundation/ProgramFlags.h"
#include "kiosk/foundation/SystemParameters.h"
#include "platform/WaitUntil.h"
#include "sim/scanner/ScannerImageWriter.h"
#include "sim/scanner/ScannerSimulator.h"
#include "tests/kiosk/devices/scanner/ScannerTestFixture.h"
#include "tests/support/LogRecorder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QThread>

namespace {

// The limit for waits on something that has to happen; a wait that reaches it fails the test.
constexpr int Bound = 10000;

ScannerScenario::Cheque cheque(const char *codeLine, const char *images = "onboard", const char *fault = "")
{
    return { QString::fromLatin1(codeLine), QString::fromLatin1(images), QString::fromLatin1(fault) };
}

// The kiosk's handling of a batch, as far as the scanner is concerned: decode
// and judge each code line, park or return the cheque, sort it when its images
// are there.
class ScannerSimulatorRunTest : public ScannerTestFixture
{
protected:
    // The base set-up has to run first, because it starts the site and creates the scanner used
    // below.
    void SetUp() override
    {
        ScannerTestFixture::SetUp();
        // These are the bank and branch pairs in the tests' code lines: o024d001t carries 024 and
        // 001, o040d001t carries 040 and 001.
        ASSERT_TRUE(gSettings.DBConn->execute(QStringLiteral("INSERT INTO BANK_BRANCH (BANK_NO, BRANCH_NO) VALUES ('024', '001'), ('040', '001')")));
        // The simulator must be listening before its port can be written to the scanner's
        // settings.
        ASSERT_TRUE(simulator.listen());
        useSimulatorAt(simulator.port());
        // The 42 comes back as 000042 in the names of images stored on request, such as
        // 141218000042F01, after the date of the fake clock.
        naming = { 42, QStringLiteral("07") };
        // Pictures as wide as the serial printer's.
        scanner->setDitherWidth(640);
    }

    // Answers each scanner event as the kiosk would. The code line event picks the pocket and
    // parks the cheque; the image event that follows for the same cheque sorts it into that
    // pocket, so the member pocket carries the choice from one handler to the other. Call it once
    // in a test, since a second call would connect the handlers twice and send every order twice.
    void driveLikeTheController()
    {
        QObject::connect(scanner.get(), &frmScanner::CodelineReady, scanner.get(), [this](const QString &record) {
            const int id = DecodeCodeline(record, ChequeDocs);
            // A negative id stops the condition here, so it never reaches GetCodeLineData or the
            // index into ChequeDocs.
            if (id >= 0 && GetCodeLineData(codeLineField(record), ChequeDocs, id)) {
                pocket = SortBinArrangement(ChequeDocs[id].ChqBank);
                scanner->Park();
            } else {
                scanner->SortRejectedCodeline();
            }
        });
        QObject::connect(scanner.get(), &frmScanner::OnBoardImageReady, scanner.get(), [this](const QString &root, bool ok) {
            roots << root;
            // Without images no sort order goes out, and the cheque stays parked until the scanner
            // itself moves on.
            if (ok)
                scanner->Sort(pocket);
        });
        QObject::connect(scanner.get(), &frmScanner::ImageReady, scanner.get(), [this](const QString &front, const QString &) {
            stored << front;
            scanner->Sort(pocket);
        });
    }

    // Looks through everything logged since the last clear, so an earlier batch end still counts.
    bool batchEnded() { return events.names.contains(QStringLiteral("EndOfProcessing")); }

    ScannerSimulator simulator;
    int pocket = 0;
    QVector<ChequeDoc> ChequeDocs = QVector<ChequeDoc>(ChequeDocCount);
    // Holds the root name of each scanner-stored report, including those that say the images
    // failed.
    QStringList roots;
    QStringList stored;
};

TEST_F(ScannerSimulatorRunTest, BatchOfChequesIsReadJudgedSortedAndImaged)
{
    ScannerScenario scenario;
    scenario.stepMs = 1;
    // The four cheques take three ways: the first and fourth have their images stored by the
    // scanner, the second is returned on its code line, and the third has its images stored by the
    // kiosk on request.
    scenario.batches << QList<ScannerScenario::Cheque> {
        cheque("o000101o024d001t1234567890o01"),
        cheque("o0001a2o024d001t1234567890"), // an amount symbol: returned
        cheque("o000103o040d001t1234567890", "message"),
        cheque("o000104o040d001t1234567890"),
    };
    simulator.setScenario(scenario);
    QStringList dithered;
    QObject::connect(scanner.get(), &frmScanner::FrontDithered, scanner.get(),
                     [&dithered](const QString &file) { dithered << file; });
    ScannerSettings settings;
    settings.saveTiff = 1;
    settings.saveFrontDither = 1;
    scanner->setSettings(settings);
    scanner->SaveScannerSettings(frmScanner::StartUpSection);
    driveLikeTheController();

    ASSERT_TRUE(scanner->init());
    scanner->ImagesPath = QStringLiteral("14DEC18");
    // The folder is made before any image is due, and the checks at the end look for the files in
    // it.
    QDir().mkpath(gSettings.ChqImgPath + scanner->ImagesPath);
    scanner->SetImagePath();
    scanner->WhichSource = 1;
    scanner->QueryStatus();
    ASSERT_TRUE(waitUntil([&] { return batchEnded(); }, Bound));
    // The status query ends with EndOfProcessing too. Without this clear the wait after OpenGate
    // would be over at once, before a cheque had been read.
    events.clear();

    scanner->ResetCount();
    scanner->OpenGate(30);
    ASSERT_TRUE(waitUntil([&] { return batchEnded(); }, Bound)) << events.names.join(' ').toStdString();

    // All four code lines are reported, also that of the returned cheque, but only the three
    // sorted ones end in DOCDONE.
    EXPECT_EQ(events.names.count(QStringLiteral("CodelineReady")), 4);
    EXPECT_EQ(events.names.count(QStringLiteral("DOCDONE")), 3);
    EXPECT_EQ(events.names.count(QStringLiteral("EJGENERIC")), 1);
    EXPECT_EQ(events.names.count(QStringLiteral("UPPERFREED")), 1);
    // Maps document number to pocket: document 1 of bank 024 went to pocket 1, documents 3 and 4
    // of bank 040 to pocket 2. Document 2 is absent because it was returned.
    EXPECT_EQ(simulator.sortedPockets(), (QMap<int, int> { { 1, 1 }, { 3, 2 }, { 4, 2 } }));

    // Scanner-stored images: four files under each root in the image folder.
    const QString folder = gSettings.ChqImgPath + QStringLiteral("14DEC18/");
    // Two roots, for the first and fourth cheque; the returned one never got as far as its images.
    ASSERT_EQ(roots.size(), 2);
    for (const QString &root : roots) {
        for (const char *ending : { ".front.jpg", ".rear.jpg", ".front.tif", ".rear.tif" }) {
            const QString file = folder + root + QString::fromLatin1(ending);
            EXPECT_FALSE(QImage(file).isNull()) << file.toStdString();
        }
    }
    // Images stored on request: the kiosk's names, JPEG and TIFF.
    EXPECT_EQ(stored, QStringList { QStringLiteral("141218000042F01") });
    for (const char *name : { "141218000042F01.jpg", "141218000042R01.jpg", "141218000042F01.tif", "141218000042R01.tif" })
        EXPECT_TRUE(QFile::exists(folder + QString::fromLatin1(name))) << name;
    // Checks the format as read from the file, since a name ending in .tif does not prove TIFF
    // data.
    EXPECT_EQ(QImageReader(folder + QStringLiteral("141218000042F01.tif")).format(), QByteArray("tiff"));

    // Every front went to the serial receipt printer as a one-bit picture of its width.
    ASSERT_EQ(dithered.size(), 3);
    const QImage bmp(dithered.first());
    EXPECT_EQ(bmp.width(), 640);
    EXPECT_EQ(bmp.depth(), 1);
}

// The bench reads the kiosk's own time per cheque from the batch's end: the
// time the scanner waited on the kiosk's route and sort orders.
TEST_F(ScannerSimulatorRunTest, TheBatchEndTellsHowLongTheScannerWaitedOnTheKiosk)
{
    ScannerScenario scenario;
    scenario.batches << QList<ScannerScenario::Cheque> { cheque("o000101o024d001t1234567890o01"),
                                                         cheque("o000102o024d001t1234567890o01") };
    simulator.setScenario(scenario);
    // The sleep comes before each order, so it counts as time the scanner waits. Two cheques with
    // a park and a sort order each give 4 x 30 ms = 120 ms, or 120,000,000 ns, as the least the
    // batch end may report.
    constexpr int KioskMsPerOrder = 30;
    // Every cheque is parked without being judged, so the number of orders is fixed.
    QObject::connect(scanner.get(), &frmScanner::CodelineReady, scanner.get(), [this] {
        QThread::msleep(KioskMsPerOrder);
        scanner->Park();
    });
    QObject::connect(scanner.get(), &frmScanner::OnBoardImageReady, scanner.get(), [this] {
        QThread::msleep(KioskMsPerOrder);
        scanner->Sort(1);
    });
    QList<QPair<int, qint64>> ends;
    QObject::connect(&simulator, &ScannerSimulator::batchEnded, &simulator,
                     [&ends](int documents, qint64 kioskTurnsNs) { ends.append({ documents, kioskTurnsNs }); });

    ASSERT_TRUE(scanner->init());
    scanner->SetImagePath();
    scanner->ResetCount();
    scanner->OpenGate(30);
    ASSERT_TRUE(waitUntil([&] { return batchEnded(); }, Bound)) << events.names.join(' ').toStdString();

    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends.first().first, 2);
    // Two orders for each of the two cheques.
    EXPECT_GE(ends.first().second, 4LL * KioskMsPerOrder * 1000000);
}

TEST_F(ScannerSimulatorRunTest, NoChequesPlacedGivesTheInsertionTimeout)
{
    ScannerScenario scenario;
    scenario.stepMs = 1;
    simulator.setScenario(scenario);
    ASSERT_TRUE(scanner->init());
    scanner->OpenGate(30);
    ASSERT_TRUE(waitUntil([&] { return batchEnded(); }, Bound));
    // Comparing the whole list also proves that no other event, such as a code line, came in
    // between.
    EXPECT_EQ(events.names, (QStringList { "USERTOUTINSERT", "EndOfProcessing" }));
}

// A batch in which the customer places nothing: the insertion time-out comes
// once the first-document wait the kiosk set has passed, and the next
// opening of the gate feeds the next batch.
TEST_F(ScannerSimulatorRunTest, AnEmptyBatchGivesTheInsertionTimeoutAfterTheKiosksWait)
{
    ScannerScenario scenario;
    scenario.stepMs = 1;
    // The first opening of the gate gets the empty batch, the second the batch with one cheque.
    scenario.batches << QList<ScannerScenario::Cheque> {} << QList<ScannerScenario::Cheque> { cheque("o000101o024d001t1234567890o01") };
    simulator.setScenario(scenario);
    SystemTimerSeconds timers;
    timers.set(QStringLiteral("100B"), 1);
    ASSERT_TRUE(scanner->init());
    scanner->SetTimeouts(timers);
    // Waits until the simulator has received the new time-out; otherwise the gate could open while
    // the old one still applied.
    ASSERT_TRUE(waitUntil([&] { return simulator.rawCommands().filter(QStringLiteral("@S_TO,10,")).size() == 1; }, Bound));
    QElapsedTimer waited;
    waited.start();
    scanner->OpenGate(30);
    ASSERT_TRUE(waitUntil([&] { return batchEnded(); }, Bound));
    // The wait is set to one second; 900 ms leaves some room for timer inaccuracy and still shows
    // that the time-out did not come at once.
    EXPECT_GE(waited.elapsed(), 900);
    EXPECT_EQ(events.names, (QStringList { "USERTOUTINSERT", "EndOfProcessing" }));
    events.clear();
    scanner->OpenGate(30);
    // No handler answers the code line in this test, so it waits for the reading and not for the
    // end of the batch.
    ASSERT_TRUE(waitUntil([&] { return events.names.contains(QStringLiteral("CodelineReady")); }, Bound));
    EXPECT_FALSE(events.names.contains(QStringLiteral("USERTOUTINSERT")));
}

TEST_F(ScannerSimulatorRunTest, FaultsOfTheScanner)
{
    ScannerScenario scenario;
    scenario.stepMs = 1;
    scenario.missing24V = true;
    scenario.sortWaitMs = 20; // nobody sorts a cheque whose images failed
    // One fault for each cheque: failed image storage, a double feed and a jam with the machine
    // unavailable.
    scenario.batches << QList<ScannerScenario::Cheque> { cheque("o000101o024d001t1234567890", "storefail"),
                                                          cheque("o000102o024d001t1234567890", "onboard", "doublefeed"),
                                                          cheque("o000103o024d001t1234567890", "onboard", "jamunavailable") };
    simulator.setScenario(scenario);
    driveLikeTheController();
    ASSERT_TRUE(scanner->init());
    LogRecorder log;
    scanner->OpenGate(30);
    // The jam belongs to the last cheque, so once it is reported the events of the first two are
    // already in the log.
    ASSERT_TRUE(waitUntil([&] { return events.names.contains(QStringLiteral("JammedFailure")); }, Bound));
    EXPECT_TRUE(events.names.contains(QStringLiteral("ScanFailed")));
    EXPECT_TRUE(events.names.contains(QStringLiteral("EJDOUBLE")));
    EXPECT_TRUE(log.contains(QStringLiteral("Dav Error(Image capture failed)")));
    // The jam with the machine unavailable asks for the back trace once.
    ASSERT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("Backtrace stored in ")); }, Bound));
    EXPECT_EQ(log.count(QStringLiteral("Request BackTrace ..")), 1);

    // A later batch end reports the missing 24 V supply.
    events.clear();
    scanner->QueryStatus();
    ASSERT_TRUE(waitUntil([&] { return batchEnded(); }, Bound));
    EXPECT_TRUE(scanner->bZarn_Miss24V);
}

TEST_F(ScannerSimulatorRunTest, PocketStatusAndSyntaxReply)
{
    ScannerScenario scenario;
    scenario.pockets = QStringLiteral(".!..");
    simulator.setScenario(scenario);
    ASSERT_TRUE(scanner->init());
    scanner->PocketQuery();
    ASSERT_TRUE(waitUntil([&] { return events.names.contains(QStringLiteral("POCKETSTATUS")); }, Bound));
    EXPECT_EQ(events.arg(QStringLiteral("POCKETSTATUS")), QStringLiteral(".!.."));

    // The simulator does not know this command and reports a syntax error, which the kiosk side
    // must answer with RESETSYNTAX.
    scanner->DAVImg().SendRaw(QStringLiteral("@BOGUS\r\n"));
    ASSERT_TRUE(waitUntil([&] { return simulator.received().contains(QStringLiteral("RESETSYNTAX")); }, Bound));
}

TEST_F(ScannerSimulatorRunTest, DroppedConnectionIsAFailure)
{
    ASSERT_TRUE(scanner->init());
    simulator.dropClient();
    ASSERT_TRUE(waitUntil([&] { return events.names.contains(QStringLiteral("Failure")); }, Bound));
    EXPECT_TRUE(events.arg(QStringLiteral("Failure")).toString().startsWith(QStringLiteral("Connection reset by client err:")));
    EXPECT_FALSE(scanner->DeviceClose());
    EXPECT_FALSE(scanner->linkOpen());
    // Closing again when the link is already down must give the same result as the first time.
    EXPECT_FALSE(scanner->DeviceClose());
}

// The link's waits do not hold the kiosk's thread: each call returns at
// once, and the rest follows on the event loop.
TEST_F(ScannerSimulatorRunTest, ReconnectAndSocketResetWaitOnTimers)
{
    ASSERT_TRUE(scanner->init());
    LogRecorder log;
    // The link is still closed when Reconnect returns; the log line and the open link follow only
    // once the event loop runs.
    EXPECT_FALSE(scanner->Reconnect());
    EXPECT_FALSE(scanner->linkOpen());
    EXPECT_FALSE(log.contains(QStringLiteral("Socket reconnected....")));
    ASSERT_TRUE(waitUntil([&] { return scanner->linkOpen(); }, Bound));
    EXPECT_TRUE(log.contains(QStringLiteral("Socket reconnected....")));

    scanner->ResetSocket();
    EXPECT_TRUE(log.contains(QStringLiteral("Executing OpenSocketForRecovery.. ")));
    // The start is logged within the call, the completion only later, which shows that ResetSocket
    // does not wait for it.
    EXPECT_FALSE(log.contains(QStringLiteral("Completed OpenSocketForRecovery.")));
    EXPECT_TRUE(waitUntil([&] { return log.contains(QStringLiteral("Completed OpenSocketForRecovery.")); }, Bound));
}

TEST_F(ScannerSimulatorRunTest, InitWithoutAScannerFailsWithTheLinkErrors)
{
    // Replaces the address saved in SetUp with a port where no simulator listens.
    useSimulatorAt(1);
    LogRecorder log;
    EXPECT_FALSE(scanner->init());
    EXPECT_TRUE(log.contains(QStringLiteral("DAVImage library failed to initialise")));
    EXPECT_TRUE(log.contains(QStringLiteral("Cannot connect to 127.0.0.1:1")));
    // The link errors are in the log, but the error state does not remain set after the failed
    // init.
    EXPECT_FALSE(scanner->DAVImg().HasError());
}

TEST_F(ScannerSimulatorRunTest, BadLinesFromTheScannerAreLoggedAndSkipped)
{
    ASSERT_TRUE(scanner->init());
    LogRecorder log;
    // The lines cover an unknown verb, missing arguments, letters where a number belongs, a blank
    // line and a broken percent code.
    for (const char *line : { "GARBAGE", "MSG", "STORED x 1 root", "STORED 0 y root", "RESET", "REPLY STORE 1",
                              "BACKTRACE 0", " ", "MSG %ZZ%" })
        simulator.sendLine(QByteArray(line));
    // An overlong line must be dropped without disturbing the message that follows it.
    simulator.sendLine(QByteArray(5000, 'x'));
    // The one good message goes last. Lines are handled in order, so its MACHOK event shows that
    // all the bad ones have been dealt with.
    simulator.sendMessage(QStringLiteral("!E94,1,"));
    ASSERT_TRUE(waitUntil([&] { return events.names.contains(QStringLiteral("MACHOK")); }, Bound));
    EXPECT_GE(log.count(QStringLiteral("Unreadable line from the scanner")), 8);
    EXPECT_EQ(events.names, (QStringList { "MACHOK" }));
}

// A stored-images report whose root name would lead out of the image folder
// is refused: the kiosk is told the images did not come.
TEST_F(ScannerSimulatorRunTest, ImageRootNamesWithAPathAreRefused)
{
    ASSERT_TRUE(scanner->init());
    // The images of the one good name are there, as the scanner wrote them.
    const QImage front = ScannerImageWriter::front(QStringLiteral("o000103o024d001t1234567890o01"), 4);
    const QString stored = gSettings.ChqImgPath + QStringLiteral("/SIM000001");
    for (const char *side : { ".front.jpg", ".rear.jpg", ".front.tif", ".rear.tif" })
        ASSERT_TRUE(ScannerImageWriter::write(front, stored + QLatin1String(side)));
    LogRecorder log;
    QList<QPair<QString, bool>> reports;
    QObject::connect(scanner.get(), &frmScanner::OnBoardImageReady, scanner.get(),
                     [&](const QString &root, bool ok) { reports.append({ root, ok }); });
    // The names travel percent-encoded and are judged after decoding: %2F becomes a slash and %5C
    // a backslash. SIM..01 has no separator, yet its double dot is enough to have it refused.
    for (const char *line : { "STORED 0 1 ..%2F..%2Fetc%2Fpasswd", "STORED 0 2 a%5Cb", "STORED 0 3 SIM..01",
                              "STORED 0 4 SIM000001" })
        simulator.sendLine(QByteArray(line));
    ASSERT_TRUE(waitUntil([&] { return reports.size() == 4; }, Bound));
    // A refused name still reaches the handler in decoded form, but with false, so the kiosk gets
    // an answer for every report.
    EXPECT_EQ(reports.at(0), qMakePair(QStringLiteral("../../etc/passwd"), false));
    EXPECT_EQ(reports.at(1), qMakePair(QStringLiteral("a\\b"), false));
    EXPECT_EQ(reports.at(2), qMakePair(QStringLiteral("SIM..01"), false));
    EXPECT_EQ(reports.at(3), qMakePair(QStringLiteral("SIM000001"), true));
    EXPECT_EQ(log.count(QStringLiteral("Image root name refused")), 3);
}

TEST_F(ScannerSimulatorRunTest, NestedWaitsKeepTheScannersMessageOrder)
{
    ASSERT_TRUE(scanner->init());
    bool inHandler = false;
    bool overtaken = false;
    // Both messages are sent while this handler is still running and arrive during its wait. They
    // must be held back until it returns, or ESCROWREADY and DOCDONE would overtake INCOMINGDOC.
    QObject::connect(scanner.get(), &frmScanner::INCOMINGDOC, scanner.get(), [&](int) {
        inHandler = true;
        simulator.sendMessage(QStringLiteral("!E25,1,"));
        simulator.sendMessage(QStringLiteral("!E99,1,"));
        // A handler that yields, as the controller's waits do.
        waitUntil([&] { return false; }, 50);
        inHandler = false;
    });
    // Once set, overtaken stays set, so one event raised inside the handler is enough to fail the
    // test.
    QObject::connect(scanner.get(), &frmScanner::DOCDONE, scanner.get(), [&](int) { overtaken = overtaken || inHandler; });
    QObject::connect(scanner.get(), &frmScanner::ESCROWREADY, scanner.get(), [&](int) { overtaken = overtaken || inHandler; });
    simulator.sendMessage(QStringLiteral("!E01,1,"));
    ASSERT_TRUE(waitUntil([&] { return events.names.contains(QStringLiteral("DOCDONE")); }, Bound));
    EXPECT_FALSE(overtaken);
    EXPECT_EQ(events.names, (QStringList { "INCOMINGDOC", "ESCROWREADY", "DOCDONE" }));
}

TEST_F(ScannerSimulatorRunTest, LinkWorksOverASerialLine)
{
    ScannerSimulator serialScanner;
    ASSERT_TRUE(serialScanner.openSerial());
    ScannerLink link;
    link.setSocketMode(false);
    link.setSerialDevice(serialScanner.serialPath());
    link.setBaudRate(19200);
    link.setImageOutputFlags(3);
    // OpenSerial returns false when the port opened and true on an error, as the missing port
    // further down shows.
    EXPECT_FALSE(link.OpenSerial());
    QSignalSpy messages(&link, &ScannerLink::ComMessageAvailable);
    link.QueryStatus();
    ASSERT_TRUE(waitUntil([&] { return link.MessageCount() > 0; }, Bound));
    EXPECT_EQ(link.NextMessage(), QStringLiteral("#0000000A"));
    // The flags set on the link before opening have reached the scanner as its OUTFLAGS setting.
    EXPECT_EQ(serialScanner.settings().value(QStringLiteral("OUTFLAGS")), QStringLiteral("3"));
    link.CloseLink();

    link.setSerialDevice(QStringLiteral("/no/such/port"));
    EXPECT_TRUE(link.OpenSerial());
    EXPECT_TRUE(link.HasError());
}

TEST(ScannerLinkProtocol, LinesCarryAnyTextInTheirArguments)
{
    // An empty argument, the characters space, bar and percent, and a non-Latin letter with a line
    // break: each could break a line-based format if sent as it is.
    const QStringList args { QString(), QStringLiteral("a b|c%d"), QStringLiteral("Ω\r\n") };
    const QByteArray line = ScannerLink::encodeLine(QStringLiteral("PRINT"), args);
    EXPECT_TRUE(line.endsWith('\n'));
    // The line break inside the last argument must be encoded, so that the only one left is the
    // line's end.
    EXPECT_EQ(line.count('\n'), 1);
    QString verb;
    QStringList decoded;
    ASSERT_TRUE(ScannerLink::decodeLine(line, verb, decoded));
    EXPECT_EQ(verb, QStringLiteral("PRINT"));
    EXPECT_EQ(decoded, args);
    // A blank line and a line that starts with a space have no verb, so both are rejected.
    EXPECT_FALSE(ScannerLink::decodeLine("\r\n", verb, decoded));
    EXPECT_FALSE(ScannerLink::decodeLine(" x", verb, decoded));
}

} // namespace
