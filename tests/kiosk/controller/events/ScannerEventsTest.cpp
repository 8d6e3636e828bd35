/*
 * Drives the kiosk engine through the scanner's event methods and checks how it reacts. A test
 * puts the machine in a numbered state, raises an event through scanner(), then reads back the
 * states entered, the messages sent, the calls made on the test scanner, the session counters, and
 * the log or journal. The recorders live in the fixture and keep collecting, so tests clear them,
 * or remember a starting position, after the set-up and before the event. Rows of a table share
 * one test body, so the engine is built anew for each row to keep timers and counters from
 * carrying over.
 */
#include "tests/kiosk/controller/events/EventsFixture.h"

#include "kiosk/foundation/PocketBookkeeping.h"

#include <QLoggingCategory>

#include <functional>

namespace {

class ScannerEventsTest : public EventsFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, because freshMain() uses the devices and the engine
        // factory it provides.
        EventsFixture::SetUp();
        KioskStatus::instance().flags.HostOnline = true;
        freshMain();
    }
    void TearDown() override
    {
        // The engine is destroyed while the base fixture is still set up, the reverse of the order
        // in SetUp().
        main.reset();
        EventsFixture::TearDown();
    }
    // A new engine that has the scanner up, the USB printer working.
    void freshMain()
    {
        // The engine has to exist before bindScanner() can be called on it. Tests call this again
        // between table rows to drop the previous engine with its session and timers; the
        // recorders are left for the test to clear.
        makeMain();
        main->bindScanner();
        devices.printer.useUsb();
        devices.printer.isWorking = true;
    }
    // Fetched anew at each use, so a test that replaces the engine midway holds no reference
    // obtained before the change.
    ScannerEvents &scanner() { return *devices.scanner.events(); }
};

// The events that only move the machine on (or leave it), as the scanner
// reports them.
TEST_F(ScannerEventsTest, EventMappingTable)
{
    // One row: the starting condition (state, rejectLimit), the event to raise, and the full set
    // of expected effects. Empty lists are real expectations: they demand that nothing was
    // entered, sent or called.
    struct Case
    {
        const char *name;
        std::function<void(ScannerEvents &)> raise;
        qint32 state;
        // Sets blnRejectLimit before the event. It changes the outcome of the same event: from
        // state 26 a short document leads to 27 without the limit and to no new state with it.
        bool rejectLimit;
        QList<qint32> entered;
        // State the running Timer1 will lead to, or 0 when the timer must not be running.
        qint32 pending;
        QStringList sent;
        // Text the log must contain. A null pointer skips the check; it does not demand an empty
        // log.
        const char *logLine;
        QStringList scannerCalls;
    };
    // Wraps an event method taking an int so that it is raised with the fixed id 3, which is why
    // the expected log lines speak of id 3. The debug event takes a text instead and therefore has
    // its own lambda in the table.
    auto by = [](void (ScannerEvents::*event)(int)) { return [event](ScannerEvents &s) { (s.*event)(3); }; };
    // The state in a log line shows whether the handler logs before or after moving on. "eject
    // lower" starts in 26, enters 58 and logs 58, so it logs after the move; "flushed to the box"
    // stays in 26 and logs 26. The three rows starting in 1016 enter no state and start no timer,
    // although the same events move the machine or start the timer from 26.
    const Case cases[] = {
        { "incoming", by(&ScannerEvents::mScanner_INCOMINGDOC), 25, false, { 26 }, 0, {}, nullptr, {} },
        { "lower freed", by(&ScannerEvents::mScanner_LOWERFREED), 58, false, { 26 }, 0, {}, "LOWERFREED id: 3 from Prev state: 58", {} },
        { "bulk in place", by(&ScannerEvents::mScanner_BULKINPLACE), 25, false, {}, 0, {}, "BULKINPLACE id:  3 from state:  25", {} },
        { "eject lower", by(&ScannerEvents::mScanner_EJLOWER), 26, false, { 58 }, 0, {}, "EJLOWER id:  3 from state:  58", {} },
        { "eject lower at the slot time-out", by(&ScannerEvents::mScanner_EJLOWER), 1016, false, {}, 0, {}, nullptr, {} },
        { "stapled", by(&ScannerEvents::mScanner_STAPLE), 26, false, { 27 }, 0, {}, "STAPLE id:  3 from state:  27", {} },
        { "short", by(&ScannerEvents::mScanner_EJSHORT), 26, false, { 27 }, 0, {}, nullptr, {} },
        { "long", by(&ScannerEvents::mScanner_EJLONG), 26, false, { 27 }, 0, {}, nullptr, {} },
        { "generic", by(&ScannerEvents::mScanner_EJGENERIC), 26, false, { 27 }, 0, {}, nullptr, {} },
        { "misaligned", by(&ScannerEvents::mScanner_EJMISALIGNED), 26, false, { 27 }, 0, {}, nullptr, {} },
        { "double", by(&ScannerEvents::mScanner_EJDOUBLE), 26, false, { 27 }, 0, {}, nullptr, {} },
        { "folded", by(&ScannerEvents::mScanner_EJFOLDED), 26, false, { 27 }, 0, {}, nullptr, {} },
        { "retry", by(&ScannerEvents::mScanner_USERMUSTRETRY), 26, false, { 27 }, 0, {}, nullptr, {} },
        { "unexpected", by(&ScannerEvents::mScanner_UNEXPECTEDDOCEJECT), 26, false, { 27 }, 0, {}, "UNEXPECTEDDOCEJECT id:", {} },
        { "returned at the slot time-out", by(&ScannerEvents::mScanner_EJSHORT), 1016, false, {}, 0, {}, nullptr, {} },
        { "returned after the limit", by(&ScannerEvents::mScanner_EJSHORT), 26, true, {}, 0, {}, nullptr, {} },
        { "flushed to the box", by(&ScannerEvents::mScanner_FSHTOBOX), 26, false, {}, 0, { QStringLiteral("OEX 2249") },
          "FSHTOBOX id:  3 from state:  26", {} },
        { "flushed to the end", by(&ScannerEvents::mScanner_FSHTOEND), 26, false, {}, 0, { QStringLiteral("OEX 2247") }, nullptr, {} },
        { "lower slot not emptied", by(&ScannerEvents::mScanner_USERTOUTDRAWL), 58, false, { 1016 }, 0, {}, nullptr, {} },
        // Nothing was fed in time: the deposit closes at once.
        { "nothing inserted", by(&ScannerEvents::mScanner_USERTOUTINSERT), 25, false, { 1017, 37 }, 0,
          { QStringLiteral("AEX 2269") }, nullptr, { QStringLiteral("CloseGate") } },
        { "upper slot not emptied", by(&ScannerEvents::mScanner_USERTOUTDRAWU), 27, false, {}, 0, {}, nullptr, {} },
        { "bundle to remove", by(&ScannerEvents::mScanner_ALERTREMOVEBULK), 26, false, {}, 27, {}, nullptr, {} },
        { "bundle to remove after the limit", by(&ScannerEvents::mScanner_ALERTREMOVEBULK), 26, true, {}, 68, {}, nullptr, {} },
        { "bundle to remove at the slot time-out", by(&ScannerEvents::mScanner_ALERTREMOVEBULK), 1016, false, {}, 0, {},
          nullptr, { QStringLiteral("CloseGate") } },
        { "place cheques while feeding", by(&ScannerEvents::mScanner_ALERTPLACEBULK), 29, false, { 28 }, 0, {}, nullptr, {} },
        { "place cheques after the reply", by(&ScannerEvents::mScanner_ALERTPLACEBULK), 87, false, { 25 }, 0, {}, nullptr, {} },
        { "place cheques, already asked", by(&ScannerEvents::mScanner_ALERTPLACEBULK), 28, false, {}, 0, {}, nullptr, {} },
        { "printer warning", by(&ScannerEvents::mScanner_PRINTERWARN), 26, false, {}, 0, {}, "PRINTERWARN id:  3", {} },
        { "transaction time-out", by(&ScannerEvents::mScanner_TRANSTIMEOUT), 26, false, {}, 0, {},
          "Transaction Time Out?!? from state: 26", {} },
        { "image module lower", by(&ScannerEvents::mscanner_DSPFEJL), 26, false, {}, 0, {}, "*** Image module T.O.: Eject lower ***", {} },
        { "image module upper", by(&ScannerEvents::mscanner_DSPFEJU), 26, false, {}, 0, {}, "*** Image module T.O.: Eject upper ***", {} },
        { "debug", [](ScannerEvents &s) { s.mScanner_DEBUGEVT(QStringLiteral("hello")); }, 26, false, {}, 0, {},
          "*** EVENT !88 hello ***", {} },
        { "pocket changed", by(&ScannerEvents::mScanner_BINSTATCHG), 26, false, {}, 0, {},
          "Pocket status change in state:  26", { QStringLiteral("PocketQuery") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        freshMain();
        putInState(c.state);
        // Set after putInState() so that the previous state is a known value whatever the set-up
        // did to it; the "lower freed" row expects to find it in its log line.
        main->machine().PrevState = CustomerState(58);
        main->session().blnRejectLimit = c.rejectLimit;
        // Building the engine and placing the state may leave traces of their own. Clearing here,
        // directly before the event, makes the comparisons below cover the event alone.
        sink.sent.clear();
        log.lines.clear();
        devices.scanner.calls.clear();
        c.raise(scanner());
        // Compares the whole list in order: "nothing inserted" must pass 1017 first and then 37.
        EXPECT_EQ(entered, c.entered);
        // NextState is read only while the timer runs, so a value left in it by an idle timer does
        // not count as pending. "bundle to remove" enters no state but leaves 27 pending; with the
        // reject limit set, 68 is pending instead.
        EXPECT_EQ(main->machine().Timer1->isActive() ? stateNumber(main->machine().NextState) : 0,
            c.pending);
        EXPECT_EQ(sink.sent, c.sent);
        if (c.logLine) {
            EXPECT_TRUE(log.contains(QLatin1String(c.logLine))) << log.lines.join(QLatin1Char('\n')).toStdString();
        }
        EXPECT_EQ(devices.scanner.calls, c.scannerCalls);
    }
}

// The events the kiosk does not use change nothing and leave one debug note
// each, not a log line per event.
TEST_F(ScannerEventsTest, UnusedEventsAreIgnoredWithOneDebugNote)
{
    // Static because a Qt message handler is a plain function pointer: the lambda below can
    // convert to one only if it captures nothing. It is cleared first, since it outlives a single
    // run of the test.
    static QStringList notes;
    notes.clear();
    // Messages of a category whose debug output is off do not reach the handler, so it is switched
    // on before any event is raised.
    QLoggingCategory::setFilterRules(QStringLiteral("zarn.scanner.ignored.debug=true"));
    // While this handler is installed, other Qt messages are dropped, as it does not pass them on
    // to the previous one.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context,
                                                                const QString &text) {
        if (type == QtDebugMsg && QLatin1String(context.category) == QLatin1String("zarn.scanner.ignored"))
            notes << text;
    });
    putInState(26);
    log.lines.clear();
    const char *const unused[] = {
        "EJUPPER",        "CAPTUREINTRPT", "HALLEJFAIL",   "EJLOWERFAIL", "ESCROWFAIL", "CAPTUREFAIL", "BADBULKALIGN",
        "FORCEDDEST",     "DOCFEEDRETRYEX", "DOCABORTED",  "MANCHQNOTALG", "DSPRST",    "OVERFLUSH",   "ScanFailed",
    };
    // Two rounds over 14 names make 28 calls, yet 14 notes are expected: the second call for a
    // name must stay silent.
    for (int round = 0; round < 2; ++round) {
        for (const char *event : unused)
            scanner().mScanner_Ignored(event);
    }
    // The handler and the filter rules are global to the process, so both are put back before the
    // checks; later tests would otherwise write into the list above.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    EXPECT_EQ(stateNumber(main->machine().state), 26);
    EXPECT_TRUE(entered.isEmpty());
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(notes.size(), 14) << notes.join(QLatin1Char('\n')).toStdString();
    // Together with the total of 14, this confirms that a repeated name adds no second note.
    EXPECT_EQ(notes.filter(QStringLiteral("OVERFLUSH")).size(), 1);
}

// The fifth return ends the feeding, and the outcome depends on what was accepted before. With
// nothing accepted the machine passes 28 to 37 and the transaction is cancelled; with one cheque
// it passes 28 to 69, blnRejectLimit is set and the deposit total takes over the accepted count.
TEST_F(ScannerEventsTest, FiveReturnsEndTheFeeding)
{
    struct Case
    {
        qint16 accepted;
        QList<qint32> enteredAtFifth;
        bool cancelled;
        bool rejectLimit;
    };
    const Case cases[] = {
        { 0, { 28, 37 }, true, false },
        { 1, { 28, 69 }, false, true },
    };
    // Counts over the whole journal, which also holds the cancellations of earlier rows. The
    // checks therefore compare with cancelsBefore and not with a fixed number.
    const auto cancels = [] { return int(journalText().count(QStringLiteral("TRANSACTION CANCELLED\r\n"))); };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.accepted);
        freshMain();
        devices.scanner.calls.clear();
        const int cancelsBefore = cancels();
        main->session().OkProcessedDoc = c.accepted;
        for (int n = 1; n <= 4; ++n) {
            // The state is set again before every return, because the event is counted in state 27
            // and handling it moves the machine on.
            putInState(27);
            scanner().mScanner_UPPERFREED(n);
        }
        // The fourth return is the last one without consequences: counted, but no gate call and no
        // cancellation yet.
        EXPECT_EQ(main->session().countreject, 4);
        EXPECT_EQ(cancels(), cancelsBefore);
        EXPECT_TRUE(devices.scanner.calls.isEmpty());
        // Drops what the first four returns entered, so that the list compared next belongs to the
        // fifth alone.
        entered.clear();
        putInState(27);
        scanner().mScanner_UPPERFREED(5);
        EXPECT_EQ(entered, c.enteredAtFifth);
        // The feeding ends: the gate closes, and with nothing accepted the
        // transaction is cancelled.
        EXPECT_EQ(devices.scanner.calls, QStringList { QStringLiteral("CloseGate") });
        EXPECT_EQ(cancels(), cancelsBefore + (c.cancelled ? 1 : 0));
        EXPECT_EQ(main->session().blnRejectLimit, c.rejectLimit);
        if (c.accepted > 0) {
            EXPECT_EQ(main->deposit().tr.intttlchq, c.accepted);
        }
        // A sixth one changes nothing but the count and the log.
        entered.clear();
        putInState(27);
        scanner().mScanner_UPPERFREED(6);
        EXPECT_EQ(entered, QList<qint32> { 28 });
        // The scanner calls have not been cleared since the start of the row, so a single
        // CloseGate here means the sixth return did not close the gate a second time.
        EXPECT_EQ(devices.scanner.calls, QStringList { QStringLiteral("CloseGate") });
        EXPECT_EQ(cancels(), cancelsBefore + (c.cancelled ? 1 : 0));
    }
    // The log is not cleared between the rows, so one line from each can be looked up after the
    // loop: the cancellation from the row with 0 accepted, the end of count from the row with 1.
    EXPECT_TRUE(log.contains(
        QStringLiteral("Cheques rejected too many times (5). Nothing accepted . -- Cancel transaction --")));
    EXPECT_TRUE(log.contains(QStringLiteral("Cheque Accepted : 1, countreject = 5. -- EndofCount --")));
}

// The same event that counts in state 27 must leave countreject at 0 in state 26, so a freed slot
// is not mistaken for a returned document.
TEST_F(ScannerEventsTest, UpperFreedOutsideTheReturnScreenOnlyLogs)
{
    putInState(26);
    scanner().mScanner_UPPERFREED(1);
    EXPECT_EQ(main->session().countreject, 0);
    EXPECT_TRUE(entered.isEmpty());
}

// The status text has one character per pocket, and CurrentBin picks the one that matters, counted
// from 1. With pocket 2 the second character decides: '!' adds one to BinFullSignals and '.' sets
// it back to 0.
TEST_F(ScannerEventsTest, PocketFullSignalsCountAtTheCurrentPocket)
{
    KioskStatus::instance().pockets.CurrentBin = 2;
    scanner().mScanner_POCKETSTATUS(QStringLiteral(".!.."));
    scanner().mScanner_POCKETSTATUS(QStringLiteral(".!.."));
    EXPECT_EQ(main->session().BinFullSignals, 2);
    // Pockets 1, 3 and 4 report full here, but the second character is '.', so the count falls
    // from 2 to 0.
    scanner().mScanner_POCKETSTATUS(QStringLiteral("!.!!"));
    EXPECT_EQ(main->session().BinFullSignals, 0);
    for (int n = 0; n < 3; ++n)
        scanner().mScanner_POCKETSTATUS(QStringLiteral("..!."));
    EXPECT_EQ(main->session().BinFullSignals, 0);
    for (int n = 0; n < 3; ++n)
        scanner().mScanner_POCKETSTATUS(QStringLiteral("!!!!"));
    EXPECT_EQ(main->session().BinFullSignals, 3);
    // Another character, or a text too short for the pocket, leaves it.
    scanner().mScanner_POCKETSTATUS(QStringLiteral("?x"));
    // One character is too short to hold pocket 2, so the count stays at 3 although the text is a
    // '!'.
    scanner().mScanner_POCKETSTATUS(QStringLiteral("!"));
    EXPECT_EQ(main->session().BinFullSignals, 3);
    EXPECT_TRUE(log.contains(QStringLiteral("Decode bin status: !!!!")));
}

// A long document coming back counts as processed, as part of the batch and as rejected on the
// screen, while the 2 accepted cheques stay as they are. The customer screen gets both figures: 2
// received, 1 rejected.
TEST_F(ScannerEventsTest, LongDocumentBackThroughTheLowerSlot)
{
    putInState(26);
    main->session().OkProcessedDoc = 2;
    scanner().mScanner_LONGDOCTOLOWER(4);
    EXPECT_EQ(entered, QList<qint32> { 27 });
    EXPECT_EQ(main->session().ProcessedDoc, 1);
    EXPECT_EQ(main->session().DocInBatch, 1);
    EXPECT_EQ(main->session().ScreenRejectCount, 1);
    EXPECT_EQ(customer->GetVariable(QStringLiteral("ChqRcvFieldvar")), QStringLiteral("2"));
    EXPECT_EQ(customer->GetVariable(QStringLiteral("ChqRejFieldvar")), QStringLiteral("1"));
}

// The event marks the scanner as working in every row, but only the rows in state 53 start the way
// back to 1001, through a timer of 5. A missing 24 V supply suppresses the OEX 2281 message, not
// the return itself. States 100 and 1001 stay where they are.
TEST_F(ScannerEventsTest, ScannerReadyAgainReturnsTheMachineToIdle)
{
    // A machine that cannot serve: its database values are not usable.
    struct Case
    {
        qint32 state;
        // Goes into bDBValueOK, the engine's mark for usable database values.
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
        putInState(c.state);
        main->bDBValueOK = c.machineOK;
        // Starts out false so that the check after the event proves that the event set it.
        main->health().setScannerOK(false);
        devices.scanner.miss24V = c.miss24V;
        devices.scanner.feederEngaged = true;
        devices.scanner.calls.clear();
        sink.sent.clear();
        // Empties the event table so that the "S 990" entry checked below can only come from this
        // row.
        gSettings.DBConn->execute(QStringLiteral("DELETE FROM EVENT_LOG"), {}, QStringLiteral("test"));
        scanner().mScanner_MACHOK(1);
        EXPECT_TRUE(main->health().bScannerOK());
        EXPECT_EQ(sink.sent, c.sent);
        EXPECT_EQ(main->machine().Timer1->isActive() ? stateNumber(main->machine().NextState) : 0,
            c.pending);
        // Recovery also resets the 24 V mark and the feeder mark, then sets the time-outs before
        // the stamp. The other rows must not touch the scanner at all.
        if (c.pending) {
            EXPECT_EQ(main->machine().timeoutCount(), 5);
            EXPECT_FALSE(devices.scanner.miss24V);
            EXPECT_FALSE(devices.scanner.feederEngaged);
            EXPECT_EQ(devices.scanner.calls, QStringList({ QStringLiteral("SetTimeouts"), QStringLiteral("Stamp") }));
            EXPECT_TRUE(events().contains(QStringLiteral("S 990")));
        } else {
            EXPECT_TRUE(devices.scanner.calls.isEmpty());
        }
    }
}

// The two faults choose their message by different counters. The printer goes by accepted cheques:
// OEX 2286 with none, AEX 2266 with one. The stamp goes by processed documents: AEX 2265 with one,
// OEX 2285 with none.
TEST_F(ScannerEventsTest, PrinterByAcceptedChequesStampByProcessedDocuments)
{
    // Every document returned: nothing accepted, one processed.
    putInState(27);
    main->session().OkProcessedDoc = 0;
    main->session().ProcessedDoc = 1;
    scanner().mScanner_PRINTERFAIL(1);
    EXPECT_EQ(sink.sent, QStringList { QStringLiteral("OEX 2286") });

    sink.sent.clear();
    // The stamp is judged by consecutive warnings, so the count starts from zero: the first
    // warning is only counted, the second marks the drum as failed and sends the message.
    devices.scanner.drumWarnings = 0;
    devices.scanner.drumFailed = false;
    scanner().mScanner_STAMPWARN(1);
    EXPECT_TRUE(sink.sent.isEmpty());
    EXPECT_EQ(devices.scanner.drumWarnings, 1);
    EXPECT_FALSE(devices.scanner.drumFailed);
    scanner().mScanner_STAMPWARN(2);
    EXPECT_EQ(sink.sent, QStringList { QStringLiteral("AEX 2265") });
    EXPECT_TRUE(devices.scanner.drumFailed);
    EXPECT_TRUE(log.contains(QStringLiteral("STAMPERROR Consecutive id:  2 from state:  27")));

    sink.sent.clear();
    // Now the counters are turned round. One accepted cheque with no processed document gives the
    // stamp the OEX form, which shows that it does not look at the accepted count.
    main->session().OkProcessedDoc = 1;
    scanner().mScanner_PRINTERFAIL(1);
    main->session().ProcessedDoc = 0;
    scanner().mScanner_STAMPWARN(3);
    EXPECT_EQ(sink.sent, QStringList({ QStringLiteral("AEX 2266"), QStringLiteral("OEX 2285") }));
}

TEST_F(ScannerEventsTest, RetractPocketCountsStoredDocuments)
{
    scanner().mScanner_STORECAPTURE(1);
    scanner().mScanner_STORECAPTURE(2);
    EXPECT_EQ(main->session().RetainedDoc, 2);
}

TEST_F(ScannerEventsTest, AutoflushStopsTheImageWatchdog)
{
    // The watchdog has to be running first, or finding Timer2 inactive afterwards would prove
    // nothing.
    main->StartImageTimer(8000);
    scanner().mScanner_AUTOFLUSH(1);
    EXPECT_TRUE(main->session().blnAutoFlushed);
    EXPECT_FALSE(main->Timer2->isActive());
}

TEST_F(ScannerEventsTest, MissingImageWhileFeeding)
{
    // The attempts' summary goes to the journal; nothing accepted, the
    // deposit closes out of order (the card host is told 4054), else the
    // fault screen of the printer's state follows.
    struct Case
    {
        qint32 state;
        qint16 accepted;
        bool printer;
        QList<qint32> entered;
        QStringList sent;
        QStringList completions;
    };
    const QStringList missingImage { QStringLiteral("AEX 2294") };
    // With nothing accepted the close takes the machine out of service.
    const QStringList missingImageOutOfService { QStringLiteral("AEX 2294"), QStringLiteral("OEX 2211") };
    // States 26, 28 and 1017 react; 29 and 69 do not, even with nothing accepted. Among those that
    // react, 0 accepted leads to 51 and a completion, while 2 accepted leads to 59 with a working
    // printer and 60 without.
    const Case cases[] = {
        { 26, 0, true, { 51 }, missingImageOutOfService, { QStringLiteral("4054") } },
        { 28, 2, true, { 59 }, missingImage, {} },
        { 1017, 2, false, { 60 }, missingImage, {} },
        { 29, 2, true, {}, {}, {} },
        { 69, 0, true, {}, {}, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        // Each row has its own agent, so its send queue holds no completions from earlier rows.
        frmAgent caseAgent;
        makeMain(&caseAgent);
        main->bindScanner();
        putInState(c.state);
        main->session().OkProcessedDoc = c.accepted;
        main->health().setScannerOK(true);
        devices.printer.isWorking = c.printer;
        main->StartDeviceReplyTimer();
        sink.sent.clear();
        // The journal keeps growing across rows. Remembering its length lets the check below
        // search only the text this event added.
        const qsizetype journalBefore = journalText().size();
        scanner().mScanner_EndOfImageNotArrive();
        // Waiting for the device reply ends in all five rows, including the states in which the
        // event has no other visible effect on the machine.
        EXPECT_FALSE(main->bAwaitDeviceReply);
        EXPECT_EQ(entered, c.entered);
        EXPECT_EQ(sink.sent, c.sent);
        // A row that expects messages is one in which the event is handled, so c.sent also decides
        // whether the summary must be in the journal and, below, whether the scanner is marked as
        // failed.
        EXPECT_EQ(journalText().mid(journalBefore).contains(QStringLiteral("NO OF CHEQUE IN 1ST ATTEMPT")), !c.sent.isEmpty());
        QStringList completions;
        // Only QueueCQC entries count as completions. The code compared is the four characters
        // from position 27 of the entry's text, counted from 0.
        for (const QueueEntry &entry : caseAgent.sendQueue().entries())
            if (entry.code == QueueCQC)
                completions << entry.text.mid(27, 4);
        EXPECT_EQ(completions, c.completions);
        EXPECT_EQ(main->health().bScannerOK(), c.sent.isEmpty());
        if (!c.sent.isEmpty()) {
            EXPECT_EQ(main->deposit().tr.intttlchq, c.accepted);
        }
    }
    EXPECT_TRUE(log.contains(QStringLiteral("EndOfImageNoArrive from state:  69")));
}

} // namespace
