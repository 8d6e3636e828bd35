#include "tests/kiosk/controller/events/EventsFixture.h"

#include "kiosk/devices/printerconfig/frmPrinterConfig.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinters.h"
#include "kiosk/devices/scanner/frmScanner.h"
#include "kiosk/devices/usbprinter/frmUserPrinterUSB.h"
#include "kiosk/foundation/PocketBookkeeping.h"

#include <QLoggingCategory>

#include <functional>

namespace {

class ScannerEventsTest : public EventsFixture
{
protected:
    void SetUp() override
    {
        EventsFixture::SetUp();
        gFlags.HostOnline = true;
        freshMain();
    }
    void TearDown() override
    {
        main.reset();
        EventsFixture::TearDown();
    }
    void freshMain()
    {
        makeMain();
        main->bindScanner();
        ReceiptPrinters::instance().choose(frmPrinterConfig::UsbPrinter);
        usbPrinter.Working = true;
    }

    frmScanner &scanner = frmScanner::instance();
    frmUserPrinterUSB &usbPrinter = frmUserPrinterUSB::instance();
};

// The events that only move the machine on (or leave it), raised through the
// scanner object as the scanner's messages would.
TEST_F(ScannerEventsTest, EventMappingTable)
{
    struct Case
    {
        const char *name;
        std::function<void(frmScanner &)> raise;
        qint32 state;
        bool rejectLimit;
        QList<qint32> entered;
        qint32 pending;
        QStringList sent;
        const char *logLine;
    };
    auto by = [](void (frmScanner::*signal)(int)) { return [signal](frmScanner &s) { emit(s.*signal)(3); }; };
    const Case cases[] = {
        { "incoming", by(&frmScanner::INCOMINGDOC), 25, false, { 26 }, 0, {}, nullptr },
        { "lower freed", by(&frmScanner::LOWERFREED), 58, false, { 26 }, 0, {}, "LOWERFREED id: 3 from Prev state: 58" },
        { "bulk in place", by(&frmScanner::BULKINPLACE), 25, false, {}, 0, {}, "BULKINPLACE id:  3 from state:  25" },
        { "eject lower", by(&frmScanner::EJLOWER), 26, false, { 58 }, 0, {}, "EJLOWER id:  3 from state:  58" },
        { "eject lower at the slot time-out", by(&frmScanner::EJLOWER), 1016, false, {}, 0, {}, nullptr },
        { "stapled", by(&frmScanner::STAPLE), 26, false, { 27 }, 0, {}, "STAPLE id:  3 from state:  27" },
        { "short", by(&frmScanner::EJSHORT), 26, false, { 27 }, 0, {}, nullptr },
        { "long", by(&frmScanner::EJLONG), 26, false, { 27 }, 0, {}, nullptr },
        { "generic", by(&frmScanner::EJGENERIC), 26, false, { 27 }, 0, {}, nullptr },
        { "misaligned", by(&frmScanner::EJMISALIGNED), 26, false, { 27 }, 0, {}, nullptr },
        { "double", by(&frmScanner::EJDOUBLE), 26, false, { 27 }, 0, {}, nullptr },
        { "folded", by(&frmScanner::EJFOLDED), 26, false, { 27 }, 0, {}, nullptr },
        { "retry", by(&frmScanner::USERMUSTRETRY), 26, false, { 27 }, 0, {}, nullptr },
        { "unexpected", by(&frmScanner::UNEXPECTEDDOCEJECT), 26, false, { 27 }, 0, {}, "UNEXPECTEDDOCEJECT id:" },
        { "returned at the slot time-out", by(&frmScanner::EJSHORT), 1016, false, {}, 0, {}, nullptr },
        { "returned after the limit", by(&frmScanner::EJSHORT), 26, true, {}, 0, {}, nullptr },
        { "flushed to the box", by(&frmScanner::FSHTOBOX), 26, false, {}, 0, { QStringLiteral("OEX 2249") },
          "FSHTOBOX id:  3 from state:  26" },
        { "flushed to the end", by(&frmScanner::FSHTOEND), 26, false, {}, 0, { QStringLiteral("OEX 2247") }, nullptr },
        { "lower slot not emptied", by(&frmScanner::USERTOUTDRAWL), 58, false, { 1016 }, 0, {}, nullptr },
        { "nothing inserted", by(&frmScanner::USERTOUTINSERT), 25, false, { 1017 }, 0, {}, nullptr },
        { "upper slot not emptied", by(&frmScanner::USERTOUTDRAWU), 27, false, {}, 0, {}, nullptr },
        { "bundle to remove", by(&frmScanner::ALERTREMOVEBULK), 26, false, {}, 27, {}, nullptr },
        { "bundle to remove after the limit", by(&frmScanner::ALERTREMOVEBULK), 26, true, {}, 68, {}, nullptr },
        { "bundle to remove at the slot time-out", by(&frmScanner::ALERTREMOVEBULK), 1016, false, {}, 0, {},
          "Zarn close gate" },
        { "place cheques while feeding", by(&frmScanner::ALERTPLACEBULK), 29, false, { 28 }, 0, {}, nullptr },
        { "place cheques after the reply", by(&frmScanner::ALERTPLACEBULK), 87, false, { 25 }, 0, {}, nullptr },
        { "place cheques, already asked", by(&frmScanner::ALERTPLACEBULK), 28, false, {}, 0, {}, nullptr },
        { "printer warning", by(&frmScanner::PRINTERWARN), 26, false, {}, 0, {}, "PRINTERWARN id:  3" },
        { "transaction time-out", by(&frmScanner::TRANSTIMEOUT), 26, false, {}, 0, {},
          "Transaction Time Out?!? from state: 26" },
        { "image module lower", by(&frmScanner::DSPFEJL), 26, false, {}, 0, {}, "*** Image module T.O.: Eject lower ***" },
        { "image module upper", by(&frmScanner::DSPFEJU), 26, false, {}, 0, {}, "*** Image module T.O.: Eject upper ***" },
        { "debug", [](frmScanner &s) { emit s.DEBUGEVT(QStringLiteral("hello")); }, 26, false, {}, 0, {},
          "*** EVENT !88 hello ***" },
        { "pocket changed", by(&frmScanner::BINSTATCHG), 26, false, {}, 0, {},
          "Pocket status change in state:  26" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshMain();
        main->putInState(c.state);
        main->PrevState = 58;
        main->blnRejectLimit = c.rejectLimit;
        sink.sent.clear();
        log.lines.clear();
        c.raise(scanner);
        EXPECT_EQ(main->entered, c.entered);
        EXPECT_EQ(main->Timer1->isActive() ? main->NextState : 0, c.pending);
        EXPECT_EQ(sink.sent, c.sent);
        if (c.logLine) {
            EXPECT_TRUE(log.contains(QLatin1String(c.logLine))) << log.lines.join(QLatin1Char('\n')).toStdString();
        }
    }
}

// The events the kiosk does not use change nothing and leave one debug note
// each, not a log line per event.
TEST_F(ScannerEventsTest, UnusedEventsAreIgnoredWithOneDebugNote)
{
    static QStringList notes;
    notes.clear();
    QLoggingCategory::setFilterRules(QStringLiteral("zarn.scanner.ignored.debug=true"));
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context,
                                                                const QString &text) {
        if (type == QtDebugMsg && QLatin1String(context.category) == QLatin1String("zarn.scanner.ignored"))
            notes << text;
    });
    main->putInState(26);
    log.lines.clear();
    const QList<void (frmScanner::*)(int)> unused {
        &frmScanner::EJUPPER,     &frmScanner::CAPTUREINTRPT, &frmScanner::HALLEJFAIL,     &frmScanner::EJLOWERFAIL,
        &frmScanner::ESCROWFAIL,  &frmScanner::CAPTUREFAIL,   &frmScanner::BADBULKALIGN,   &frmScanner::FORCEDDEST,
        &frmScanner::DOCFEEDRETRYEX, &frmScanner::DOCABORTED, &frmScanner::MANCHQNOTALG,   &frmScanner::DSPRST,
        &frmScanner::OVERFLUSH,
    };
    for (int round = 0; round < 2; ++round) {
        for (auto signal : unused)
            emit(scanner.*signal)(3);
        emit scanner.ScanFailed();
    }
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    EXPECT_EQ(main->state, 26);
    EXPECT_TRUE(main->entered.isEmpty());
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(notes.size(), 14) << notes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(notes.filter(QStringLiteral("OVERFLUSH")).size(), 1);
}

TEST_F(ScannerEventsTest, FiveReturnsEndTheFeeding)
{
    struct Case
    {
        qint16 accepted;
        QList<qint32> enteredAtFifth;
        QStringList calls;
        bool rejectLimit;
    };
    const Case cases[] = {
        { 0, { 28, 37 }, { QStringLiteral("CancelTransaction") }, false },
        { 1, { 28, 69 }, {}, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.accepted);
        freshMain();
        main->OkProcessedDoc = c.accepted;
        for (int n = 1; n <= 4; ++n) {
            main->putInState(27);
            emit scanner.UPPERFREED(n);
        }
        EXPECT_EQ(main->countreject, 4);
        EXPECT_TRUE(main->calls.isEmpty());
        main->entered.clear();
        main->putInState(27);
        emit scanner.UPPERFREED(5);
        EXPECT_EQ(main->entered, c.enteredAtFifth);
        EXPECT_EQ(main->calls, c.calls);
        EXPECT_EQ(main->blnRejectLimit, c.rejectLimit);
        if (c.accepted > 0) {
            EXPECT_EQ(main->deposit().tr.intttlchq, c.accepted);
        }
        // A sixth one changes nothing but the count and the log.
        main->entered.clear();
        main->putInState(27);
        emit scanner.UPPERFREED(6);
        EXPECT_EQ(main->entered, QList<qint32> { 28 });
        EXPECT_EQ(main->calls, c.calls);
    }
    EXPECT_TRUE(log.contains(
        QStringLiteral("Cheques rejected too many times (5). Nothing accepted . -- Cancel transaction --")));
    EXPECT_TRUE(log.contains(QStringLiteral("Cheque Accepted : 1, countreject = 5. -- EndofCount --")));
}

TEST_F(ScannerEventsTest, UpperFreedOutsideTheReturnScreenOnlyLogs)
{
    main->putInState(26);
    emit scanner.UPPERFREED(1);
    EXPECT_EQ(main->countreject, 0);
    EXPECT_TRUE(main->entered.isEmpty());
}

TEST_F(ScannerEventsTest, PocketFullSignalsCountAtTheCurrentPocket)
{
    CurrentBin = 2;
    emit scanner.POCKETSTATUS(QStringLiteral(".!.."));
    emit scanner.POCKETSTATUS(QStringLiteral(".!.."));
    EXPECT_EQ(main->BinFullSignals, 2);
    emit scanner.POCKETSTATUS(QStringLiteral("!.!!"));
    EXPECT_EQ(main->BinFullSignals, 0);
    for (int n = 0; n < 3; ++n)
        emit scanner.POCKETSTATUS(QStringLiteral("..!."));
    EXPECT_EQ(main->BinFullSignals, 0);
    for (int n = 0; n < 3; ++n)
        emit scanner.POCKETSTATUS(QStringLiteral("!!!!"));
    EXPECT_EQ(main->BinFullSignals, 3);
    // Another character, or a text too short for the pocket, leaves it.
    emit scanner.POCKETSTATUS(QStringLiteral("?x"));
    emit scanner.POCKETSTATUS(QStringLiteral("!"));
    EXPECT_EQ(main->BinFullSignals, 3);
    EXPECT_TRUE(log.contains(QStringLiteral("Decode bin status: !!!!")));
}

TEST_F(ScannerEventsTest, LongDocumentBackThroughTheLowerSlot)
{
    main->putInState(26);
    main->OkProcessedDoc = 2;
    emit scanner.LONGDOCTOLOWER(4);
    EXPECT_EQ(main->entered, QList<qint32> { 27 });
    EXPECT_EQ(main->ProcessedDoc, 1);
    EXPECT_EQ(main->DocInBatch, 1);
    EXPECT_EQ(main->ScreenRejectCount, 1);
    EXPECT_EQ(customer->GetVariable(QStringLiteral("ChqRcvFieldvar")), QStringLiteral("2"));
    EXPECT_EQ(customer->GetVariable(QStringLiteral("ChqRejFieldvar")), QStringLiteral("1"));
}

TEST_F(ScannerEventsTest, ScannerReadyAgainReturnsTheMachineToIdle)
{
    struct Case
    {
        qint32 state;
        bool machineOK;
        bool miss24V;
        QStringList sent;
        qint32 pending;
    };
    const Case cases[] = {
        { 53, true, false, { QStringLiteral("OEX 2281") }, 1001 },
        { 53, true, true, {}, 1001 },
        { 100, false, false, {}, 0 },
        { 1001, true, false, {}, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " ok " << c.machineOK << " 24V " << c.miss24V);
        freshMain();
        main->putInState(c.state);
        main->machineOK = c.machineOK;
        main->bScannerOK = false;
        scanner.bZarn_Miss24V = c.miss24V;
        scanner.bZarn_FeederEng = true;
        sink.sent.clear();
        gSettings.DBConn->execute(QStringLiteral("DELETE FROM EVENT_LOG"), {}, QStringLiteral("test"));
        emit scanner.MACHOK(1);
        EXPECT_TRUE(main->bScannerOK);
        EXPECT_EQ(sink.sent, c.sent);
        EXPECT_EQ(main->Timer1->isActive() ? main->NextState : 0, c.pending);
        if (c.pending) {
            EXPECT_EQ(main->timeoutCount(), 5);
            EXPECT_FALSE(scanner.bZarn_Miss24V);
            EXPECT_FALSE(scanner.bZarn_FeederEng);
            EXPECT_TRUE(events().contains(QStringLiteral("S 990")));
        }
    }
}

TEST_F(ScannerEventsTest, PrinterByAcceptedChequesStampByProcessedDocuments)
{
    // Every document returned: nothing accepted, one processed.
    main->putInState(27);
    main->OkProcessedDoc = 0;
    main->ProcessedDoc = 1;
    emit scanner.PRINTERFAIL(1);
    EXPECT_EQ(sink.sent, QStringList { QStringLiteral("OEX 2286") });

    sink.sent.clear();
    scanner.iZarn_DrumWarnPts = 0;
    scanner.bZarn_DrumFail = false;
    emit scanner.STAMPWARN(1);
    EXPECT_TRUE(sink.sent.isEmpty());
    EXPECT_FALSE(scanner.bZarn_DrumFail);
    emit scanner.STAMPWARN(2);
    EXPECT_EQ(sink.sent, QStringList { QStringLiteral("AEX 2265") });
    EXPECT_TRUE(scanner.bZarn_DrumFail);
    EXPECT_TRUE(log.contains(QStringLiteral("STAMPERROR Consecutive id:  2 from state:  27")));

    sink.sent.clear();
    main->OkProcessedDoc = 1;
    emit scanner.PRINTERFAIL(1);
    main->ProcessedDoc = 0;
    emit scanner.STAMPWARN(3);
    EXPECT_EQ(sink.sent, QStringList({ QStringLiteral("AEX 2266"), QStringLiteral("OEX 2285") }));
}

TEST_F(ScannerEventsTest, RetractPocketCountsStoredDocuments)
{
    emit scanner.STORECAPTURE(1);
    emit scanner.STORECAPTURE(2);
    EXPECT_EQ(main->RetainedDoc, 2);
}

TEST_F(ScannerEventsTest, AutoflushStopsTheImageWatchdog)
{
    main->StartImageTimer(8000);
    emit scanner.AUTOFLUSH(1);
    EXPECT_TRUE(main->blnAutoFlushed);
    EXPECT_FALSE(main->Timer2->isActive());
}

TEST_F(ScannerEventsTest, MissingImageWhileFeeding)
{
    struct Case
    {
        qint32 state;
        qint16 accepted;
        bool printer;
        QList<qint32> entered;
        QStringList calls;
        bool exception;
    };
    const Case cases[] = {
        { 26, 0, true, {}, { QStringLiteral("PrintAttemptSummary"), QStringLiteral("SafeOutOfOrder False") }, true },
        { 28, 2, true, { 59 }, { QStringLiteral("PrintAttemptSummary") }, true },
        { 1017, 2, false, { 60 }, { QStringLiteral("PrintAttemptSummary") }, true },
        { 29, 2, true, {}, {}, false },
        { 69, 0, true, {}, {}, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        freshMain();
        main->putInState(c.state);
        main->OkProcessedDoc = c.accepted;
        main->bScannerOK = true;
        usbPrinter.Working = c.printer;
        main->StartDeviceReplyTimer();
        sink.sent.clear();
        emit scanner.EndOfImageNotArrive();
        EXPECT_FALSE(main->bAwaitDeviceReply);
        EXPECT_EQ(main->entered, c.entered);
        EXPECT_EQ(main->calls, c.calls);
        EXPECT_EQ(sink.sent, c.exception ? QStringList { QStringLiteral("AEX 2294") } : QStringList {});
        EXPECT_EQ(main->bScannerOK, !c.exception);
        if (c.exception) {
            EXPECT_EQ(main->deposit().tr.intttlchq, c.accepted);
        }
    }
    EXPECT_TRUE(log.contains(QStringLiteral("EndOfImageNoArrive from state:  69")));
}

} // namespace
