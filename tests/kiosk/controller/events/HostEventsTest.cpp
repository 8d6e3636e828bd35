/*
 * Plays the host agent's answers to the engine and checks how each moves a deposit, the start-up
 * chain, the out-of-service screens and the supervisor menu. A test puts the machine in a state,
 * calls one handler of agentEvents() and reads the result from the entered or armed states, the
 * agent's queues, the event log, the journal and the deposit's record. The same answer means
 * different things in different states, so the state has to be set before the call. The agent is a
 * real one that does not connect, so its requests stay in the queues, where they can be counted.
 */
#include "tests/kiosk/controller/events/EventsFixture.h"

#include "kiosk/foundation/Counters.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/host/CertificateStores.h"
#include "kiosk/host/TeskCodes.h"
#include "kiosk/host/TeskMessageRecords.h"
#include "tools/certs/TestCertificates.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Adds to the shared fixture a host that is online and a fixed machine number, from which
// LinkTestSendsTheDepositRequest expects its reference.
class HostEventsTest : public EventsFixture
{
protected:
    void SetUp() override
    {
        // Has to run first, as it resets the program flags and starts the site.
        EventsFixture::SetUp();
        KioskStatus::instance().flags.HostOnline = true;
        SP.strMachID = QStringLiteral("0001");
    }
    // The completion code of the last deposit request or completion the
    // agent queued.
    static QString lastDepositCode(const frmAgent &from)
    {
        // The loop runs to the end and keeps the latest match, so with several messages queued the
        // last one counts. With none queued the result is empty.
        QString code;
        for (const QueueEntry &entry : from.sendQueue().entries())
            if (entry.code == QueueCQD || entry.code == QueueCQC)
                code = entry.text.mid(27, 4);
        return code;
    }
};

TEST_F(HostEventsTest, DepositReplyTable)
{
    // The host failed: the deposit ends out of order with its receipt
    // (TESKOUTOFORDER), which uses up the audit number and ends the
    // transaction in the event log.
    struct Case
    {
        // One reply to a deposit request: the state it arrives in, its success flag and its code,
        // followed by the traces it has to leave.
        const char *name;
        qint32 state;
        bool sta;
        const char *code;
        QList<qint32> entered;     // states entered at once
        qint32 pending;            // state armed with SetTimeout, 0: none
        bool gateOpened;           // the deposit opened: the scanner takes cheques
        bool outOfOrder;           // closed out of order with a receipt
        QList<int> sent;           // card host requests queued
        QList<int> internal;       // recovery requests queued
        QString completion;        // CompletionCd afterwards
        QStringList events;        // event log rows
        bool atsnMoves;
    };
    const QList<int> none;
    // The one event row of a deposit that was closed out of order.
    const QStringList ended { QStringLiteral("T 16") };
    // Code 9990 ends with completion 4044 and 9999 with 4042, the latter also queueing a recovery
    // request. 3074 sends the request again. Other refusals arm a screen of their own, 80 being
    // the one for a code without a screen. In 1050 and 1051 a refusal such as 3051 only leaves a
    // log line, and in 1022 the reply comes too late to count.
    const Case cases[] = {
        { "accepted", 4, true, " NARRATIVE ", {}, 1023, true, false, none, none, {}, {}, false },
        { "asked again", 4, false, "3074", {}, 0, false, false, { QueueCQD }, none, {}, { QStringLiteral("T 3074") }, true },
        { "reply failed a check", 4, false, "9990", { 51 }, 0, false, true, { QueueCQC }, none, QStringLiteral("4044"),
          ended, true },
        { "no reply", 4, false, "9999", { 51 }, 0, false, true, { QueueCQC }, { QueueOEX2116 },
          QStringLiteral("4042"), ended, true },
        { "reject keeping the audit number", 4, false, "3025", {}, 80, false, false, none, none, {},
          { QStringLiteral("T 3025") }, false },
        { "reject using up the audit number", 4, false, "3026", {}, 80, false, false, none, none, {},
          { QStringLiteral("T 3026") }, true },
        { "annual fee", 4, false, "3051", {}, 81, false, false, none, none, {}, { QStringLiteral("T 3051") }, true },
        { "card expired", 4, false, "3055", {}, 83, false, false, none, none, {}, { QStringLiteral("T 3055") }, true },
        { "limit", 4, false, "3061", {}, 86, false, false, none, none, {}, { QStringLiteral("T 3061") }, true },
        { "code without a screen", 4, false, "1234", {}, 80, false, false, none, none, {}, { QStringLiteral("T 1234") },
          true },
        // On to the print choice, without a working printer.
        { "re-entered amount accepted", 1050, true, "", { 1005 }, 34, false, false, none, none, {}, {}, false },
        // On to the fault screen, without a working printer.
        { "re-entered amount, check failed", 1050, false, "9990", { 1019, 60 }, 0, false, false, { QueueCQC }, none,
          QStringLiteral("4044"), {}, false },
        { "re-entered amount, no reply", 1050, false, "9999", { 1019, 60 }, 0, false, false, { QueueCQC },
          { QueueOEX2116 }, QStringLiteral("4042"), {}, false },
        { "re-entered amount, rejected", 1050, false, "3051", {}, 0, false, false, none, none, {}, {}, false },
        { "next business date accepted", 1051, true, "", { 87 }, 0, false, false, none, none, {}, {}, false },
        { "next business date, no reply", 1051, false, "9999", { 51 }, 0, false, true, { QueueCQC }, { QueueOEX2116 },
          QStringLiteral("4042"), ended, true },
        { "next business date, rejected", 1051, false, "3051", {}, 0, false, false, none, none, {}, {}, false },
        { "reply after the wait ran out", 1022, true, "", {}, 0, false, false, none, none, {}, {}, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new agent for each row starts with empty queues, so the lists compared below hold this
        // row's messages only.
        frmAgent caseAgent;
        HostExceptionSink::setInstance(&sink);
        makeMain(&caseAgent);
        putInState(c.state);
        // Stands for a request that is still out. Every row expects the flag to be down
        // afterwards, even 1022, where the reply is otherwise ignored, and 3074, where the request
        // is queued again.
        main->blnWaitCQD = true;
        // Marks the transaction as already past the cut-off, which keeps the rows away from the
        // restart tested in CutOffPassedWhileTheRequestWasOut.
        main->blnTrxPassCutOff = true;
        main->setBlnStartPrint(false);
        // events() lists the whole table, so rows of earlier cases have to go before the reply is
        // played.
        gSettings.DBConn->execute(QStringLiteral("DELETE FROM EVENT_LOG"), {}, QStringLiteral("test"));
        // Gives the audit number a known start; the check below asks only whether it moved, not by
        // how much.
        SetATSN(500);
        const int atsnBefore = GetATSN(CounterStep::Current);
        devices.scanner.calls.clear();
        const qsizetype journalMark = journalText().size();

        main->agentEvents().mAgent_CQDReady(c.sta, QLatin1String(c.code));

        EXPECT_FALSE(main->blnWaitCQD);
        EXPECT_EQ(entered, c.entered);
        if (c.pending != 0) {
            // The current state has not changed yet: the screen is armed in NextState and waits
            // for Timer1.
            EXPECT_EQ(stateNumber(main->machine().NextState), c.pending);
            EXPECT_TRUE(main->machine().Timer1->isActive());
        } else {
            EXPECT_FALSE(main->machine().Timer1->isActive());
        }
        // Compared as a whole list, so the two calls have to come in this order with no other call
        // around them.
        EXPECT_EQ(devices.scanner.calls == QStringList({ QStringLiteral("ResetCount"), QStringLiteral("OpenGate 0") }),
                  c.gateOpened);
        // The text is taken from the mark on, because receipts of earlier rows are in the same
        // journal.
        EXPECT_EQ(journalText().mid(journalMark).contains(QStringLiteral("CAS PRINTED: Y")), c.outOfOrder);
        EXPECT_EQ(main->blnStartPrint(), c.outOfOrder);
        QList<int> sent;
        // Reads the queues of the row's own agent; agentSendQueue() would show those of the
        // fixture's agent, which this engine does not use.
        for (const QueueEntry &entry : caseAgent.sendQueue().entries())
            sent << entry.code;
        EXPECT_EQ(sent, c.sent);
        QList<int> internal;
        for (const QueueEntry &entry : caseAgent.internalQueue().entries())
            internal << entry.code;
        EXPECT_EQ(internal, c.internal);
        EXPECT_EQ(main->session().CompletionCd, c.completion);
        EXPECT_EQ(events(), c.events);
        // Only a change is looked for: a refusal such as 3025 leaves the number for the next
        // request, while 3026 uses it up.
        EXPECT_EQ(GetATSN(CounterStep::Current) != atsnBefore, c.atsnMoves);
        // After a missing reply the agent has to turn to its internal queue, where the recovery
        // request was just put.
        if (QLatin1String(c.code) == QLatin1String("9999")) {
            EXPECT_EQ(caseAgent.teskState(), frmAgent::StateInternalQ);
        }
        if (QLatin1String(c.name) == QLatin1String("accepted")) {
            // The reply came as the word with a space on either side; both have to be gone in the
            // record.
            EXPECT_EQ(main->deposit().tr.strnar1, QStringLiteral("NARRATIVE"));
            EXPECT_EQ(main->machine().timeoutCount(), site.context().timers[QStringLiteral("100B")] + 4);
        }
        if (QLatin1String(c.code) == QLatin1String("9990")) {
            // The completion code has to be in the message to the card host too, not just in the
            // session.
            EXPECT_EQ(lastDepositCode(caseAgent), QStringLiteral("4044"));
        }
        if (QLatin1String(c.name) == QLatin1String("code without a screen")) {
            EXPECT_EQ(main->deposit().TransResult.strReason1, QStringLiteral("Others")) << "a refusal by an unknown code";
        }
        if (c.outOfOrder) {
            EXPECT_EQ(main->deposit().TransResult.strReason1, QStringLiteral("Machine out of order"));
        }
    }
    // Checked once after the loop, as the log keeps the lines of all rows. The first comes from
    // code 1234, the second from 3051 arriving in 1050 or 1051.
    EXPECT_TRUE(log.contains(QStringLiteral("Invalid Screen reject code from CQD")));
    EXPECT_TRUE(log.contains(QStringLiteral("Fatal Error having this rejcd on this state!  - 3051")));
    HostExceptionSink::setInstance(&sink);
}

TEST_F(HostEventsTest, RejectReasonByScreen)
{
    putInState(4);
    main->agentEvents().mAgent_CQDReady(false, QStringLiteral("3051"));
    EXPECT_EQ(main->deposit().TransResult.strStatus, QStringLiteral("Cancelled"));
    // The same code arms screen 81 in the table above; this is the reason stored with it.
    EXPECT_EQ(main->deposit().TransResult.strReason1, QStringLiteral("Annual card fee overdue"));
}

TEST_F(HostEventsTest, CutOffPassedWhileTheRequestWasOut)
{
    putInState(4);
    // Together these two flags say that the transaction began before the cut-off and the cut-off
    // has passed since.
    main->blnTrxPassCutOff = false;
    KioskStatus::instance().flags.blnPassCutOff = true;
    const int headsBefore = gSettings.DBConn->query(QStringLiteral("SELECT COUNT(*) FROM TRANS_HEAD")).field(0).toInt();
    // The reply is a good one, yet it must not be used, since it belongs to the business day that
    // has ended.
    main->agentEvents().mAgent_CQDReady(true, QStringLiteral("X"));
    // The transaction is left (cancelled at the card host), the next one
    // starts past the cut-off, and its request goes out again.
    EXPECT_EQ(sendQueueOf(agent), QList<int>({ QueueCQC, QueueCQD }));
    // One more head row shows that a new transaction was opened and the old one was not carried
    // on.
    EXPECT_EQ(gSettings.DBConn->query(QStringLiteral("SELECT COUNT(*) FROM TRANS_HEAD")).field(0).toInt(),
              headsBefore + 1);
    EXPECT_TRUE(main->isNextTransOverCutOff);
    // The engine ends in 1051, the state in which the table above plays the replies for the next
    // business date.
    EXPECT_EQ(entered, QList<qint32>({ 23, 1051 }));
}

TEST_F(HostEventsTest, LinkTestSendsTheDepositRequest)
{
    SP.blnSplitDep = true;
    main->deposit().tr.lngacctype = 2;
    // The reference is built only if the customer typed none, so it starts out empty.
    main->deposit().tr.strrefno.clear();
    // The reference is made of the machine number and the last four digits of this id: 0001 and
    // 123457 give REF:0001 3457.
    main->deposit().tr.intheadid = 123457;
    putInState(4);
    main->agentEvents().mAgent_LinkTest(QStringLiteral("912"));
    EXPECT_TRUE(main->blnWaitCQD);
    EXPECT_EQ(agentSendQueue(), QList<int> { QueueCQD });
    // 1022 is armed for the case that no reply comes within the 90 counted below.
    EXPECT_EQ(stateNumber(main->machine().NextState), 1022);
    EXPECT_EQ(main->machine().timeoutCount(), 90);
    EXPECT_EQ(main->deposit().tr.strrefno, QStringLiteral("REF:0001 3457"));
    EXPECT_EQ(customer->GetVariable(QStringLiteral("RefNoFieldvar")), QStringLiteral("REF:0001 3457"));

    // A reference typed by the customer stays.
    main->deposit().tr.strrefno = QStringLiteral("MINE");
    // Emptied so that a second writing of the reference to the screen would show.
    customer->SetVariable(QStringLiteral("RefNoFieldvar"), QString());
    main->agentEvents().mAgent_LinkTest(QStringLiteral("912"));
    EXPECT_EQ(main->deposit().tr.strrefno, QStringLiteral("MINE"));
    EXPECT_TRUE(customer->GetVariable(QStringLiteral("RefNoFieldvar")).isEmpty());
    // SP is shared by the whole program, so the setting is put back for the tests that follow.
    SP.blnSplitDep = false;
}

// From the deposit request on, the head row holds the account, amount and
// audit number the card host was asked; the accepted reply marks it
// authorised (a written narrative, blank or not).
TEST_F(HostEventsTest, TheHeadKeepsTheRequestAndTheAuthorisation)
{
    ClearTrans(main->deposit());
    main->deposit().tr.strmachid = SP.strMachID;
    main->deposit().tr.strdt = QStringLiteral("2025-01-06");
    main->deposit().tr.intheadid = 7;
    // The row has to exist before the request goes out, because the request fills in a row and the
    // check reads it by its id, 7.
    ASSERT_TRUE(InsertTransHead(main->deposit().tr));
    // Account and amount are set after the insert, so finding them in the row proves that the
    // request wrote them.
    main->deposit().tr.straccno = QStringLiteral("123456782012");
    main->deposit().tr.curttlamt = 300000;
    // Returns an empty list if the row is missing, which fails the comparison without reading a
    // row that is not there. The last column is 1 as long as no narrative was written.
    const auto head = [] {
        Recordset row = gSettings.DBConn->query(
            QStringLiteral("SELECT ACC_NO, TTL_AMT, ATSN, NAR1 IS NULL FROM TRANS_HEAD WHERE HEAD_ID = 7"));
        return row.hasRows() ? row.rows().first() : QVariantList();
    };
    SetATSN(44);
    putInState(4);
    main->agentEvents().mAgent_LinkTest(QStringLiteral("912"));
    // The audit number in the row is the current one, 44, and the narrative is still null.
    EXPECT_EQ(head(), QVariantList({ QStringLiteral("123456782012"), 300000, 44, 1 }));

    // A narrative of blanks only. It still has to be written, since the change of the last column
    // from 1 to 0 is the mark of the authorisation.
    main->agentEvents().mAgent_CQDReady(true, QStringLiteral("                          "));
    EXPECT_EQ(head(), QVariantList({ QStringLiteral("123456782012"), 300000, 44, 0 }));
}

TEST_F(HostEventsTest, LinkTestFailureEndsTheDepositWithAReceipt)
{
    putInState(4);
    qsizetype journalMark = journalText().size();
    // 911 is the failed link test and 912, used in the tests above, the good one.
    main->agentEvents().mAgent_LinkTest(QStringLiteral("911"));
    EXPECT_EQ(entered, QList<qint32> { 51 });
    EXPECT_TRUE(journalText().mid(journalMark).contains(QStringLiteral("TRANSACTION CANCELLED\r\nCAS PRINTED: Y")));
    EXPECT_TRUE(main->blnStartPrint());
    EXPECT_EQ(devices.printer.receipts.size(), 1);
    EXPECT_EQ(main->deposit().TransResult.strReason1, QStringLiteral("Machine out of order"));
    EXPECT_TRUE(log.contains(QStringLiteral("Check Jox failed.")));
    // The link test comes before the deposit request, so nothing has reached the card host and no
    // completion has to be sent for it.
    EXPECT_TRUE(agentSendQueue().isEmpty());

    makeMain();
    // In a state that does not wait for the link test the same answer must change nothing.
    putInState(5);
    journalMark = journalText().size();
    main->agentEvents().mAgent_LinkTest(QStringLiteral("911"));
    EXPECT_EQ(journalText().mid(journalMark), QString());
    // The printer belongs to the fixture and outlives the first engine, so the count still
    // includes the first receipt; 1 means that no second one was printed.
    EXPECT_EQ(devices.printer.receipts.size(), 1);
}

TEST_F(HostEventsTest, CompletionReplies)
{
    // The amount in cents. It becomes the deposit's total only once the completion is answered:
    // 123450 is expected in curttlamt below.
    main->deposit().reenteredCents = 123450;
    putInState(1050);
    main->agentEvents().mAgent_CQCready(true, QString());
    EXPECT_EQ(main->deposit().tr.curttlamt, 123450);
    // The good answer sends a new deposit request for the new amount, this time with completion
    // code 4052.
    EXPECT_EQ(agentSendQueue(), QList<int> { QueueCQD });
    EXPECT_EQ(lastDepositCode(agent), QStringLiteral("4052"));
    EXPECT_TRUE(entered.isEmpty());

    // The machine is still in 1050, as the first answer entered no state; now the answer to the
    // completion fails to come.
    main->agentEvents().mAgent_CQCready(false, QStringLiteral("9999"));
    // On to the fault screen, without a working printer.
    EXPECT_EQ(entered, QList<qint32>({ 1019, 60 }));
    EXPECT_EQ(agent.teskState(), frmAgent::StateInternalQ);
    EXPECT_EQ(agentInternalQueue(), QList<int> { QueueOEX2116 });

    putInState(35);
    // Code 9999 with the success flag set adds nothing to the queue. Only the failed call after it
    // adds a second recovery request, so the flag decides, not the code.
    main->agentEvents().mAgent_CQCready(true, QStringLiteral("9999"));
    EXPECT_EQ(agentInternalQueue(), QList<int> { QueueOEX2116 });
    main->agentEvents().mAgent_CQCready(false, QStringLiteral("9999"));
    EXPECT_EQ(agentInternalQueue(), QList<int>({ QueueOEX2116, QueueOEX2116 }));
}

// What each answer of the start-up chain does in state 0: a refusal brings
// the devices up with a fault (the machine goes out of service at once), the
// last parameter file brings them up without one (the machine goes to idle).
TEST_F(HostEventsTest, StartUpChainByAnswer)
{
    // One answer of the chain. It is kept as a function of the engine because the engine is built
    // anew for each row.
    struct Case
    {
        const char *name;
        std::function<void(CustomerEngine &)> answer;
        bool broughtUp;
        qint32 armed; // -1: none
        bool startFault;
        QStringList events;
    };
    // The three refusals bring the devices up and arm 100. The last file and the failed
    // transaction codes both arm 1001, so missing codes do not hold up the start. Failed sorter
    // groups stop the chain with the machine fault set.
    const Case cases[] = {
        { "start exception refused",
            [](CustomerEngine &m) { m.agentEvents().mAgent_OEX2037(false); }, true, 100, false,
            { QStringLiteral("S 2211") } },
        { "parameters refused", [](CustomerEngine &m) { m.agentEvents().mAgent_RADready(false); },
            true, 100, false, { QStringLiteral("S 2211") } },
        { "link test failed", [](CustomerEngine &m) { m.agentEvents().mAgent_CLTready(false); },
            true, 100, false, { QStringLiteral("S 2211") } },
        { "link test good", [](CustomerEngine &m) { m.agentEvents().mAgent_CLTready(true); }, false,
            -1, false, {} },
        { "sorter groups arrived",
            [](CustomerEngine &m) { m.agentEvents().mAgent_Paramready(QStringLiteral("903")); },
            false, -1, false, {} },
        { "last file arrived",
            [](CustomerEngine &m) { m.agentEvents().mAgent_Paramready(QStringLiteral("902")); },
            true, 1001, false, {} },
        { "bank file failed",
            [](CustomerEngine &m) { m.agentEvents().mAgent_Paramready(QStringLiteral("904")); },
            false, -1, false, { QStringLiteral("S 2287"), QStringLiteral("S 2298") } },
        { "transaction codes failed",
            [](CustomerEngine &m) { m.agentEvents().mAgent_Paramready(QStringLiteral("905")); },
            true, 1001, false, { QStringLiteral("S 2288"), QStringLiteral("S 2298") } },
        { "sorter groups failed",
            [](CustomerEngine &m) { m.agentEvents().mAgent_Paramready(QStringLiteral("906")); },
            false, -1, true, { QStringLiteral("S 2289"), QStringLiteral("S 2298") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeMain();
        putInState(0);
        devices.scanner.calls.clear();
        gSettings.DBConn->execute(QStringLiteral("DELETE FROM EVENT_LOG"), {}, QStringLiteral("test"));
        c.answer(*main);
        // Asking the scanner to initialise is taken as the sign that the devices were brought up.
        EXPECT_EQ(devices.scanner.calls.contains(QStringLiteral("init True")), c.broughtUp);
        // Uses -1 for nothing armed, because 0 is itself a state and the one this test starts in.
        EXPECT_EQ(main->machine().Timer1->isActive() ? stateNumber(main->machine().NextState) : -1,
            c.armed);
        EXPECT_EQ(main->health().bMachineFault(), c.startFault);
        EXPECT_EQ(events(), c.events);
        main->StopEngine();
    }
}

TEST_F(HostEventsTest, OutOfServiceScreensRetestTheHosts)
{
    // The card host is back: the engine starts again (on line, the start
    // exception goes out).
    engineStarted();
    putInState(99);
    main->agentEvents().mAgent_CLTready(true);
    const QStringList engineLines = log.lines.filter(QRegularExpression(QStringLiteral("Shutting down|Done startengine")));
    // An ASSERT, because the two lines are read by index next and a shorter list would be read
    // past its end.
    ASSERT_EQ(engineLines.size(), 2);
    // The order matters: the engine has to be shut down before it starts again.
    EXPECT_TRUE(engineLines.at(0).endsWith(QStringLiteral("Shutting down..")));
    EXPECT_TRUE(engineLines.at(1).endsWith(QStringLiteral("Done startengine")));
    EXPECT_TRUE(main->engineRunning());
    EXPECT_TRUE(agentSendQueue().contains(QueueOEX2037));
    main->StopEngine();

    // The image host's files are all there: the devices are asked for their
    // status.
    makeMain();
    putInState(100);
    devices.cardReader.calls.clear();
    // Set to false first, so that the true value below comes from the answer.
    main->bCutOffHndlOK = false;
    main->agentEvents().mAgent_Paramready(QStringLiteral("902"));
    EXPECT_TRUE(main->bCutOffHndlOK);
    EXPECT_TRUE(main->bAwaitDeviceReply);
    EXPECT_EQ(devices.cardReader.calls, QStringList { QStringLiteral("CheckMCRW") });

    makeMain();
    putInState(100);
    devices.scanner.calls.clear();
    // In state 0 this code brings the devices up; here it is only recorded, with no fault and no
    // call to the scanner.
    main->agentEvents().mAgent_Paramready(QStringLiteral("905"));
    EXPECT_FALSE(main->health().bMachineFault());
    EXPECT_TRUE(devices.scanner.calls.isEmpty());
    EXPECT_EQ(events(), QStringList({ QStringLiteral("S 2288"), QStringLiteral("S 2298") }));

    main->agentEvents().mAgent_RADready(false);
    // A refused parameter request does set the fault, unlike the failed file just before, but it
    // does not initialise the devices either.
    EXPECT_TRUE(main->health().bMachineFault());
    EXPECT_TRUE(devices.scanner.calls.isEmpty());
}

TEST_F(HostEventsTest, IdleLinkTestFailureTakesTheMachineOutOfService)
{
    putInState(1001);
    main->agentEvents().mAgent_CLTready(true);
    EXPECT_TRUE(main->bAwaitDeviceReply);
    // The good answer left the engine waiting for its devices; that wait is ended before the next
    // answer is played.
    main->StopDeviceReplyTimer();

    main->agentEvents().mAgent_CLTready(false);
    // A failed link test alone does not close an idle machine that can still serve.
    EXPECT_TRUE(entered.isEmpty());

    // A machine that cannot serve: its database values are not usable.
    main->bDBValueOK = false;
    main->agentEvents().mAgent_CLTready(false);
    EXPECT_EQ(entered, QList<qint32> { 53 });
    // The list covers the whole test, so the two failed answers together leave just these two
    // rows.
    EXPECT_EQ(events(), QStringList({ QStringLiteral("S 2211"), QStringLiteral("S 999") }));
    // Recorded locally only.
    EXPECT_TRUE(sink.sent.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("ACLT timeout")));
}

TEST_F(HostEventsTest, UploadResultsByState)
{
    // One upload result. machineOK goes into bDBValueOK and says whether the machine could still
    // serve.
    struct Case
    {
        qint32 state;
        const char *code;
        bool machineOK;
        QStringList sent;
        bool outOfService;
    };
    // In 1001 code 909 takes the machine out of service only if it cannot serve, and in 26 it is
    // reported without leaving the state. 101 in state 2 reports and goes to 53, while 102 in 35
    // only reports. 000 and 555 have no effect even on a machine that cannot serve.
    const Case cases[] = {
        { 1001, "000", false, {}, false },
        { 1001, "909", true, {}, false },
        { 1001, "909", false, {}, true },
        { 26, "909", false, { QStringLiteral("OEX 2293") }, false },
        { 2, "101", false, { QStringLiteral("OEX 2299"), QStringLiteral("OEX 2211") }, true },
        { 2, "102", true, {}, false },
        { 35, "102", false, { QStringLiteral("OEX 2299") }, false },
        { 1001, "555", false, {}, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " " << c.code);
        makeMain();
        putInState(c.state);
        main->bDBValueOK = c.machineOK;
        sink.sent.clear();
        main->agentEvents().mAgent_ImageCD(QLatin1String(c.code));
        EXPECT_EQ(sink.sent, c.sent);
        EXPECT_EQ(entered, c.outOfService ? QList<qint32> { 53 } : QList<qint32> {});
    }
}

TEST_F(HostEventsTest, UploaderStoppedOpensTheSupervisorMenuOnlyForASupervisor)
{
    putInState(1001);
    engineStarted();
    // 907 tells that the uploader has stopped. With a customer's screen showing, that must neither
    // stop the engine nor open the menu.
    main->agentEvents().mAgent_UploaderEvt(QStringLiteral("907"));
    EXPECT_TRUE(main->engineRunning());
    EXPECT_FALSE(engineHost.calls.contains(QStringLiteral("showSupervisorMenu")));

    putInState(1100);
    main->agentEvents().mAgent_UploaderEvt(QStringLiteral("907"));
    EXPECT_FALSE(main->engineRunning());
    EXPECT_EQ(log.count(QStringLiteral("Shutting down..")), 1);
    EXPECT_EQ(engineHost.calls, QStringList { QStringLiteral("showSupervisorMenu") });
    // Emptied so that the next comparison shows one new call and not the sum of both.
    engineHost.calls.clear();

    // With the engine already stopped only the menu opens.
    main->agentEvents().mAgent_UploaderEvt(QStringLiteral("907"));
    // Still one shutdown in the log, so the second answer did not stop the engine again.
    EXPECT_EQ(log.count(QStringLiteral("Shutting down..")), 1);
    EXPECT_EQ(engineHost.calls, QStringList { QStringLiteral("showSupervisorMenu") });
    engineHost.calls.clear();
}

TEST_F(HostEventsTest, UploaderStoppedBeforeTheSupervisorStateIsEnteredOpensTheMenu)
{
    putInState(1001);
    engineStarted();
    // The supervisor state is only armed here; the machine itself is still in 1001 when the answer
    // comes.
    main->SetTimeout(CustomerState(1100), 1);
    main->agentEvents().mAgent_UploaderEvt(QStringLiteral("907"));
    EXPECT_FALSE(main->engineRunning());
    EXPECT_EQ(engineHost.calls, QStringList { QStringLiteral("showSupervisorMenu") });
    engineHost.calls.clear();
}

TEST_F(HostEventsTest, GoodAnswersAskForTheSorterGroupFile)
{
    putInState(0);
    main->agentEvents().mAgent_RADready(true);
    // The log is not cleared in this test, so the expected counts add up from one answer to the
    // next.
    EXPECT_EQ(log.count(QStringLiteral("Requesting SorterGroup File..")), 1);
    putInState(100);
    main->agentEvents().mAgent_RADready(true);
    EXPECT_EQ(log.count(QStringLiteral("Requesting SorterGroup File..")), 2);
    // With the image host marked as failed, the good link test asks for its files again. With the
    // mark gone the count stays at 3 and the devices are asked for their status.
    agent.JoxFailed = true;
    main->agentEvents().mAgent_CLTready(true);
    EXPECT_EQ(log.count(QStringLiteral("Requesting SorterGroup File..")), 3);
    agent.JoxFailed = false;
    main->agentEvents().mAgent_CLTready(true);
    EXPECT_EQ(log.count(QStringLiteral("Requesting SorterGroup File..")), 3);
    EXPECT_TRUE(main->bAwaitDeviceReply);
}

// The certificate check of the start-up: the stores are the site's PEM files.
class CertificateCheckTest : public HostEventsTest
{
protected:
    void makeCertificates(int machineDays)
    {
        ASSERT_TRUE(certs.isValid());
        TestCertificateOptions options;
        options.machineValidDays = machineDays;
        QString error;
        ASSERT_TRUE(TestCertificates::create(certs.path(), &error, options)) << error.toStdString();
        // Has to be set before the answer that starts the check, since the stores are looked up
        // through this variable.
        qputenv("ZARN_CERT_DIR", certs.path().toUtf8());
        // The certificates start now, by the real clock.
        clock.set(QDateTime::currentDateTime());
    }
    void TearDown() override
    {
        // The variable belongs to the whole process and names a folder that goes away with this
        // test, so later tests must not find it.
        qunsetenv("ZARN_CERT_DIR");
        HostEventsTest::TearDown();
    }
    QTemporaryDir certs;
};

TEST_F(CertificateCheckTest, ExpiringCertificateReportedOnceThenParameters)
{
    struct Case
    {
        int machineDays;
        bool reported;
    };
    // 30 and 89 days are reported and 365 are not, so the limit lies somewhere between 89 and 365.
    for (const Case &c : { Case { 30, true }, Case { 89, true }, Case { 365, false } }) {
        SCOPED_TRACE(c.machineDays);
        // Takes away the certificates of the previous round, and the folder with them, which is
        // why it is made again before new ones are written.
        QDir(certs.path()).removeRecursively();
        QDir().mkpath(certs.path());
        makeCertificates(c.machineDays);
        frmAgent caseAgent;
        HostExceptionSink::setInstance(&sink);
        sink.sent.clear();
        gSettings.DBConn->execute(QStringLiteral("DELETE FROM EVENT_LOG"), {}, QStringLiteral("test"));
        makeMain(&caseAgent);
        putInState(0);
        main->agentEvents().mAgent_OEX2037(true);
        // Exactly one report per check, not one for each certificate store.
        EXPECT_EQ(sink.sent, c.reported ? QStringList { QStringLiteral("OEX 2259") } : QStringList {});
        EXPECT_TRUE(events().contains(QStringLiteral("I 2037")));
        QList<int> sent;
        for (const QueueEntry &entry : caseAgent.sendQueue().entries())
            sent << entry.code;
        // The parameters are asked for in all three rounds: an expiring certificate is reported
        // but does not hold up the start.
        EXPECT_EQ(sent, QList<int> { QueueRAD });
        EXPECT_FALSE(main->health().bMachineFault());
    }
}

TEST_F(CertificateCheckTest, MissingCertificatesDoNotCount)
{
    ASSERT_TRUE(certs.isValid());
    // The folder is there but empty, as makeCertificates is not called.
    qputenv("ZARN_CERT_DIR", certs.path().toUtf8());
    putInState(0);
    main->agentEvents().mAgent_OEX2037(true);
    EXPECT_TRUE(sink.sent.isEmpty());
    // The chain goes on to the parameters just as it does with certificates in place.
    EXPECT_EQ(agentSendQueue(), QList<int> { QueueRAD });
}

TEST_F(CertificateCheckTest, AnswerOutsideStartUpIsOnlyLogged)
{
    // In the idle state the answer comes outside the start-up chain, so it must not ask for the
    // parameters again.
    putInState(1001);
    main->agentEvents().mAgent_OEX2037(true);
    EXPECT_TRUE(agentSendQueue().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("OEX 2037 replied.")));
}

} // namespace
