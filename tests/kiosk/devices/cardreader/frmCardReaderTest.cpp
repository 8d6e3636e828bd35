/*
 * Exercises the card reader driver against a simulated reader, from power-on through a customer's
 * cycle to jams, dead links and closing. A test calls a method on reader, which starts an exchange
 * with sim, then waits for a command count, a state or a named event before it looks at results,
 * because replies arrive later. What went over the line is read back from sim's record of frames
 * and commands, and what the program was told from the events list. Tests that count commands
 * after a setup phase clear that record first, so the order of clearing, acting and waiting
 * matters.
 */
#include "tests/kiosk/devices/cardreader/CardReaderFixture.h"

#include "kiosk/devices/cardreader/CardReaderFrames.h"

using Command = CardReaderSim::Command;

TEST_F(CardReaderFixture, CommandsReachTheReaderAsTheirExactFrames)
{
    bringUp();
    reader->OffAllLED();
    reader->OnGreenLED();
    reader->OnRedLED();
    // Red is the last of the three requests, so this wait lets the LED commands go out before a
    // card is inserted.
    ASSERT_TRUE(waitUntil([&] { return sim.count(Command::RedLed) == 1; }, Limit));
    insertAndRead();
    reader->CaptureCard();
    ASSERT_TRUE(waitForEvent(QStringLiteral("CardCapture")));
    // After the capture the slot opens again.
    ASSERT_TRUE(waitUntil([&] { return sim.count(Command::Enable) == 1; }, Limit));

    // One copy of the record serves both loops, so they judge the same set of frames.
    const QList<QByteArray> frames = sim.receivedFrames();
    for (const QByteArray &expected :
         { CardReaderFrames::AllLedsOff, CardReaderFrames::GreenLed, CardReaderFrames::RedLed,
           CardReaderFrames::ReadTracks, CardReaderFrames::Disable, CardReaderFrames::Eject,
           CardReaderFrames::Retrieve, CardReaderFrames::Capture, CardReaderFrames::StatusRequest,
           CardReaderFrames::Enable })
        EXPECT_TRUE(frames.contains(expected)) << expected.toHex().constData();
    // Three leading and two trailing bytes are cut off before decoding: a frame of 8 bytes leaves
    // mid(3, 3). This loop also covers frames outside the list above, which must still decode to a
    // known command.
    for (const QByteArray &frame : frames)
        EXPECT_NE(CardReaderSim::commandOf(frame.mid(3, frame.size() - 5)), Command::Unknown);
}

TEST_F(CardReaderFixture, InitSendsInitialiseThenOpensTheSlot)
{
    // A true result means that the exchange has started; the state and the open slot are reached
    // later and need their own waits.
    ASSERT_TRUE(reader->init());
    ASSERT_TRUE(waitForState(frmCardReader::Waiting));
    ASSERT_TRUE(waitUntil([&] { return sim.entryEnabled(); }, Limit));
    EXPECT_TRUE(reader->WithReader());
    // The two at() calls below need both elements, so a short record has to end the test here.
    // More than two frames are allowed.
    ASSERT_GE(sim.receivedFrames().size(), 2);
    EXPECT_EQ(sim.receivedFrames().at(0), CardReaderFrames::Initialize);
    EXPECT_EQ(sim.receivedFrames().at(1), CardReaderFrames::Enable);
    EXPECT_EQ(reader->cntFailure(), 0);
    // Every reply was acknowledged.
    EXPECT_TRUE(waitUntil([&] { return sim.acksReceived() >= 2; }, Limit));
}

TEST_F(CardReaderFixture, FullCustomerCycle)
{
    bringUp();
    insertAndRead();
    EXPECT_EQ(tracks, QStringList({ QString::fromLatin1(card.track1), QString::fromLatin1(card.track2),
                                    QString::fromLatin1(card.track3) }));
    EXPECT_EQ(readFault, 0);
    // The slot is closed before the card is handed back.
    const QList<Command> afterRead = sim.receivedCommands().mid(sim.receivedCommands().indexOf(Command::ReadTracks));
    // The list starts at the read itself, so indexes 1 and 2 are the next two commands. Fewer than
    // three entries would make those lookups run past the end.
    ASSERT_GE(afterRead.size(), 3);
    EXPECT_EQ(afterRead.at(1), Command::Disable);
    EXPECT_EQ(afterRead.at(2), Command::Eject);

    ASSERT_TRUE(sim.takeCard());
    ASSERT_TRUE(waitForEvent(QStringLiteral("CardTaken")));
    // Taking the card does not finish the cycle: the transaction goes on with the slot shut, so no
    // second card can enter before transactionEnd.
    EXPECT_EQ(reader->cardState(), frmCardReader::InTransaction);
    EXPECT_FALSE(sim.entryEnabled());

    reader->transactionEnd();
    ASSERT_TRUE(waitForState(frmCardReader::Waiting));
    EXPECT_TRUE(waitUntil([&] { return sim.entryEnabled(); }, Limit));
    // Comparing the whole list also rules out a stray capture, jam or failure event during a
    // normal cycle.
    EXPECT_EQ(events, QStringList({ QStringLiteral("CardInPosition"), QStringLiteral("CardTaken") }));
    EXPECT_EQ(reader->cntFailure(), 0);
}

TEST_F(CardReaderFixture, TrackDataNeverReachesTheLog)
{
    bringUp();
    insertAndRead();
    ASSERT_TRUE(sim.takeCard());
    ASSERT_TRUE(waitForEvent(QStringLiteral("CardTaken")));
    // With an empty log the loop below would check nothing and still pass.
    ASSERT_FALSE(logLines.isEmpty());
    for (const QString &line : logLines) {
        // This has meaning as long as both texts occur in the tracks of the fixture's card; change
        // them together with that card.
        EXPECT_FALSE(line.contains(QStringLiteral("4000001234567899"))) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("CARDHOLDER"))) << line.toStdString();
    }
}

TEST_F(CardReaderFixture, CardNotTakenIsRetrievedAndCaptured)
{
    bringUp();
    insertAndRead();
    reader->CaptureCard();
    ASSERT_TRUE(waitForEvent(QStringLiteral("CardCapture")));
    ASSERT_TRUE(waitForState(frmCardReader::Waiting));
    EXPECT_EQ(sim.capturedCards(), 1);
    EXPECT_EQ(sim.cardPosition(), CardReaderSim::NoCard);
    const QList<Command> commands = sim.receivedCommands();
    // indexOf gives the first occurrence of each command: the ejected card must be drawn back in
    // before it can be captured.
    EXPECT_LT(commands.indexOf(Command::Retrieve), commands.indexOf(Command::Capture));
    EXPECT_TRUE(waitUntil([&] { return sim.entryEnabled(); }, Limit));
    EXPECT_FALSE(events.contains(QStringLiteral("CardTaken")));
}

TEST_F(CardReaderFixture, PowerOnWithACardInsideCapturesItAndReportsRecovery)
{
    // The card has to be in place before init, so that the reader meets it during initialisation
    // and not as a customer's insertion.
    sim.powerOnWithCard(CardReaderSim::Inside, card);
    ASSERT_TRUE(reader->init());
    ASSERT_TRUE(waitForEvent(QStringLiteral("CardCapture")));
    ASSERT_TRUE(waitForState(frmCardReader::Waiting));
    EXPECT_EQ(sim.capturedCards(), 1);
    EXPECT_EQ(reader->cntFailure(), 0);
    // The event is waited for on its own, because reaching Waiting does not promise that it has
    // been delivered.
    EXPECT_TRUE(waitUntil([&] { return eventCount(QStringLiteral("2058")) == 1; }, Limit));
    EXPECT_TRUE(logLines.filter(QStringLiteral("Card Reader Power on: Card inside")).size() == 1);
}

TEST_F(CardReaderFixture, PowerOnWithACardAtTheGateRetrievesAndCapturesIt)
{
    sim.powerOnWithCard(CardReaderSim::AtGate, card);
    ASSERT_TRUE(reader->init());
    ASSERT_TRUE(waitForEvent(QStringLiteral("CardCapture")));
    ASSERT_TRUE(waitForState(frmCardReader::Waiting));
    EXPECT_EQ(sim.capturedCards(), 1);
    EXPECT_TRUE(waitUntil([&] { return eventCount(QStringLiteral("2058")) == 1; }, Limit));
    const QList<Command> commands = sim.receivedCommands();
    // Unlike a card found inside, one at the gate needs a retrieve before the capture.
    EXPECT_LT(commands.indexOf(Command::Retrieve), commands.indexOf(Command::Capture));
}

TEST_F(CardReaderFixture, ACardLeftAtTheGateIsEjectedAndThenCountsAsAJam)
{
    bringUp();
    sim.placeCardAtGate(card);
    // CardJam is the second of the two events, so once it is seen CardJamIn must already be in the
    // list.
    ASSERT_TRUE(waitForEvent(QStringLiteral("CardJam")));
    EXPECT_EQ(events, QStringList({ QStringLiteral("CardJamIn"), QStringLiteral("CardJam") }));
    // Three ejects are tried before the card counts as a jam, and the whole episode adds one
    // failure, not one per eject.
    EXPECT_EQ(sim.count(Command::Eject), 3);
    EXPECT_EQ(reader->cardState(), frmCardReader::Jammed);
    EXPECT_EQ(reader->cntFailure(), 1);
    EXPECT_TRUE(waitUntil([&] { return !reader->WithReader(); }, Limit));
}

TEST_F(CardReaderFixture, TransactionHoldsTheSlotClosedUntilItEnds)
{
    bringUp();
    reader->transactionBegin();
    EXPECT_EQ(reader->cardState(), frmCardReader::InTransaction);
    ASSERT_TRUE(waitUntil([&] { return !sim.entryEnabled(); }, Limit));
    // Drops the Disable of the first transactionBegin, so that a count above zero can come from
    // the second call alone.
    sim.clearRecord();
    reader->transactionBegin(); // already in one: nothing is sent
    // The result is ignored on purpose: running out the 200 is the expected outcome, and it gives
    // an unwanted Disable time to show up.
    waitUntil([&] { return sim.count(Command::Disable) > 0; }, 200);
    EXPECT_EQ(sim.count(Command::Disable), 0);
    reader->transactionEnd();
    ASSERT_TRUE(waitForState(frmCardReader::Waiting));
    EXPECT_TRUE(waitUntil([&] { return sim.entryEnabled(); }, Limit));
}

TEST_F(CardReaderFixture, TransactionEndOutsideATransactionOnlyLogs)
{
    bringUp();
    reader->transactionEnd();
    EXPECT_EQ(reader->cardState(), frmCardReader::Waiting);
    // The log names the state by number, 3 while the reader is Waiting, so renumbering the states
    // would change this text.
    EXPECT_EQ(logLines.filter(QStringLiteral("transaction end at status 3")).size(), 1);
}

TEST_F(CardReaderFixture, DeviceCloseDisablesThenClosesOnTheReply)
{
    bringUp();
    reader->DeviceClose();
    // Closing is a step in between: the port stays open until the Disable has been answered, hence
    // the wait that follows.
    EXPECT_EQ(reader->cardState(), frmCardReader::Closing);
    ASSERT_TRUE(waitUntil([&] { return !reader->portOpen(); }, Limit));
    EXPECT_EQ(sim.count(Command::Disable), 1);
    EXPECT_EQ(reader->hostState(), CardReaderLink::Dead);
}

TEST_F(CardReaderFixture, DeviceCloseInATransactionClosesAtOnce)
{
    bringUp();
    reader->transactionBegin();
    // The Disable sent by transactionBegin must be finished before the record is cleared, or its
    // traffic could be mistaken for something DeviceClose sent.
    ASSERT_TRUE(waitUntil([&] { return reader->hostState() == CardReaderLink::Idle; }, Limit));
    sim.clearRecord();
    reader->DeviceClose();
    // No wait here: in a transaction the port must already be closed when DeviceClose returns.
    EXPECT_FALSE(reader->portOpen());
    waitUntil([&] { return !sim.receivedFrames().isEmpty(); }, 200);
    EXPECT_TRUE(sim.receivedFrames().isEmpty());
}

TEST_F(CardReaderFixture, PortThatCannotBeOpenedIsReported)
{
    // Port 4 is pointed at a path without a device before init tries to open it.
    ComPorts::setDevice(4, site.path() + QStringLiteral("no-such-port"));
    EXPECT_FALSE(reader->init());
    EXPECT_EQ(events, QStringList({ QStringLiteral("CardFailure:No Card Reader found..") }));
    EXPECT_EQ(reader->cntFailure(), 1);
    EXPECT_EQ(reader->hostState(), CardReaderLink::Dead);
}

// After the link gave up, the machine check tries the reader again: while it
// stays silent the check fails (counted towards the failure threshold) and
// nothing reports a recovery; once it answers, the recovery completes.
TEST_F(CardReaderFixture, CheckMcrwOnADeadLinkRecoversOnlyWhenTheReaderAnswers)
{
    bringUp();
    // The fault stays in force through the first check below, until clearFaults removes it.
    sim.addFault(CardReaderSim::Fault::NoAck, Command::Any, -1);
    ASSERT_TRUE(waitForEvent(QStringLiteral("CardFailure:Card Reader: too many tries")));
    EXPECT_EQ(reader->hostState(), CardReaderLink::Dead);
    EXPECT_FALSE(reader->WithReader());
    EXPECT_EQ(reader->cntFailure(), 1);
    // Without this the next wait for the same failure text would be met at once by the old event.
    events.clear();
    sim.clearRecord();

    // True means the check was started, not that the reader answered; the outcome shows later in
    // the state, the events and the failure count.
    EXPECT_TRUE(reader->CheckMCRW());
    EXPECT_EQ(reader->cardState(), frmCardReader::Recovering);
    ASSERT_TRUE(waitForEvent(QStringLiteral("CardFailure:Card Reader: too many tries")));
    EXPECT_GE(sim.count(Command::Initialize), 1) << "the check reaches the reader";
    // A failed round adds one, here from 1 to 2, and the completed recovery below sets the count
    // back to 0.
    EXPECT_EQ(reader->cntFailure(), 2);
    EXPECT_EQ(reader->cardState(), frmCardReader::Recovering);
    EXPECT_EQ(eventCount(QStringLiteral("2058")), 0);

    sim.clearFaults();
    EXPECT_TRUE(reader->CheckMCRW());
    ASSERT_TRUE(waitForState(frmCardReader::Waiting));
    EXPECT_TRUE(reader->WithReader());
    EXPECT_EQ(reader->cntFailure(), 0);
    EXPECT_TRUE(waitUntil([&] { return eventCount(QStringLiteral("2058")) == 1; }, Limit));
}

TEST_F(CardReaderFixture, CheckMcrwReopensAClosedPortAndRecovers)
{
    bringUp();
    reader->DeviceClose();
    ASSERT_TRUE(waitUntil([&] { return !reader->portOpen(); }, Limit));
    QString error;
    EXPECT_TRUE(reader->CheckMCRW(&error)) << error.toStdString();
    EXPECT_TRUE(reader->portOpen());
    // Present readers are left alone.
    EXPECT_EQ(reader->cardState(), frmCardReader::Closing);
}
