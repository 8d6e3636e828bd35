#include "tests/kiosk/devices/cardreader/CardReaderFixture.h"

#include "kiosk/devices/cardreader/CardReaderFrames.h"

using Command = CardReaderSim::Command;
using Fault = CardReaderSim::Fault;

namespace {
const QString TooManyTries = QStringLiteral("CardFailure:Card Reader: too many tries");

struct LinkFaultCase
{
    const char *name;
    Fault fault;
    int times; // -1: for good
    bool linkSurvives;
    int initFramesSent;
    int naksFromKiosk;
};

void PrintTo(const LinkFaultCase &c, std::ostream *os)
{
    *os << c.name;
}

class CardReaderLinkFaultTest : public CardReaderFixture, public ::testing::WithParamInterface<LinkFaultCase>
{
};
} // namespace

// Every fault on the initialise exchange: a fault that passes leaves a reader
// that is up; one that persists ends the link after three tries, reported once.
TEST_P(CardReaderLinkFaultTest, InitialiseExchange)
{
    const LinkFaultCase c = GetParam();
    sim.addFault(c.fault, Command::Initialize, c.times);
    ASSERT_TRUE(reader->init());
    if (c.linkSurvives) {
        ASSERT_TRUE(waitForState(frmCardReader::Waiting));
        EXPECT_TRUE(reader->WithReader());
        EXPECT_TRUE(events.isEmpty()) << events.join(QLatin1Char(',')).toStdString();
    } else {
        ASSERT_TRUE(waitForEvent(TooManyTries));
        EXPECT_EQ(reader->hostState(), CardReaderLink::Dead);
        EXPECT_FALSE(reader->WithReader());
        EXPECT_EQ(reader->cntFailure(), 1);
        EXPECT_EQ(reader->cardState(), frmCardReader::Initialising);
        // Nothing more goes out once the link is given up.
        waitFor(300);
        EXPECT_EQ(events, QStringList({ TooManyTries }));
    }
    EXPECT_EQ(sim.count(Command::Initialize), c.initFramesSent);
    EXPECT_EQ(sim.naksReceived(), c.naksFromKiosk);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CardReaderLinkFaultTest,
    ::testing::Values(LinkFaultCase { "NoAckOnceIsSentAgain", Fault::NoAck, 1, true, 2, 0 },
                      LinkFaultCase { "NoAckEver", Fault::NoAck, -1, false, 3, 0 },
                      LinkFaultCase { "NakTwiceThenAccepted", Fault::Nak, 2, true, 3, 0 },
                      LinkFaultCase { "NakEver", Fault::Nak, -1, false, 3, 0 },
                      LinkFaultCase { "AckWithoutReplyOnce", Fault::AckNoReply, 1, true, 2, 0 },
                      LinkFaultCase { "AckWithoutReplyEver", Fault::AckNoReply, -1, false, 3, 0 },
                      LinkFaultCase { "StalledReplyOnceIsAskedForAgain", Fault::StallReply, 1, true, 1, 1 },
                      LinkFaultCase { "StalledReplyEver", Fault::StallReply, -1, false, 1, 3 },
                      LinkFaultCase { "BadCrcOnceIsAskedForAgain", Fault::BadCrc, 1, true, 1, 1 },
                      LinkFaultCase { "BadCrcEver", Fault::BadCrc, -1, false, 1, 3 }),
    [](const ::testing::TestParamInfo<LinkFaultCase> &info) { return std::string(info.param.name); });

TEST_F(CardReaderFixture, ACorruptedReadReplyIsNeverHandedOn)
{
    bringUp();
    sim.addFault(Fault::BadCrc, Command::ReadTracks, 1);
    insertAndRead();
    // The one reply that arrived whole is the one handed on.
    EXPECT_EQ(events.count(QStringLiteral("CardInPosition")), 1);
    EXPECT_EQ(tracks.value(1), QString::fromLatin1(card.track2));
    EXPECT_EQ(sim.naksReceived(), 1);
}

TEST_F(CardReaderFixture, ACommandIssuedDuringAnExchangeGoesOutAfterIt)
{
    bringUp();
    sim.addFault(Fault::AckNoReply, Command::GreenLed, 1);
    reader->OnGreenLED();
    reader->OnRedLED();
    EXPECT_EQ(reader->hostState(), CardReaderLink::WaitAck);
    ASSERT_TRUE(waitUntil([&] { return sim.count(Command::RedLed) == 1; }, Limit));
    const QList<Command> commands = sim.receivedCommands();
    // The green frame was sent again after the missing reply, then the red one.
    EXPECT_EQ(commands.count(Command::GreenLed), 2);
    EXPECT_LT(commands.lastIndexOf(Command::GreenLed), commands.indexOf(Command::RedLed));
}

TEST_F(CardReaderFixture, CommandsWaitingWhenTheLinkDiesAreDropped)
{
    bringUp();
    sim.addFault(Fault::NoAck, Command::Any, -1);
    reader->OnGreenLED();
    reader->OnRedLED();
    ASSERT_TRUE(waitForEvent(TooManyTries));
    waitFor(200);
    EXPECT_EQ(sim.count(Command::RedLed), 0);
}

namespace {
// Bytes the reader never should send, each written raw into the line while the
// kiosk waits for the reply to a status request.
struct BadInputCase
{
    const char *name;
    QByteArray bytes;
    QString expectedFailure; // empty: the link goes on
};

void PrintTo(const BadInputCase &c, std::ostream *os)
{
    *os << c.name;
}

class CardReaderBadInputTest : public CardReaderFixture, public ::testing::WithParamInterface<BadInputCase>
{
};
} // namespace

TEST_P(CardReaderBadInputTest, EndsInTheFailurePathWithoutHanging)
{
    const BadInputCase c = GetParam();
    bringUp();
    // The reader swallows the status requests; the test speaks for it.
    sim.addFault(Fault::NoAck, Command::Status, -1);
    ASSERT_TRUE(waitUntil([&] { return reader->hostState() == CardReaderLink::WaitAck; }, Limit));
    ASSERT_TRUE(sim.terminal().write(QByteArray(1, CardReaderFrames::Ack) + c.bytes));
    if (c.expectedFailure.isEmpty()) {
        waitFor(200);
        EXPECT_TRUE(events.filter(QStringLiteral("RX Error")).isEmpty());
    } else {
        ASSERT_TRUE(waitForEvent(c.expectedFailure)) << events.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(reader->hostState(), CardReaderLink::Dead);
    }
    EXPECT_GE(reader->cntFailure(), c.expectedFailure.isEmpty() ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, CardReaderBadInputTest,
    ::testing::Values(
        BadInputCase { "Noise", QByteArray::fromHex("00FFF1A5063030"), QString() },
        BadInputCase { "OverLongLength", QByteArray::fromHex("F2FFFF4141414141"), TooManyTries },
        BadInputCase { "PositiveReplyTooShort", CardReaderSim::frame("P10"),
                       QStringLiteral("CardFailure:Card Reader: RX Error !!") },
        BadInputCase { "PositiveReplyWithoutPosition", CardReaderSim::frame("P100X"),
                       QStringLiteral("CardFailure:Card Reader: RX Error !!") },
        BadInputCase { "TruncatedFrame", QByteArray::fromHex("F2000550313030"), TooManyTries }),
    [](const ::testing::TestParamInfo<BadInputCase> &info) { return std::string(info.param.name); });

TEST_F(CardReaderFixture, AReadReplyWithFewerThanThreeTracksIsAReceiveError)
{
    bringUp();
    sim.addFault(Fault::NoAck, Command::ReadTracks, 1);
    ASSERT_TRUE(sim.insertCard(card));
    ASSERT_TRUE(waitUntil([&] { return sim.count(Command::ReadTracks) == 1; }, Limit));
    ASSERT_TRUE(sim.terminal().write(QByteArray(1, CardReaderFrames::Ack) + CardReaderSim::frame("P6502only~one")));
    ASSERT_TRUE(waitForEvent(QStringLiteral("CardFailure:Card Reader: RX Error !!")));
    EXPECT_FALSE(events.contains(QStringLiteral("CardInPosition")));
    EXPECT_EQ(reader->hostState(), CardReaderLink::Dead);
}

TEST_F(CardReaderFixture, ALineThatHangsUpIsReportedOnceAndOpenedAgainLater)
{
    // The reader's port as a fixed name, which a new line can take over.
    const QString port = site.path() + QStringLiteral("cardreader-port");
    ASSERT_TRUE(sim.terminal().createLink(port));
    ComPorts::setDevice(4, port);
    bringUp();
    sim.terminal().close();
    const QString commError = QStringLiteral("CardFailure:Card Reader: Comm error !");
    ASSERT_TRUE(waitForEvent(commError));
    EXPECT_FALSE(reader->portOpen());
    EXPECT_EQ(reader->hostState(), CardReaderLink::Dead);
    EXPECT_FALSE(reader->WithReader());
    // A hung-up line left open reports itself on every turn of the event loop.
    waitFor(300);
    EXPECT_EQ(events.size(), 1);
    EXPECT_EQ(events.value(0), commError);
    EXPECT_EQ(logLines.filter(QStringLiteral("port error")).size(), 1) << logLines.join(u'\n').toStdString();

    // The line back: the keep-alive's check opens it and brings the reader up.
    ASSERT_TRUE(sim.open()) << sim.errorString().toStdString();
    ASSERT_TRUE(sim.terminal().createLink(port));
    EXPECT_TRUE(reader->CheckMCRW());
    ASSERT_TRUE(waitForState(frmCardReader::Waiting));
    EXPECT_TRUE(reader->WithReader());
    ASSERT_TRUE(waitUntil([&] { return sim.entryEnabled(); }, Limit));
    insertAndRead();
    EXPECT_EQ(tracks.value(1), QString::fromLatin1(card.track2));

    // And so does the next init, after another hang-up.
    sim.terminal().close();
    ASSERT_TRUE(waitUntil([&] { return !reader->portOpen(); }, Limit));
    ASSERT_TRUE(sim.open());
    ASSERT_TRUE(sim.terminal().createLink(port));
    bringUp();
}
