#include "tests/kiosk/controller/events/EventsFixture.h"

#include "kiosk/foundation/Counters.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/host/TeskCodes.h"
#include "kiosk/host/CertificateStores.h"
#include "kiosk/host/TeskMessageRecords.h"
#include "tools/certs/TestCertificates.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

class HostEventsTest : public EventsFixture
{
protected:
    void SetUp() override
    {
        EventsFixture::SetUp();
        gFlags.HostOnline = true;
        SP.strMachID = QStringLiteral("0001");
    }
    // The completion code of the last deposit request or completion the
    // agent queued.
    static QString lastDepositCode(const frmAgent &from)
    {
        QString code;
        for (const QueueEntry &entry : from.sendQueue().entries())
            if (entry.code == QueueCQD || entry.code == QueueCQC)
                code = entry.text.mid(27, 4);
        return code;
    }
};

TEST_F(HostEventsTest, DepositReplyTable)
{
    struct Case
    {
        const char *name;
        qint32 state;
        bool sta;
        const char *code;
        QList<qint32> entered;     // states entered at once
        qint32 pending;            // state armed with SetTimeout, 0: none
        QStringList calls;         // procedures of the window
        QList<int> sent;           // card host requests queued
        QList<int> internal;       // recovery requests queued
        QString completion;        // CompletionCd afterwards
        QStringList events;        // event log rows
        bool atsnMoves;
    };
    const QList<int> none;
    const Case cases[] = {
        { "accepted", 4, true, " NARRATIVE ", {}, 1023, { QStringLiteral("OpenTransaction") }, none, none, {}, {},
          false },
        { "asked again", 4, false, "3074", {}, 0, {}, { QueueCQD }, none, {}, { QStringLiteral("T 3074") }, true },
        { "reply failed a check", 4, false, "9990", {}, 0, { QStringLiteral("TESKOUTOFORDER True") }, { QueueCQC },
          none, QStringLiteral("4044"), {}, false },
        { "no reply", 4, false, "9999", {}, 0, { QStringLiteral("TESKOUTOFORDER True") }, { QueueCQC },
          { QueueOEX2116 }, QStringLiteral("4042"), {}, false },
        { "reject keeping the audit number", 4, false, "3025", {}, 80, {}, none, none, {},
          { QStringLiteral("T 3025") }, false },
        { "reject using up the audit number", 4, false, "3026", {}, 80, {}, none, none, {},
          { QStringLiteral("T 3026") }, true },
        { "annual fee", 4, false, "3051", {}, 81, {}, none, none, {}, { QStringLiteral("T 3051") }, true },
        { "card expired", 4, false, "3055", {}, 83, {}, none, none, {}, { QStringLiteral("T 3055") }, true },
        { "limit", 4, false, "3061", {}, 86, {}, none, none, {}, { QStringLiteral("T 3061") }, true },
        { "code without a screen", 4, false, "1234", {}, 80, {}, none, none, {}, { QStringLiteral("T 1234") }, true },
        { "re-entered amount accepted", 1050, true, "", { 1005 }, 0, {}, none, none, {}, {}, false },
        { "re-entered amount, check failed", 1050, false, "9990", { 1019 }, 0, {}, { QueueCQC }, none,
          QStringLiteral("4044"), {}, false },
        { "re-entered amount, no reply", 1050, false, "9999", { 1019 }, 0, {}, { QueueCQC }, { QueueOEX2116 },
          QStringLiteral("4042"), {}, false },
        { "re-entered amount, rejected", 1050, false, "3051", {}, 0, {}, none, none, {}, {}, false },
        { "next business date accepted", 1051, true, "", { 87 }, 0, {}, none, none, {}, {}, false },
        { "next business date, no reply", 1051, false, "9999", {}, 0, { QStringLiteral("TESKOUTOFORDER True") },
          { QueueCQC }, { QueueOEX2116 }, QStringLiteral("4042"), {}, false },
        { "next business date, rejected", 1051, false, "3051", {}, 0, {}, none, none, {}, {}, false },
        { "reply after the wait ran out", 1022, true, "", {}, 0, {}, none, none, {}, {}, false },
    };
    QString lastReason;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        frmAgent caseAgent;
        HostExceptionSink::setInstance(&sink);
        makeMain(&caseAgent);
        main->putInState(c.state);
        main->blnWaitCQD = true;
        main->blnTrxPassCutOff = true;
        gSettings.DBConn->execute(QStringLiteral("DELETE FROM EVENT_LOG"), {}, QStringLiteral("test"));
        SetATSN(500);
        const int atsnBefore = GetATSN(CounterStep::Current);

        main->mAgent_CQDReady(c.sta, QLatin1String(c.code));

        EXPECT_FALSE(main->blnWaitCQD);
        EXPECT_EQ(main->entered, c.entered);
        if (c.pending != 0) {
            EXPECT_EQ(main->NextState, c.pending);
            EXPECT_TRUE(main->Timer1->isActive());
        } else {
            EXPECT_FALSE(main->Timer1->isActive());
        }
        EXPECT_EQ(main->calls, c.calls);
        QList<int> sent;
        for (const QueueEntry &entry : caseAgent.sendQueue().entries())
            sent << entry.code;
        EXPECT_EQ(sent, c.sent);
        QList<int> internal;
        for (const QueueEntry &entry : caseAgent.internalQueue().entries())
            internal << entry.code;
        EXPECT_EQ(internal, c.internal);
        EXPECT_EQ(main->CompletionCd, c.completion);
        EXPECT_EQ(events(), c.events);
        EXPECT_EQ(GetATSN(CounterStep::Current) != atsnBefore, c.atsnMoves);
        if (QLatin1String(c.code) == QLatin1String("9999")) {
            EXPECT_EQ(caseAgent.teskState(), frmAgent::StateInternalQ);
        }
        if (QLatin1String(c.name) == QLatin1String("accepted")) {
            EXPECT_EQ(main->deposit().tr.strnar1, QStringLiteral("NARRATIVE"));
            EXPECT_EQ(main->timeoutCount(), TimerSeconds[QStringLiteral("100B")] + 4);
        }
        if (QLatin1String(c.code) == QLatin1String("9990")) {
            EXPECT_EQ(lastDepositCode(caseAgent), QStringLiteral("4044"));
        }
        if (!main->deposit().TransResult.strReason1.isEmpty())
            lastReason = main->deposit().TransResult.strReason1;
    }
    EXPECT_TRUE(log.contains(QStringLiteral("Invalid Screen reject code from CQD")));
    EXPECT_TRUE(log.contains(QStringLiteral("Fatal Error having this rejcd on this state!  - 3051")));
    EXPECT_EQ(lastReason, QStringLiteral("Others")) << "a refusal by an unknown code";
    HostExceptionSink::setInstance(&sink);
}

TEST_F(HostEventsTest, RejectReasonByScreen)
{
    main->putInState(4);
    main->mAgent_CQDReady(false, QStringLiteral("3051"));
    EXPECT_EQ(main->deposit().TransResult.strStatus, QStringLiteral("Cancelled"));
    EXPECT_EQ(main->deposit().TransResult.strReason1, QStringLiteral("Annual card fee overdue"));
}

TEST_F(HostEventsTest, CutOffPassedWhileTheRequestWasOut)
{
    main->putInState(4);
    main->blnTrxPassCutOff = false;
    gFlags.blnPassCutOff = true;
    main->mAgent_CQDReady(true, QStringLiteral("X"));
    EXPECT_EQ(main->calls, QStringList({ QStringLiteral("ExitTransaction"), QStringLiteral("NextTransaction True") }));
    EXPECT_EQ(main->entered, QList<qint32> { 1051 });
}

TEST_F(HostEventsTest, LinkTestSendsTheDepositRequest)
{
    SP.blnSplitDep = true;
    main->deposit().tr.lngacctype = 2;
    main->deposit().tr.strrefno.clear();
    main->deposit().tr.intheadid = 123457;
    main->putInState(4);
    main->mAgent_LinkTest(QStringLiteral("912"));
    EXPECT_TRUE(main->blnWaitCQD);
    EXPECT_EQ(agentSendQueue(), QList<int> { QueueCQD });
    EXPECT_EQ(main->NextState, 1022);
    EXPECT_EQ(main->timeoutCount(), 90);
    EXPECT_EQ(main->deposit().tr.strrefno, QStringLiteral("REF:0001 3457"));
    EXPECT_EQ(customer->GetVariable(QStringLiteral("RefNoFieldvar")), QStringLiteral("REF:0001 3457"));

    // A reference typed by the customer stays.
    main->deposit().tr.strrefno = QStringLiteral("MINE");
    customer->SetVariable(QStringLiteral("RefNoFieldvar"), QString());
    main->mAgent_LinkTest(QStringLiteral("912"));
    EXPECT_EQ(main->deposit().tr.strrefno, QStringLiteral("MINE"));
    EXPECT_TRUE(customer->GetVariable(QStringLiteral("RefNoFieldvar")).isEmpty());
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
    ASSERT_TRUE(InsertTransHead(main->deposit().tr));
    main->deposit().tr.straccno = QStringLiteral("123456782012");
    main->deposit().tr.curttlamt = 300000;
    const auto head = [] {
        Recordset row = gSettings.DBConn->query(
            QStringLiteral("SELECT ACC_NO, TTL_AMT, ATSN, NAR1 IS NULL FROM TRANS_HEAD WHERE HEAD_ID = 7"));
        return row.hasRows() ? row.rows().first() : QVariantList();
    };
    SetATSN(44);
    main->putInState(4);
    main->mAgent_LinkTest(QStringLiteral("912"));
    EXPECT_EQ(head(), QVariantList({ QStringLiteral("123456782012"), 300000, 44, 1 }));

    main->mAgent_CQDReady(true, QStringLiteral("                          "));
    EXPECT_EQ(head(), QVariantList({ QStringLiteral("123456782012"), 300000, 44, 0 }));
}

TEST_F(HostEventsTest, LinkTestFailureEndsTheDepositWithAReceipt)
{
    main->putInState(4);
    main->mAgent_LinkTest(QStringLiteral("911"));
    EXPECT_EQ(main->entered, QList<qint32> { 51 });
    EXPECT_EQ(main->calls, QStringList { QStringLiteral("CancelTransactionPrint") });
    EXPECT_TRUE(main->blnStartPrint());
    EXPECT_EQ(main->deposit().TransResult.strReason1, QStringLiteral("Machine out of order"));
    EXPECT_TRUE(log.contains(QStringLiteral("Check Jox failed.")));
    EXPECT_TRUE(agentSendQueue().isEmpty());

    makeMain();
    main->putInState(5);
    main->mAgent_LinkTest(QStringLiteral("911"));
    EXPECT_TRUE(main->calls.isEmpty());
}

TEST_F(HostEventsTest, CompletionReplies)
{
    main->deposit().reenteredCents = 123450;
    main->putInState(1050);
    main->mAgent_CQCready(true, QString());
    EXPECT_EQ(main->deposit().tr.curttlamt, 123450);
    EXPECT_EQ(agentSendQueue(), QList<int> { QueueCQD });
    EXPECT_EQ(lastDepositCode(agent), QStringLiteral("4052"));
    EXPECT_TRUE(main->entered.isEmpty());

    main->mAgent_CQCready(false, QStringLiteral("9999"));
    EXPECT_EQ(main->entered, QList<qint32> { 1019 });
    EXPECT_EQ(agent.teskState(), frmAgent::StateInternalQ);
    EXPECT_EQ(agentInternalQueue(), QList<int> { QueueOEX2116 });

    main->putInState(35);
    main->mAgent_CQCready(true, QStringLiteral("9999"));
    EXPECT_EQ(agentInternalQueue(), QList<int> { QueueOEX2116 });
    main->mAgent_CQCready(false, QStringLiteral("9999"));
    EXPECT_EQ(agentInternalQueue(), QList<int>({ QueueOEX2116, QueueOEX2116 }));
}

TEST_F(HostEventsTest, StartUpChainByAnswer)
{
    struct Case
    {
        const char *name;
        std::function<void(EventsMain &)> answer;
        QStringList calls;
        bool startFault;
        QStringList events;
    };
    const Case cases[] = {
        { "start exception refused", [](EventsMain &m) { m.mAgent_OEX2037(false); }, { QStringLiteral("RevEngine") },
          true, {} },
        { "parameters refused", [](EventsMain &m) { m.mAgent_RADready(false); }, { QStringLiteral("RevEngine") },
          true, {} },
        { "link test failed", [](EventsMain &m) { m.mAgent_CLTready(false); }, { QStringLiteral("RevEngine") },
          true, {} },
        { "link test good", [](EventsMain &m) { m.mAgent_CLTready(true); }, {}, false, {} },
        { "sorter groups arrived", [](EventsMain &m) { m.mAgent_Paramready(QStringLiteral("903")); }, {}, false, {} },
        { "last file arrived", [](EventsMain &m) { m.mAgent_Paramready(QStringLiteral("902")); },
          { QStringLiteral("RevEngine") }, false, {} },
        { "bank file failed", [](EventsMain &m) { m.mAgent_Paramready(QStringLiteral("904")); }, {}, false,
          { QStringLiteral("S 2287"), QStringLiteral("S 2298") } },
        { "transaction codes failed", [](EventsMain &m) { m.mAgent_Paramready(QStringLiteral("905")); },
          { QStringLiteral("RevEngine") }, false, { QStringLiteral("S 2288"), QStringLiteral("S 2298") } },
        { "sorter groups failed", [](EventsMain &m) { m.mAgent_Paramready(QStringLiteral("906")); }, {}, true,
          { QStringLiteral("S 2289"), QStringLiteral("S 2298") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeMain();
        main->putInState(0);
        gSettings.DBConn->execute(QStringLiteral("DELETE FROM EVENT_LOG"), {}, QStringLiteral("test"));
        c.answer(*main);
        EXPECT_EQ(main->calls, c.calls);
        EXPECT_EQ(main->bMachineFault, c.startFault);
        EXPECT_EQ(events(), c.events);
    }
}

TEST_F(HostEventsTest, OutOfServiceScreensRetestTheHosts)
{
    main->putInState(99);
    main->mAgent_CLTready(true);
    EXPECT_EQ(main->calls, QStringList({ QStringLiteral("StopEngine"), QStringLiteral("StartEngine") }));

    makeMain();
    main->putInState(100);
    main->mAgent_Paramready(QStringLiteral("902"));
    EXPECT_EQ(main->calls, QStringList { QStringLiteral("KelvCutoffHandling") });
    EXPECT_TRUE(main->bAwaitDeviceReply);

    makeMain();
    main->putInState(100);
    main->mAgent_Paramready(QStringLiteral("905"));
    EXPECT_FALSE(main->bMachineFault);
    EXPECT_TRUE(main->calls.isEmpty());
    EXPECT_EQ(events(), QStringList({ QStringLiteral("S 2288"), QStringLiteral("S 2298") }));

    main->mAgent_RADready(false);
    EXPECT_TRUE(main->bMachineFault);
    EXPECT_TRUE(main->calls.isEmpty());
}

TEST_F(HostEventsTest, IdleLinkTestFailureTakesTheMachineOutOfService)
{
    main->putInState(1001);
    main->mAgent_CLTready(true);
    EXPECT_TRUE(main->bAwaitDeviceReply);
    main->StopDeviceReplyTimer();

    main->machineOK = true;
    main->mAgent_CLTready(false);
    EXPECT_TRUE(main->entered.isEmpty());

    main->machineOK = false;
    main->mAgent_CLTready(false);
    EXPECT_EQ(main->entered, QList<qint32> { 53 });
    EXPECT_EQ(events(), QStringList { QStringLiteral("S 2211") });
    // Recorded locally only.
    EXPECT_TRUE(sink.sent.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("ACLT timeout")));
}

TEST_F(HostEventsTest, UploadResultsByState)
{
    struct Case
    {
        qint32 state;
        const char *code;
        bool machineOK;
        QStringList sent;
        bool outOfService;
    };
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
        main->putInState(c.state);
        main->machineOK = c.machineOK;
        sink.sent.clear();
        main->mAgent_ImageCD(QLatin1String(c.code));
        EXPECT_EQ(sink.sent, c.sent);
        EXPECT_EQ(main->entered, c.outOfService ? QList<qint32> { 53 } : QList<qint32> {});
    }
}

TEST_F(HostEventsTest, UploaderStoppedOpensTheSupervisorMenuOnlyForASupervisor)
{
    main->putInState(1001);
    main->EngineIsRunning = true;
    main->mAgent_UploaderEvt(QStringLiteral("907"));
    EXPECT_TRUE(main->calls.isEmpty());
    EXPECT_FALSE(engineHost.calls.contains(QStringLiteral("showSupervisorMenu")));

    main->putInState(1100);
    main->mAgent_UploaderEvt(QStringLiteral("907"));
    EXPECT_EQ(main->calls, QStringList { QStringLiteral("StopEngine") });
    EXPECT_EQ(engineHost.calls, QStringList { QStringLiteral("showSupervisorMenu") });
    engineHost.calls.clear();

    // With the engine already stopped only the menu opens.
    main->calls.clear();
    main->mAgent_UploaderEvt(QStringLiteral("907"));
    EXPECT_TRUE(main->calls.isEmpty());
    EXPECT_EQ(engineHost.calls, QStringList { QStringLiteral("showSupervisorMenu") });
    engineHost.calls.clear();
}

TEST_F(HostEventsTest, UploaderStoppedBeforeTheSupervisorStateIsEnteredOpensTheMenu)
{
    main->putInState(1001);
    main->EngineIsRunning = true;
    main->SetTimeout(1100, 1);
    main->mAgent_UploaderEvt(QStringLiteral("907"));
    EXPECT_EQ(main->calls, QStringList { QStringLiteral("StopEngine") });
    EXPECT_EQ(engineHost.calls, QStringList { QStringLiteral("showSupervisorMenu") });
    engineHost.calls.clear();
}

TEST_F(HostEventsTest, GoodAnswersAskForTheSorterGroupFile)
{
    main->putInState(0);
    main->mAgent_RADready(true);
    EXPECT_EQ(log.count(QStringLiteral("Requesting SorterGroup File..")), 1);
    main->putInState(100);
    main->mAgent_RADready(true);
    EXPECT_EQ(log.count(QStringLiteral("Requesting SorterGroup File..")), 2);
    agent.JoxFailed = true;
    main->mAgent_CLTready(true);
    EXPECT_EQ(log.count(QStringLiteral("Requesting SorterGroup File..")), 3);
    agent.JoxFailed = false;
    main->mAgent_CLTready(true);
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
        qputenv("ZARN_CERT_DIR", certs.path().toUtf8());
        // The certificates start now, by the real clock.
        clock.set(QDateTime::currentDateTime());
    }
    void TearDown() override
    {
        qunsetenv("ZARN_CERT_DIR");
        HostEventsTest::TearDown();
    }
    QTemporaryDir certs;
};

TEST_F(CertificateCheckTest, StoresAreTheSitePemFiles)
{
    makeCertificates(30);
    qint16 days = 0;
    EXPECT_TRUE(ValidateCert(2, QStringLiteral("My"), QStringLiteral("Miv"), days));
    EXPECT_GE(days, 29);
    EXPECT_LE(days, 30);
    EXPECT_FALSE(ValidateCert(1, QStringLiteral("Root"), QStringLiteral("Sarv"), days));
    EXPECT_TRUE(ValidateCert(1, QStringLiteral("Root"), QStringLiteral("Zarn Test CA"), days));
    EXPECT_FALSE(ValidateCert(1, QStringLiteral("Other"), QStringLiteral("Miv"), days));
}

TEST_F(CertificateCheckTest, ExpiringCertificateReportedOnceThenParameters)
{
    struct Case
    {
        int machineDays;
        bool reported;
    };
    for (const Case &c : { Case { 30, true }, Case { 89, true }, Case { 365, false } }) {
        SCOPED_TRACE(c.machineDays);
        QDir(certs.path()).removeRecursively();
        QDir().mkpath(certs.path());
        makeCertificates(c.machineDays);
        frmAgent caseAgent;
        HostExceptionSink::setInstance(&sink);
        sink.sent.clear();
        gSettings.DBConn->execute(QStringLiteral("DELETE FROM EVENT_LOG"), {}, QStringLiteral("test"));
        makeMain(&caseAgent);
        main->putInState(0);
        main->mAgent_OEX2037(true);
        EXPECT_EQ(sink.sent, c.reported ? QStringList { QStringLiteral("OEX 2259") } : QStringList {});
        EXPECT_TRUE(events().contains(QStringLiteral("I 2037")));
        QList<int> sent;
        for (const QueueEntry &entry : caseAgent.sendQueue().entries())
            sent << entry.code;
        EXPECT_EQ(sent, QList<int> { QueueRAD });
        EXPECT_FALSE(main->bMachineFault);
    }
}

TEST_F(CertificateCheckTest, MissingCertificatesDoNotCount)
{
    ASSERT_TRUE(certs.isValid());
    qputenv("ZARN_CERT_DIR", certs.path().toUtf8());
    main->putInState(0);
    main->mAgent_OEX2037(true);
    EXPECT_TRUE(sink.sent.isEmpty());
    EXPECT_EQ(agentSendQueue(), QList<int> { QueueRAD });
}

TEST_F(CertificateCheckTest, AnswerOutsideStartUpIsOnlyLogged)
{
    main->putInState(1001);
    main->mAgent_OEX2037(true);
    EXPECT_TRUE(agentSendQueue().isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("OEX 2037 replied.")));
}

} // namespace
