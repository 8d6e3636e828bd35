/*
 * Runs frmAgent against a simulated card host over TLS and checks both ends of the exchange: the
 * signal the agent raises and the bytes the simulator received. The fixture starts the simulator,
 * writes its address into the site's settings and then creates the agent, whose signals become
 * text lines in events. A test sets a reply scenario or keeps the built-in replies, sends a
 * request, waits until events holds enough lines and compares the last one. The wait has to come
 * before the result is read, because the answer arrives some time after the send call.
 */
#include "HostSite.h"
#include "TeskHostReplies.h"

#include "kiosk/host/TeskMessageBuilders.h"
#include "kiosk/host/frmAgent.h"
#include "platform/WaitUntil.h"
#include "sim/hosts/TeskSim.h"
#include "tests/support/LogRecorder.h"
#include "tools/certs/TestCertificates.h"

#include <QTemporaryDir>

namespace {

// The agent with the real Corvane link against the simulated card host over
// TLS, with the machine certificate, on the site's settings.
class TeskSimulatorTest : public HostSite
{
protected:
    // Each step feeds a later one: the simulator starts from the certificates just created, its
    // port is known only once it listens, and the settings must be written before init(). A failed
    // ASSERT ends SetUp at once, so agent can still be null when TearDown runs.
    void SetUp() override
    {
        HostSite::SetUp();
        ASSERT_TRUE(certs.isValid());
        QString error;
        ASSERT_TRUE(TestCertificates::create(certs.path(), &error)) << error.toStdString();
        qputenv("ZARN_CERT_DIR", QFile::encodeName(certs.path()));
        // Port 0 asks for a free port; the one obtained is read back with port() for the PortNo
        // setting.
        ASSERT_TRUE(tesk.start(certs.path(), 0, &error)) << error.toStdString();
        site.setIni(QStringLiteral("TESKPARAMS"), QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        site.setIni(QStringLiteral("TESKPARAMS"), QStringLiteral("PortNo"), QString::number(tesk.port()));
        site.setIni(QStringLiteral("TESKPARAMS"), QStringLiteral("ObjectUrl"), QStringLiteral("/tesk"));

        // Set before init(), so the agent has the short waits from its start.
        frmAgent::TeskTimings fast;
        fast.idleMs = 10;
        fast.afterReplyMs = 10;
        fast.parkedMs = 50;
        fast.clientTickMs = 10;
        agent = std::make_unique<frmAgent>();
        agent->setTeskTimings(fast);
        // arg() writes a bool as a number, so true is recorded as "OEX2037 1" and false as
        // "OEX2037 0".
        QObject::connect(agent.get(), &frmAgent::OEX2037, [this](bool sta) { events << QStringLiteral("OEX2037 %1").arg(sta); });
        QObject::connect(agent.get(), &frmAgent::RADready, [this](bool sta) { events << QStringLiteral("RADready %1").arg(sta); });
        QObject::connect(agent.get(), &frmAgent::CQDready, [this](bool sta, const QString &code) {
            // The code is joined on after arg(), so it stands in the line unaltered: false with
            // code 9999 gives "CQDready 0 9999".
            events << QStringLiteral("CQDready %1 ").arg(sta) + code;
        });
        QObject::connect(agent.get(), &frmAgent::CQCready, [this](bool sta, const QString &code) {
            events << QStringLiteral("CQCready %1 ").arg(sta) + code;
        });
        agent->init();
        ASSERT_TRUE(agent->mTesk());
    }
    void TearDown() override
    {
        // The agent goes first, while the simulator it talks to is still running and events, which
        // its signals write to, still exists.
        agent.reset();
        tesk.stop();
        qunsetenv("ZARN_CERT_DIR");
        HostSite::TearDown();
    }

    // The count is the total since the test began or last cleared events, not the number of new
    // lines. A test with several requests therefore waits for 1, 2, 3 and so on.
    bool waitForEvents(qsizetype count) { return waitUntil([this, count] { return events.size() >= count; }, 20000); }

    QTemporaryDir certs;
    TeskSim tesk;
    std::unique_ptr<frmAgent> agent;
    QStringList events;
};

TEST_F(TeskSimulatorTest, StartupParametersDepositAndCompletion)
{
    agent->sendOEX(QStringLiteral("2037"));
    ASSERT_TRUE(waitForEvents(1)) << "no answer to the start-up exception";
    EXPECT_EQ(events.last(), QStringLiteral("OEX2037 1"));

    agent->sendRAD();
    ASSERT_TRUE(waitForEvents(2)) << "no answer to the parameter request";
    EXPECT_EQ(events.last(), QStringLiteral("RADready 1"));
    EXPECT_EQ(clockSetter.settings.size(), 1) << "the host's clock was taken over";
    EXPECT_TRUE(KioskStatus::instance().flags.gtmcurrcutoff.isValid());

    cardDeposit();
    // Built before anything is sent, because it serves twice: the reply must name the account
    // found in it, and the bytes the host received are compared with it at the end.
    const QString request = BuildCQDCText(QStringLiteral("ACQD"), QStringLiteral("0000"), deposit, TeskTerminal::current(), DepositHistory::current());
    const QString accepted = QStringLiteral("{TERM}{DATETIME}{PROC}0000") + TeskHostReplies::matchingAccount(request)
        + QStringLiteral("Y{AMOUNT}{CUTOFF}N") + TeskHostReplies::Narrative + QString(9, QLatin1Char(' '));
    TeskScenario scenario;
    scenario.setReplies(QStringLiteral("ACQD"), { HostReplyStep::withText(accepted.toLatin1()) });
    // The completion gets the same reply text as the deposit, yet the signals differ: CQDready
    // carries the narrative, CQCready the Y.
    scenario.setReplies(QStringLiteral("ACQC"), { HostReplyStep::withText(accepted.toLatin1()) });
    tesk.setScenario(scenario);

    agent->sendCQDC(deposit, QStringLiteral("ACQD"));
    ASSERT_TRUE(waitForEvents(3)) << "no answer to the deposit request";
    EXPECT_EQ(events.last(), QStringLiteral("CQDready 1 ") + TeskHostReplies::Narrative);

    agent->sendCQDC(deposit, QStringLiteral("ACQC"), QStringLiteral("4000"));
    ASSERT_TRUE(waitForEvents(4)) << "no answer to the completion";
    EXPECT_EQ(events.last(), QStringLiteral("CQCready 1 Y"));
    EXPECT_FALSE(agent->TeskFailed);

    const QByteArrayList received = tesk.messages();
    // Exactly four messages for four send calls: init() sends nothing by itself and no request is
    // repeated.
    ASSERT_EQ(received.size(), 4);
    EXPECT_TRUE(received.at(0).startsWith("AOEX0001100"));
    EXPECT_EQ(received.at(0).mid(23, 4), "2037");
    EXPECT_TRUE(received.at(1).startsWith("ARAD0001100"));
    // The texts arrive exactly as built, blanks included; only the response seconds are the client's.
    EXPECT_EQ(received.at(2).mid(13), request.mid(13).toLatin1());
    EXPECT_EQ(received.at(3).left(4), "ACQC");
    // The third argument of sendCQDC travels in the completion at offset 121, counted from 0.
    EXPECT_EQ(received.at(3).mid(121, 4), "4000");
}

// The link keeps the first 3000 characters of a reply and lets the rest go;
// an accepted reply with junk after it is then longer than its format.
TEST_F(TeskSimulatorTest, AnAnswerFollowedByJunkIsRefused)
{
    cardDeposit();
    const QString request = BuildCQDCText(QStringLiteral("ACQD"), QStringLiteral("0000"), deposit,
        TeskTerminal::current(), DepositHistory::current());
    const QByteArray accepted = (QStringLiteral("{TERM}{DATETIME}{PROC}0000")
        + TeskHostReplies::matchingAccount(request) + QStringLiteral("Y{AMOUNT}{CUTOFF}N")
        + TeskHostReplies::Narrative + QString(9, QLatin1Char(' ')))
                                    .toLatin1();
    TeskScenario scenario;
    // The steps are used in order. The first request gets the plain reply, which shows that the
    // text itself is acceptable; the second gets the same text with 3145728 more characters, so
    // only the tail can be the cause of the refusal.
    scenario.setReplies(QStringLiteral("ACQD"),
        { HostReplyStep::withText(accepted),
            HostReplyStep::withText(accepted + QByteArray(3 * 1024 * 1024, 'x')) });
    tesk.setScenario(scenario);
    // Created before the requests, so that it is listening when the refusal is logged.
    LogRecorder log;

    agent->sendCQDC(deposit, QStringLiteral("ACQD"));
    ASSERT_TRUE(waitForEvents(1)) << "no answer to the deposit request";
    EXPECT_EQ(events.last(), QStringLiteral("CQDready 1 ") + TeskHostReplies::Narrative);

    agent->sendCQDC(deposit, QStringLiteral("ACQD"));
    ASSERT_TRUE(waitForEvents(2)) << "no answer to the deposit request";
    EXPECT_EQ(events.last(), QStringLiteral("CQDready 0 9990"));
    EXPECT_TRUE(
        log.contains(QStringLiteral("malformed: 3000 characters where its format allows 96")))
        << log.lines.join(u'\n').toStdString();
    // A refused reply gives code 9990 and leaves TeskFailed false; an empty one, tested further
    // down, gives 9999 and sets it.
    EXPECT_FALSE(agent->TeskFailed) << "the host answered";
}

TEST_F(TeskSimulatorTest, AReferenceThatReadsLikeAnEscapeReachesTheHostAsItIs)
{
    cardDeposit();
    // Percent-decoding anywhere on the way would turn this into "INVA+". It is set before the
    // request text is built, so the expected and the sent text both carry it.
    tr.strrefno = QStringLiteral("INV%41%2B");
    const QString request = BuildCQDCText(QStringLiteral("ACQD"), QStringLiteral("0000"), deposit, TeskTerminal::current(), DepositHistory::current());
    agent->sendCQDC(deposit, QStringLiteral("ACQD"));
    ASSERT_TRUE(waitForEvents(1)) << "no answer to the deposit request";
    const QByteArrayList received = tesk.messages();
    ASSERT_EQ(received.size(), 1);
    EXPECT_TRUE(received.at(0).contains("INV%41%2B")) << received.at(0).toStdString();
    EXPECT_EQ(received.at(0).mid(13), request.mid(13).toLatin1());
}

TEST_F(TeskSimulatorTest, BuiltInDepositRepliesMatchTheRequest)
{
    // Card deposits to an account of each type: the built-in replies name the
    // account and amount the way the kiosk checks them.
    for (const int accountType : { 1, 2, 3 }) {
        // Without this the wait in the second round would be met at once by the first round's
        // line, and an old answer would be checked.
        events.clear();
        cardDeposit();
        tr.lngacctype = accountType;
        const QString numbers[] = { QStringLiteral("1234567890"), QStringLiteral("123456782012"),
                                    QStringLiteral("4000001234567899") };
        // Types count from 1 and the array from 0: type 1 takes the 10-digit number, type 2 the
        // 12-digit one, type 3 the 16-digit one.
        tr.straccno = numbers[accountType - 1];
        tr.strpancard = tr.straccno;
        agent->sendCQDC(deposit, QStringLiteral("ACQD"));
        ASSERT_TRUE(waitForEvents(1)) << accountType;
        // The trailing blanks belong to the expected text, as the narrative is passed on
        // untrimmed.
        EXPECT_EQ(events.last(), QStringLiteral("CQDready 1 DEPOSIT ACCEPTED          ")) << accountType;
    }
}

TEST_F(TeskSimulatorTest, TheCardHostHearsThePrinterStateInEachRequest)
{
    // Digit 1 of the device status: 0 ready, 1 paper end, 2 near paper end,
    // 3 not responding; the pockets' digits follow it.
    for (const int printerState : { 1, 2, 3, 0 }) {
        SCOPED_TRACE(printerState);
        events.clear();
        // The state is captured by value, so the function stays valid after this round's loop
        // variable is gone.
        KioskStatus::instance().readPrinterStateFrom([printerState] { return printerState; });
        cardDeposit();
        agent->sendCQDC(deposit, QStringLiteral("ACQD"));
        ASSERT_TRUE(waitForEvents(1));
        const QByteArray received = tesk.messages().last();
        EXPECT_EQ(received.left(4), "ACQD");
        // Seven characters from offset 13: the printer's digit, then six that stay the same in
        // each round. State 2 gives "2000002".
        EXPECT_EQ(received.mid(13, 7), QByteArray::number(printerState) + "000002") << received.toStdString();
    }
}

TEST_F(TeskSimulatorTest, AnEmptyReplyCountsAsNone)
{
    TeskScenario scenario;
    scenario.setReplies(QStringLiteral("ACQD"), { HostReplyStep::withText("") });
    tesk.setScenario(scenario);
    cardDeposit();
    agent->sendCQDC(deposit, QStringLiteral("ACQD"));
    ASSERT_TRUE(waitForEvents(1));
    // The host did reply, but with no text, and the agent reports that as a failed link: code 9999
    // with TeskFailed set.
    EXPECT_EQ(events.last(), QStringLiteral("CQDready 0 9999"));
    EXPECT_TRUE(agent->TeskFailed);
}

} // namespace
