/*
 * Has the simulator answer commands with negative or jam replies and checks the exact signals, the
 * final card state and the failure count that result. Each table row arms its fault and starts the
 * exchange that meets it, and one shared test body waits for the outcome and compares it. Order
 * matters within a row: faults on start-up commands go in before init, those on later commands
 * after the reader is up. A fault count of -1 lasts for the whole test, so repeated tries fail
 * too.
 */
#include "tests/kiosk/devices/cardreader/CardReaderFixture.h"

#include <functional>

using Command = CardReaderSim::Command;
using Fault = CardReaderSim::Fault;

namespace {
// A negative or jam reply met on the way: what the reader reports and where
// its card state machine ends.
struct ReplyCase
{
    const char *name;
    // Only brings about the situation. A failed ASSERT in here leaves the lambda alone, so the
    // test body has to check for it afterwards.
    std::function<void(CardReaderFixture &)> run;
    QStringList expectedEvents;
    int finalState;
    // Counts failures and not signals: a jam on eject emits both CardJamOut and CardJam but adds
    // 1.
    int failures;
};

void PrintTo(const ReplyCase &c, std::ostream *os)
{
    *os << c.name;
}
} // namespace

class CardReaderReplyTest : public CardReaderFixture, public ::testing::WithParamInterface<ReplyCase>
{
public:
    // The table's lambdas are not members and cannot reach the fixture's protected parts, so these
    // public wrappers pass them on.
    void bringUpForTable() { bringUp(); }
    void insertAndReadForTable() { insertAndRead(); }
    bool waitForStateForTable(int state) { return waitForState(state); }
    CardReaderSim &simulator() { return sim; }
    frmCardReader &device() { return *reader; }
    const CardReaderSim::Tracks &testCard() const { return card; }
};

namespace {
// The rows know only the base fixture, as ReplyCase is declared before this class. The cast holds
// because the table is run only from CardReaderReplyTest, which passes itself.
CardReaderReplyTest &T(CardReaderFixture &f)
{
    return static_cast<CardReaderReplyTest &>(f);
}

// These must stay above the table: objects in one source file are initialised in the order they
// are defined, and the rows copy them.
const QString Jam = QStringLiteral("CardJam");
const QString JamIn = QStringLiteral("CardJamIn");
const QString JamOut = QStringLiteral("CardJamOut");
const QString Read = QStringLiteral("CardInPosition");

const ReplyCase replyCases[] = {
    { "NegativeInitialise",
      [](CardReaderFixture &f) {
          T(f).simulator().addFault(Fault::Negative, Command::Initialize, 1);
          ASSERT_TRUE(T(f).device().init());
      },
      { QStringLiteral("CardFailure:Card Reader Initialize Failure.") }, frmCardReader::Initialising, 1 },
    { "NegativeInitialiseInRecovery",
      [](CardReaderFixture &f) {
          // Two negatives, one for init and one for the recovery that CheckMCRW starts. The first
          // leaves the reader Initialising, the second makes it Jammed.
          T(f).simulator().addFault(Fault::Negative, Command::Initialize, 2);
          ASSERT_TRUE(T(f).device().init());
          ASSERT_TRUE(waitUntil([&] { return T(f).simulator().count(Command::Initialize) == 1; }, 5000));
          // The count shows only that the command arrived. The pause lets the negative reply get
          // back and be handled before the recovery begins.
          waitFor(100);
          ASSERT_TRUE(T(f).device().CheckMCRW());
      },
      { QStringLiteral("CardFailure:Card Reader Initialize Failure."),
        QStringLiteral("CardFailure:Card Reader Recovery Failure.") },
      frmCardReader::Jammed, 2 },
    { "JamOnEjectAfterRead",
      [](CardReaderFixture &f) {
          T(f).bringUpForTable();
          T(f).simulator().addFault(Fault::Jam, Command::Eject, -1);
          ASSERT_TRUE(T(f).simulator().insertCard(T(f).testCard()));
      },
      { Read, JamOut, Jam }, frmCardReader::Jammed, 1 },
    { "JamOnEjectOfACardLeftAtTheGate",
      [](CardReaderFixture &f) {
          T(f).bringUpForTable();
          T(f).simulator().addFault(Fault::Jam, Command::Eject, -1);
          // This card was never read, so the failed eject is reported as CardJamIn, where the row
          // above gives CardJamOut.
          T(f).simulator().placeCardAtGate(T(f).testCard());
      },
      { JamIn, Jam }, frmCardReader::Jammed, 1 },
    { "JamOnCaptureOfACardNotTaken",
      [](CardReaderFixture &f) {
          T(f).bringUpForTable();
          T(f).insertAndReadForTable();
          T(f).simulator().addFault(Fault::Jam, Command::Capture, -1);
          T(f).device().CaptureCard();
      },
      { Read, Jam }, frmCardReader::Jammed, 1 },
    { "CardNotTakenThatCannotBeRetrieved",
      [](CardReaderFixture &f) {
          T(f).bringUpForTable();
          T(f).insertAndReadForTable();
          // Capturing an ejected card first pulls it back in. When that fails, CardJamIn comes
          // before CardJam, while a jam on the capture itself gives CardJam alone.
          T(f).simulator().addFault(Fault::Negative, Command::Retrieve, -1);
          T(f).device().CaptureCard();
      },
      { Read, JamIn, Jam }, frmCardReader::Jammed, 1 },
    { "JamOnCaptureAtPowerOn",
      [](CardReaderFixture &f) {
          // The card has to be in place before init, so that the reader finds it while starting
          // up.
          T(f).simulator().powerOnWithCard(CardReaderSim::Inside, T(f).testCard());
          T(f).simulator().addFault(Fault::Jam, Command::Capture, -1);
          ASSERT_TRUE(T(f).device().init());
      },
      { Jam }, frmCardReader::Jammed, 1 },
    { "RetrieveFailingThreeTimesAtPowerOn",
      [](CardReaderFixture &f) {
          T(f).simulator().powerOnWithCard(CardReaderSim::AtGate, T(f).testCard());
          T(f).simulator().addFault(Fault::Negative, Command::Retrieve, -1);
          ASSERT_TRUE(T(f).device().init());
      },
      { Jam }, frmCardReader::Jammed, 1 },
    { "NegativeReadStillReportsTheCardAndEjectsIt",
      [](CardReaderFixture &f) {
          T(f).bringUpForTable();
          // A failed read is no reader failure: the card is still reported and ejected, and the
          // count stays 0.
          T(f).simulator().addFault(Fault::Negative, Command::ReadTracks, 1);
          ASSERT_TRUE(T(f).simulator().insertCard(T(f).testCard()));
          ASSERT_TRUE(waitUntil([&] { return T(f).simulator().cardPosition() == CardReaderSim::AtGate; }, 5000));
      },
      { Read }, frmCardReader::Ejected, 0 },
};
} // namespace

TEST_P(CardReaderReplyTest, EndsAsTheReaderSays)
{
    const ReplyCase &c = GetParam();
    c.run(*this);
    // Without this check a row that failed half-way would go on to wait for events that cannot
    // come.
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitUntil([&] { return events.size() >= c.expectedEvents.size(); }, Limit))
        << events.join(QLatin1Char(',')).toStdString();
    ASSERT_TRUE(waitForState(c.finalState)) << reader->cardState();
    // The wait above ends as soon as enough events are there. This pause gives a surplus one time
    // to show up before the exact comparison.
    waitFor(100);
    EXPECT_EQ(events, c.expectedEvents);
    EXPECT_EQ(reader->cardState(), c.finalState);
    EXPECT_EQ(reader->cntFailure(), c.failures);
}

INSTANTIATE_TEST_SUITE_P(Table, CardReaderReplyTest, ::testing::ValuesIn(replyCases),
                         [](const ::testing::TestParamInfo<ReplyCase> &info) { return std::string(info.param.name); });

TEST_F(CardReaderFixture, NegativeReadGivesDecodeErrorTracks)
{
    bringUp();
    sim.addFault(Fault::Negative, Command::ReadTracks, 1);
    insertAndRead();
    EXPECT_EQ(readFault, 1);
    // All three tracks carry the error text, so a receiver still gets a full set.
    EXPECT_EQ(tracks, QStringList(3, QStringLiteral("decode error")));
}
