/*
 * Drives the agent's send pump by hand and checks which message goes out, when, and what follows
 * when no reply comes. The tests queue messages through the send methods, then call the two timer
 * slots directly or use the fixture's step() to give pump and client a turn. Results are read from
 * shared fixture state: events holds the raised signals as text, received the messages that
 * reached the scripted host. Order matters, because a message must leave its queue on one Timer1
 * tick before a second tick can count as its time-out.
 */
#include "AgentFixture.h"

#include "kiosk/foundation/HostExceptionSink.h"
#include "kiosk/host/TeskMessageBuilders.h"

#include <functional>

namespace {

class TeskPumpTest : public AgentFixture
{
protected:
    // Has to run before a deposit message is built, because the message takes its account and
    // amount from tr at that moment. An amount of 123450 travels as the ten digits 0000123450.
    void prepareDeposit()
    {
        tr.lngacctype = 2;
        tr.straccno = QStringLiteral("123456789012");
        tr.curttlamt = 123450;
    }
    // Shortens messages to their four-letter type so that a whole sequence can be compared at
    // once. An AOEX also keeps the four characters at offset 23, its exception code, because
    // several can occur in one run: the text becomes AOEX 2011 or AOEX 2116.
    QStringList typesOf(const QStringList &texts) const
    {
        QStringList types;
        for (const QString &text : texts)
            types << (text.left(4) == QLatin1String("AOEX") ? text.left(4) + QLatin1Char(' ') + text.mid(23, 4)
                                                            : text.left(4));
        return types;
    }
};

TEST_F(TeskPumpTest, OneMessageInFlightAtATime)
{
    EXPECT_EQ(agent->teskState(), frmAgent::StateQueue);
    EXPECT_EQ(agent->timer1().interval(), 100);
    EXPECT_TRUE(agent->timer1().isActive());
    prepareDeposit();
    agent->sendCQDC(deposit, QStringLiteral("ACQD"));
    agent->sendCQDC(deposit, QStringLiteral("ACQD"));
    EXPECT_EQ(agent->sendQueue().count(), 2);

    // This tick takes the first request off the queue and hands it to the client, so one entry is
    // left. The timer now runs for 60000 ms as the reply time-out; another tick before the reply
    // would be taken as that time-out.
    agent->Timer1_Timer();
    EXPECT_EQ(agent->teskState(), frmAgent::StateTimeout);
    EXPECT_EQ(agent->inFlightType(), 1);
    EXPECT_EQ(agent->timer1().interval(), 60000);
    EXPECT_EQ(agent->mTesk()->MivResponse().left(4), QStringLiteral("ACQD"));
    EXPECT_EQ(agent->sendQueue().count(), 1);

    // Runs the client's own timer slot, which gets the scripted host's reply and passes it back to
    // the agent. The reply ends the wait, and the pump returns to StateQueue with a 1000 ms tick.
    agent->mTesk()->tmrTesk_Timer();
    EXPECT_EQ(events, QStringList { QStringLiteral("CQDready 1 ") + TeskHostReplies::Narrative });
    EXPECT_EQ(agent->teskState(), frmAgent::StateQueue);
    EXPECT_EQ(agent->timer1().interval(), 1000);
    EXPECT_EQ(agent->sendQueue().count(), 1) << "the second waits for the next tick";
    step();
    EXPECT_EQ(events.size(), 2);
    EXPECT_EQ(received.size(), 2);
}

TEST_F(TeskPumpTest, TheEventLogsExceptionsGoThroughTheAgent)
{
    EXPECT_EQ(HostExceptionSink::instance(), agent.get());
    EXPECT_FALSE(agent->sendOEX(QStringLiteral("2230")));
    EXPECT_EQ(codesOf(agent->sendQueue()), QList<int>({ 7 }));
    // The exception code decides both the message code and the queue: 2230 becomes 7 and 2037
    // becomes 10 in the send queue, while 2116 becomes 12 and is parked in the internal queue.
    agent->sendOEX(QStringLiteral("2037"));
    agent->sendOEX(QStringLiteral("2116"));
    EXPECT_EQ(codesOf(agent->sendQueue()), QList<int>({ 7, 10 }));
    EXPECT_EQ(codesOf(agent->internalQueue()), QList<int>({ 12 }));
    agent->sendAEX(QStringLiteral("2010"), deposit);
    EXPECT_EQ(codesOf(agent->sendQueue()), QList<int>({ 7, 10, 6 }));
}

// The time-out of every kind of message: its event, and what the pump does next.
struct TimeoutCase
{
    int code;
    QString event; // "" for none
    // What is left in the internal queue after the time-out. The link test, code 9, is not listed:
    // by then it has left the queue and is the current message.
    QList<int> internalCodes;
};

class TeskTimeoutTable : public TeskPumpTest, public ::testing::WithParamInterface<TimeoutCase>
{
protected:
    // Puts a message of the code in flight.
    void putInFlight(int code)
    {
        prepareDeposit();
        switch (code) {
        case 1: agent->sendCQDC(deposit, QStringLiteral("ACQD")); break;
        case 2: agent->sendCQDC(deposit, QStringLiteral("ACQC"), QStringLiteral("4042")); break;
        case 3: agent->sendCLT(); break;
        case 4: agent->sendRQT(QStringLiteral("TOTALS")); break;
        case 5: agent->sendCQS(QString(110, QLatin1Char('0'))); break;
        case 6: agent->sendAEX(QStringLiteral("2010"), deposit); break;
        case 7: agent->sendOEX(QStringLiteral("2230")); break;
        case 8: agent->sendRAD(); break;
        case 9: agent->KeepsendCLT(); break;
        case 10: agent->sendOEX(QStringLiteral("2037")); break;
        case 11:
            // A good recovery link test parks the AOEX 2011.
            agent->KeepsendCLT();
            step();
            break;
        case 12: agent->sendOEX(QStringLiteral("2116")); break;
        }
        events.clear();
        agent->Timer1_Timer();
        ASSERT_EQ(agent->inFlightType(), code);
    }
};

TEST_P(TeskTimeoutTable, RaisesItsEventAndRecoversTheLink)
{
    const TimeoutCase &c = GetParam();
    putInFlight(c.code);
    // Has to be copied before the next tick, because the time-out makes the link test the current
    // message.
    const QString inFlight = agent->currentMessage().text;
    agent->Timer1_Timer(); // no reply: the time-out
    EXPECT_EQ(events, c.event.isEmpty() ? QStringList() : QStringList { c.event });
    EXPECT_TRUE(agent->TeskFailed);
    // Codes 8 and 12 are kept for another try after the recovery. The rest leave nothing there:
    // code 9 is itself the link test, and a timed-out deposit is up to whoever receives the event.
    EXPECT_EQ(codesOf(agent->internalQueue()), c.internalCodes);
    if (c.code == 8) {
        EXPECT_EQ(agent->internalQueue().entries().at(0).text, inFlight);
    }
    // The pump never stays stuck: a link test is parked and goes out by itself.
    EXPECT_EQ(agent->teskState(), frmAgent::StateInternalQ);
    EXPECT_EQ(agent->currentMessage().code, 9);
    EXPECT_TRUE(agent->timer1().isActive());
    EXPECT_EQ(agent->timer1().interval(), 10000);
    EXPECT_TRUE(logText().contains(QStringLiteral("TESK message timeout.")));
}

// The event texts are compared exactly, so the space at the end of those without a code must stay.
// The test names come from the message code, so a code may be listed once.
INSTANTIATE_TEST_SUITE_P(
    ByCode, TeskTimeoutTable,
    ::testing::Values(TimeoutCase { 1, QStringLiteral("CQDready 0 9999"), {} },
                      TimeoutCase { 2, QStringLiteral("CQCready 0 9999"), {} },
                      TimeoutCase { 3, QStringLiteral("CLTready 0 "), {} },
                      TimeoutCase { 4, QStringLiteral("RQTready 0 "), {} },
                      TimeoutCase { 5, QStringLiteral("CQSready 0 9999"), {} },
                      TimeoutCase { 6, QStringLiteral("AEXready 0 9999"), {} },
                      TimeoutCase { 7, QStringLiteral("OEXready 0 9999"), {} },
                      TimeoutCase { 8, QStringLiteral("RADready 0 "), { 8 } },
                      TimeoutCase { 9, QString(), {} },
                      TimeoutCase { 10, QStringLiteral("OEX2037 0 "), {} },
                      TimeoutCase { 11, QString(), {} },
                      TimeoutCase { 12, QString(), { 12 } }),
    [](const ::testing::TestParamInfo<TimeoutCase> &info) { return "Code" + std::to_string(info.param.code); });

TEST_F(TeskPumpTest, AHostThatIsDownAndComesBack)
{
    // The controller's answer to a deposit request without a reply.
    QObject::connect(agent.get(), &frmAgent::CQDready, [this](bool, const QString &code) {
        if (code != QLatin1String("9999"))
            return;
        agent->KeepsendCLT();
        agent->sendOEX(QStringLiteral("2116"));
        agent->sendCQDC(deposit, QStringLiteral("ACQC"), QStringLiteral("4042"));
    });
    prepareDeposit();
    script.hostDown = true;
    agent->sendCQDC(deposit, QStringLiteral("ACQD"));
    step(); // sent, no answer
    step(); // its time-out
    agent->sendAEX(QStringLiteral("2010"), deposit);
    step(); // the recovery link test, no answer
    step(); // its time-out parks it again
    EXPECT_TRUE(agent->TeskFailed);
    EXPECT_TRUE(received.isEmpty());

    script.hostDown = false;
    // The bound of 12 turns keeps a pump that never drains its queues from hanging the test. A
    // message already taken off its queue is not counted here, so one more step follows the loop.
    for (int i = 0; i < 12 && agent->sendQueue().count() + agent->internalQueue().count() > 0; ++i)
        step();
    step();
    EXPECT_FALSE(agent->TeskFailed);
    // Parked messages go first: the link test, its own AOEX 2011, then the 2116 parked by the
    // handler. The send queue follows in its own order. The timed-out ACQD is not repeated, and
    // the link test shows up here but raises no event.
    EXPECT_EQ(typesOf(received), QStringList({ QStringLiteral("ACLT"), QStringLiteral("AOEX 2011"),
                                               QStringLiteral("AOEX 2116"), QStringLiteral("ACQC"),
                                               QStringLiteral("AAEX") }));
    EXPECT_EQ(received.at(3).mid(27, 4), QStringLiteral("4042"));
    EXPECT_EQ(events, QStringList({ QStringLiteral("CQDready 0 9999"), QStringLiteral("OEXready 1 0000"),
                                    QStringLiteral("OEXready 1 0000"), QStringLiteral("CQCready 1 Y"),
                                    QStringLiteral("AEXready 1 0000") }));
    EXPECT_EQ(agent->teskState(), frmAgent::StateQueue);

    // Normal sending again.
    agent->sendCLT();
    step();
    step();
    EXPECT_EQ(events.last(), QStringLiteral("CLTready 1 "));
}

TEST_F(TeskPumpTest, ACompletionWithoutReplyGoesAgainOnceAfterTheRecovery)
{
    QObject::connect(agent.get(), &frmAgent::CQCready, [this](bool sta, const QString &code) {
        if (!sta && code == QLatin1String("9999")) {
            agent->KeepsendCLT();
            agent->ResendCQC();
        }
    });
    prepareDeposit();
    agent->sendCQDC(deposit, QStringLiteral("ACQC"), QStringLiteral("4053"));
    const QString completion = agent->sendQueue().entries().at(0).text;
    script.hostDown = true;
    step();
    step(); // time-out: the controller resends
    // Code 12 is ahead of 2, so the host gets the exception 2116 before the completion is
    // repeated. The link test has already left the queue.
    EXPECT_EQ(codesOf(agent->internalQueue()), QList<int>({ 12, 2 }));
    script.hostDown = false;
    for (int i = 0; i < 8; ++i)
        step();
    EXPECT_EQ(typesOf(received), QStringList({ QStringLiteral("ACLT"), QStringLiteral("AOEX 2011"),
                                               QStringLiteral("AOEX 2116"), QStringLiteral("ACQC") }));
    EXPECT_EQ(received.at(3).mid(27, 4), QStringLiteral("4053"));
    EXPECT_EQ(received.at(3).mid(13), completion.mid(13)) << "the same completion, response seconds aside";
    EXPECT_EQ(events.count(QStringLiteral("CQCready 1 Y")), 1);
    EXPECT_TRUE(agent->unansweredCompletion().isEmpty());
}

TEST_F(TeskPumpTest, AFullQueueRefusesTheNewMessageAndKeepsTheOldest)
{
    // The codes run from 2000 to 2040, and all 41 land in the send queue, 2037 included. The 42nd
    // message is refused and logged; no older entry makes room for it.
    for (int i = 0; i < 41; ++i)
        agent->sendOEX(QString::number(2000 + i));
    EXPECT_EQ(agent->sendQueue().count(), 41);
    agent->sendOEX(QStringLiteral("2999"));
    EXPECT_EQ(agent->sendQueue().count(), 41);
    EXPECT_EQ(agent->sendQueue().entries().first().text.mid(23, 4), QStringLiteral("2000"));
    EXPECT_EQ(agent->sendQueue().entries().last().text.mid(23, 4), QStringLiteral("2040"));
    EXPECT_TRUE(logText().contains(QStringLiteral("SendQueue is full")));
}

TEST_F(TeskPumpTest, InitWithIncompleteSettingsCreatesNoClient)
{
    struct Case
    {
        const char *section;
        const char *key;
        const char *value;
    };
    const Case cases[] = {
        { "TESKPARAMS", "PortNo", "abc" },
        { "TESKPARAMS", "HostName", "" },
        { "JOXPARAMSKELV", "LinkTestServlet", "" },
    };
    for (const Case &c : cases) {
        const QString section = QString::fromLatin1(c.section);
        const QString key = QString::fromLatin1(c.key);
        // Each case spoils one setting and puts it back, so a later case fails for its own setting
        // alone.
        const QString original = gSettings.readIni(section, key);
        site.setIni(section, key, QString::fromLatin1(c.value));
        {
            frmAgent fresh;
            fresh.init();
            EXPECT_EQ(fresh.mTesk(), nullptr) << c.key;
            EXPECT_FALSE(fresh.timer1().isActive()) << c.key;
        }
        site.setIni(section, key, original);
    }
}

TEST_F(TeskPumpTest, StatusAndUploadLimits)
{
    EXPECT_EQ(GetNVR(QStringLiteral("JOX_WAIT4SEND")), QStringLiteral("5"));
    EXPECT_EQ(agent->settings().Limits.JOX_UPFAIL_CLMT, 59);
    agent->TeskFailed = true;
    EXPECT_FALSE(agent->IsAgentOK());
    EXPECT_FALSE(agent->TeskisOK());
    // IsAgentOK() lets a failed link count just while the host is flagged online. TeskFailed is
    // still true here, yet the result turns true.
    KioskStatus::instance().flags.HostOnline = false;
    EXPECT_TRUE(agent->IsAgentOK());
    agent->Reconnect();
    EXPECT_TRUE(agent->TeskisOK());
    EXPECT_EQ(agent->mTesk()->MivResponse(), QStringLiteral("HTSS"));
    agent->DeviceClose();
    EXPECT_EQ(agent->mTesk(), nullptr);
    EXPECT_FALSE(agent->timer1().isActive());
}

} // namespace
