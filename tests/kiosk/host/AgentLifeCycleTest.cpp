/*
 * Drives the agent through init, reconnect and close against the simulated image host, with an
 * agent the fixture has already initialised. The tests play the uploader's part themselves: the
 * stop request and its answer share the MSGQUEUE row at QUEUE_POS 0, which a QTimer acts on while
 * DeviceClose is still running. This works because the close keeps handling events as it waits, so
 * the test's timers fire inside that call.
 */
#include "JoxAgentFixture.h"

#include "kiosk/host/TeskJox.h"
#include "kiosk/host/queue/KioskUploadQueue.h"
#include "platform/WaitUntil.h"

#include <QTimer>

namespace {

// The agent's close with a client that ticks on its own (quickly), so the
// wait for the uploader runs the client's queue polls.
class AgentLifeCycleTest : public JoxAgentFixture
{
protected:
    // The fixture's SetUp calls this before init, so the 5 ms tick replaces its one-hour tick from
    // the start.
    frmAgent::JoxTimings timings() const override
    {
        frmAgent::JoxTimings fast;
        fast.clientTickMs = 5;
        return fast;
    }
    // Tests only that the row exists, whatever its status, so a request that was answered but not
    // removed still counts as queued.
    bool controlRowQueued()
    {
        return gfbCheckRecordExist(db(), QStringLiteral("SELECT 1 FROM MSGQUEUE WHERE QUEUE_POS = 0"));
    }
    // What the uploader does with a stop request it sees.
    void answerStopRequest()
    {
        // The IS NULL condition lets a timer repeat this freely: with no request yet it changes
        // nothing, and a row already answered is not written again.
        db().execute(QStringLiteral("UPDATE MSGQUEUE SET PROCESS_STATUS = '907YN', PROCESS_IND = 'KV', "
                                    "PROCESS_DT = '2026-03-05 14:03:10', PROCESS_TM = '2026-03-05 14:03:10' "
                                    "WHERE QUEUE_POS = 0 AND PROCESS_IND IS NULL"));
    }
};

TEST_F(AgentLifeCycleTest, CloseOnlineDoesNotStopTheUploader)
{
    // HostOnline decides whether the close writes a stop request, so it has to be set before
    // DeviceClose.
    KioskStatus::instance().flags.HostOnline = true;
    agent->DeviceClose();
    EXPECT_FALSE(controlRowQueued());
    EXPECT_EQ(agent->mJox(), nullptr);
    EXPECT_EQ(agent->mTesk(), nullptr);
    EXPECT_FALSE(agent->timer1().isActive());
    EXPECT_FALSE(agent->timer2().isActive());
}

TEST_F(AgentLifeCycleTest, CloseOfflineWaitsForTheUploadersAnswer)
{
    KioskStatus::instance().flags.HostOnline = false;
    QTimer uploader;
    QObject::connect(&uploader, &QTimer::timeout, [this] { answerStopRequest(); });
    // Started before the close, because DeviceClose returns only after its wait has ended.
    uploader.start(5);
    agent->DeviceClose();
    EXPECT_TRUE(agent->UploaderHalted);
    // The status 907YN in the row arrives as the event code 907.
    EXPECT_EQ(events, QStringList { QStringLiteral("UploaderEvt 907") });
    EXPECT_FALSE(controlRowQueued()) << "the answered stop request is removed";
    EXPECT_EQ(GetNVR(QStringLiteral("CanWork")), QStringLiteral("False"));
    EXPECT_EQ(agent->mJox(), nullptr);
    EXPECT_FALSE(agent->timer2().isActive());
}

TEST_F(AgentLifeCycleTest, CloseOfflineWithoutAnUploaderEndsAfterTheStopTimeOut)
{
    KioskStatus::instance().flags.HostOnline = false;
    // No uploader answers; two minutes pass on the clock once the stop request is queued.
    QTimer time;
    // The clock moves only once the row exists, so the time falls inside the wait; a single step
    // of 121 s already exceeds the 120 s.
    QObject::connect(&time, &QTimer::timeout, [this] {
        if (controlRowQueued())
            clock.advanceSecs(121);
    });
    time.start(5);
    agent->DeviceClose();
    EXPECT_FALSE(agent->UploaderHalted);
    EXPECT_TRUE(controlRowQueued()) << "the stop request was written";
    const Recordset row = db().query(QStringLiteral("SELECT DATA FROM MSGQUEUE WHERE QUEUE_POS = 0"));
    EXPECT_EQ(row.field(0).toString(), QStringLiteral("HTUP05"));
    EXPECT_TRUE(logText().contains(QStringLiteral("##inside stophalt")));
    EXPECT_EQ(agent->mJox(), nullptr);
    EXPECT_FALSE(agent->timer2().isActive());
}

TEST_F(AgentLifeCycleTest, ReconnectReopensBothLinksAndClearsTheMarks)
{
    // All the marks start in their bad state, so the checks after Reconnect prove a change and not
    // a default.
    agent->mJox()->setCanWork(false);
    agent->JoxFailed = true;
    agent->UploadsRefused = true;
    agent->Reconnect();
    EXPECT_EQ(agent->mJox()->MivResponse(), QStringLiteral("HTSS"));
    EXPECT_TRUE(agent->JoxisOK());
    EXPECT_FALSE(agent->UploadsRefused);
    // HTSS stands as soon as Reconnect returns and is cleared later, while waitUntil lets the
    // client tick, so it must be checked before this wait.
    EXPECT_TRUE(waitUntil([this] { return agent->mJox()->MivResponse().isEmpty(); }, 5000));
    EXPECT_TRUE(agent->mJox()->LinkOpen());
}

TEST_F(AgentLifeCycleTest, InitReplacesTheClientAndReadsTheLimits)
{
    SetNVR(QStringLiteral("JOX_WAIT4SEND"), QString());
    clsJox *first = agent->mJox();
    agent->init();
    EXPECT_NE(agent->mJox(), first);
    // The emptied setting comes back as 5, in the stored value as well as in the limits.
    EXPECT_EQ(GetNVR(QStringLiteral("JOX_WAIT4SEND")), QStringLiteral("5"));
    EXPECT_EQ(agent->uploadControl().limits().wait4Send, 5);
    EXPECT_FALSE(agent->mJox()->CanWork());
}

TEST_F(AgentLifeCycleTest, WithIncompleteJoxSettingsRequestsFailAtOnce)
{
    const QString section = AgentSettings::JoxSection(SP.strBankCode);
    // Each pass empties one key and then restores it, so that key alone accounts for both clients
    // being absent, the card host's included.
    for (const char *key : { "HostName", "Method", "PortNo", "ObjectUrl", "BankBranchTableServlet",
                             "SorterGroupServlet", "XactCodeServlet", "ChequeDepositServlet", "LinkTestServlet" }) {
        const QString name = QString::fromLatin1(key);
        const QString original = gSettings.readIni(section, name);
        site.setIni(section, name, QString());
        frmAgent fresh;
        fresh.init();
        EXPECT_EQ(fresh.mJox(), nullptr) << key;
        EXPECT_EQ(fresh.mTesk(), nullptr) << key;
        EXPECT_FALSE(fresh.timer1().isActive()) << key;
        site.setIni(section, name, original);
    }

    // An agent without clients still ends the start-up chain, on the good copies.
    site.setIni(section, QStringLiteral("LinkTestServlet"), QString());
    frmAgent bare;
    bare.init();
    QStringList chain;
    QObject::connect(&bare, &frmAgent::Paramready, [&chain](const QString &code) { chain << code; });
    bare.GetConfigFile();
    EXPECT_TRUE(waitUntil([&chain] { return chain.size() == 3; }, 5000));
    EXPECT_EQ(chain, (QStringList { QStringLiteral("906"), QStringLiteral("904"), QStringLiteral("905") }));
    EXPECT_TRUE(JoxTestFiles::readFile(AgentLogFileName()).contains("The relevant Jox parameters were not set properly."));
}

} // namespace
