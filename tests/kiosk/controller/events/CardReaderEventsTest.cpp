/*
 * Feeds card reader events to the engine and checks what each one leaves behind: states entered or
 * armed, host exception requests, journal text, the deposit's record and the transaction rows.
 * Most tests are tables. For each row a new engine is built, put in a state by hand and given one
 * event, and the traces are then compared with the row. Database, log, journal, devices and
 * exception sink outlive the engines, so a row either clears them or marks their length before its
 * event. Engine and flags have to be set up before the event, since the handlers choose their path
 * by the machine's state, the printer and the host line.
 */
#include "tests/kiosk/controller/events/EventsFixture.h"

#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/cards/CardInfo.h"
#include "kiosk/foundation/cards/CardKeys.h"

namespace {

// The first six digits, 411111, are the key of the BIN row inserted in SetUp; the other ten,
// 2222333344, are the part the capture test looks for in event texts.
const QString Card = QStringLiteral("4111112222333344");
const QString Account = QStringLiteral("123456782001");
const QString Holder = QStringLiteral("SOMCHAI JAIDEE");
// A supervisor card's second track: its number and its expiry (December 2029).
const QString SupervisorTrack = QStringLiteral("5804612912");

// Track 3's second field: the types of the card number and the two
// secondary accounts, the expiry (YYMM) and the issue number; three PIN
// tries left.
QString secondField(QChar panType, const QString &expiry)
{
    // The field is 40 characters long: 29 zeros, the card type at index 29, five zeros, the expiry
    // at 35 to 38 and the issue number at 39. With type 3 and expiry 2612 it ends in 30000026121.
    // The positions are fixed, so a piece of another length would shift all that follows it.
    QString field = QString(29, QLatin1Char('0')) + panType + QStringLiteral("00000") + expiry + QLatin1Char('1');
    // Index 21 lies inside the leading zeros, so writing the PIN tries here changes no length.
    // AcceptedCardIsTakenOverAndJournalledMasked expects this digit back as strcardpinretry.
    field[21] = QLatin1Char('3');
    return field;
}

// Track 3 of a credit card (type 3) with that expiry.
QString creditCardTrack(const QString &expiry)
{
    // Everything between the leading 59 and the first equals sign is the number field, here the 16
    // digits of the card.
    return QStringLiteral("59") + Card + QLatin1Char('=') + secondField(QLatin1Char('3'), expiry)
        + QStringLiteral("===5=6");
}

// Track 3 of an account card of that type.
QString accountCardTrack(QChar type)
{
    // The number field is 18 digits here: 123456 followed by the 12 digits of Account, which SetUp
    // also stores in ACCNUMBER.
    return QStringLiteral("59123456") + Account + QLatin1Char('=') + secondField(type, QStringLiteral("2612"))
        + QStringLiteral("===5=6");
}

// The tracks of a card, as the reader reads them.
struct Tracks
{
    QString track1, track2, track3;
};
// These constants are built at program start in the order they are written, so Card has to stay
// above them; moved below, it would still be unconstructed when the tracks are put together.
const Tracks UsableCard { {}, {}, creditCardTrack(QStringLiteral("2612")) };
const Tracks ExpiredCard { {}, {}, creditCardTrack(QStringLiteral("2512")) };
const Tracks UnreadableCard { {}, {}, QStringLiteral("decode error") };
const Tracks SupervisorCard { {}, SupervisorTrack, {} };
// Track 3 of a credit card whose number field is empty: on a site whose
// credit card numbers are set to no digits at all it passes every check and
// still names no account.
const Tracks NumberlessCard { {}, {},
    QStringLiteral("59=") + secondField(QLatin1Char('3'), QStringLiteral("2612")) + QStringLiteral("===5=6") };

// The card and account rules know the card's issuer, the card and the
// account (1 March 2026: the card is good until December 2026).
class CardReaderEventsTest : public EventsFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first: it starts the site whose database the inserts need, and it
        // resets the program flags, which would undo HostOnline if that were set earlier.
        EventsFixture::SetUp();
        KioskStatus::instance().flags.HostOnline = true;
        execute(QStringLiteral("INSERT INTO BIN (BANK_CODE, CARD_IDENTIFIER, ACC_IDENTIFIER) VALUES ('001', '411111', 1)"));
        execute(QStringLiteral("INSERT INTO ACCNUMBER (ACCNUMBER, NAME, LASTUPDATE) VALUES (?, ?, '20260201')"),
                { CardKeys::lookupKey(Card), Holder });
        // The account is stored under its plain number, while the credit card's row above is
        // stored under the key made by CardKeys::lookupKey.
        execute(QStringLiteral("INSERT INTO ACCNUMBER VALUES (?, ?, 'TH', 'A01', '20260201', '')"), { Account, Holder });
        freshMain();
    }
    void freshMain()
    {
        // makeMain replaces the engine and empties the list of entered states. The fake devices
        // belong to the fixture and keep their settings, so the printer is put back to working
        // here after a row that broke it.
        makeMain();
        devices.printer.useUsb();
        devices.printer.isWorking = true;
    }
    void execute(const QString &sql, const QVariantList &params = {})
    {
        // A failed ASSERT leaves only this helper, not the test that called it: the test is marked
        // as failed but runs on.
        ASSERT_TRUE(gSettings.DBConn->execute(sql, params, QStringLiteral("test"))) << sql.toStdString();
    }
    void insert(const Tracks &tracks, int fault = 0)
    {
        main->cardReaderEvents().mCardReader_CardInPosition(
            tracks.track1, tracks.track2, tracks.track3, fault);
    }
    int transactionsStarted() const
    {
        // Counts the rows of the whole table. They pile up over the rows of a test, so callers
        // compare a count taken before the event with one taken after it.
        return gSettings.DBConn->query(QStringLiteral("SELECT COUNT(*) FROM TRANS_HEAD")).field(0).toInt();
    }
    // The journal written since the mark.
    QString journalSince(qsizetype mark) const { return journalText().mid(mark); }
};

// A cancel with a receipt, a cancel without one, or no cancel at all.
enum class Close { None, Cancelled, CancelledWithReceipt };

// Reads the kind of close from the journal text alone. The print line has to follow the cancel
// line directly, so either line on its own gives None.
Close closeIn(const QString &journal)
{
    if (journal.contains(QStringLiteral("TRANSACTION CANCELLED\r\nCAS PRINTED: Y")))
        return Close::CancelledWithReceipt;
    if (journal.contains(QStringLiteral("TRANSACTION CANCELLED\r\nCAS PRINTED: N")))
        return Close::Cancelled;
    return Close::None;
}

TEST_F(CardReaderEventsTest, CardInsertedTable)
{
    // One insertion and its traces: entered lists the states entered at once, pending is the state
    // armed on the timer (0 for none), validated says whether the card check ran, and opened
    // whether a transaction row was added.
    struct Case
    {
        qint32 state;
        int fault;
        Tracks card;
        bool printer;
        QList<qint32> entered;
        qint32 pending;
        bool validated;
        bool opened;
        QStringList sent;
    };
    // States 1, 1001 and 1002 take a customer's card. The same expired card leads to 45 with a
    // working printer and to 46 without one. A supervisor's card arms 1100 and enters nothing at
    // once. State 53 still checks a customer's card but opens nothing for it, and in 2, 7, 99 and
    // 1100 the card is not even checked.
    const Case cases[] = {
        { 1001, 0, UsableCard, true, { 3 }, 0, true, true, {} },
        { 1, 0, ExpiredCard, true, { 45 }, 0, true, true, { QStringLiteral("AEX 2008") } },
        { 1002, 0, ExpiredCard, false, { 46 }, 0, true, true, { QStringLiteral("AEX 2008") } },
        { 1001, 0, UnreadableCard, true, { 39 }, 0, true, true, { QStringLiteral("OEX 2127") } },
        // A card that cannot be read opens no transaction: nothing would close it.
        { 1001, 0, NumberlessCard, true, {}, 0, true, false, {} },
        // A read error opens the transaction of its screen without a check.
        { 1001, 1, UsableCard, true, { 39 }, 0, false, true, { QStringLiteral("OEX 2002") } },
        { 1001, 0, SupervisorCard, true, {}, 1100, true, false, { QStringLiteral("OEX 2038") } },
        { 53, 0, SupervisorCard, true, {}, 1100, true, false, { QStringLiteral("OEX 2038") } },
        { 53, 0, UsableCard, true, {}, 0, true, false, {} },
        { 99, 1, SupervisorCard, true, {}, 0, false, false, {} },
        { 1100, 0, SupervisorCard, true, {}, 0, false, false, {} },
        { 2, 0, UsableCard, true, {}, 0, false, false, {} },
        { 7, 0, UsableCard, true, {}, 0, false, false, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " " << c.fault << " " << c.card.track2.toStdString()
                                        << c.card.track3.toStdString());
        freshMain();
        putInState(c.state);
        devices.printer.isWorking = c.printer;
        sink.sent.clear();
        main->session().CardInfo.CardAccess = false;
        // A marker value: the card check writes its own number here, so text that is still there
        // after the event proves the check did not run.
        main->session().CardInfo.Pan = QStringLiteral("left over");
        // The log is shared by all rows; without this, a line written for an earlier row could
        // satisfy the check for this one.
        log.lines.clear();
        const int startedBefore = transactionsStarted();
        // Track 3 tells the row apart, as no other card in the table has the same one.
        const bool numberless = c.card.track3 == NumberlessCard.track3;
        const int creditCardLength = gSettings.CIF_CREDIT_CARD;
        if (numberless) {
            // With the length at no digits, the empty number field agrees with the setting, and
            // the card gets as far as the test needs it to.
            gSettings.CIF_CREDIT_CARD = 0;
            // OR IGNORE passes over a row that is already there; a plain INSERT that met a
            // duplicate key would fail the ASSERT in execute.
            execute(QStringLiteral("INSERT OR IGNORE INTO BIN (BANK_CODE, CARD_IDENTIFIER, ACC_IDENTIFIER) VALUES ('001', '', 1)"));
            execute(QStringLiteral("INSERT OR IGNORE INTO ACCNUMBER (ACCNUMBER, NAME, LASTUPDATE) VALUES (?, ?, '20260201')"),
                    { CardKeys::lookupKey(QString()), Holder });
        }
        insert(c.card, c.fault);
        // The length is a program-wide setting, so it is put back straight after the event, before
        // the checks and before any later row reads a card.
        gSettings.CIF_CREDIT_CARD = creditCardLength;
        if (numberless) {
            EXPECT_TRUE(log.contains(QStringLiteral("Card cannot be read, card ejected...")));
        }
        EXPECT_EQ(entered, c.entered);
        // putInState sets NextState as well, so NextState alone would show the starting state with
        // nothing armed. Only a running Timer1 makes it a pending state.
        EXPECT_EQ(main->machine().Timer1->isActive() ? stateNumber(main->machine().NextState) : 0,
            c.pending);
        EXPECT_EQ(main->session().CardInfo.Pan != QStringLiteral("left over"), c.validated);
        EXPECT_EQ(transactionsStarted() - startedBefore, c.opened ? 1 : 0);
        EXPECT_EQ(sink.sent, c.sent);
        // In these two states the insertion has no effect but a log line, so the line is the proof
        // that the handler ran at all.
        if (c.state == 7 || c.state == 2) {
            EXPECT_TRUE(log.contains(QStringLiteral("Card inserted in state # ") + QString::number(c.state)));
        }
    }
}

TEST_F(CardReaderEventsTest, AcceptedCardIsTakenOverAndJournalledMasked)
{
    putInState(1001);
    // Track 2 carries the same number as track 3. After its equals sign come 2612 and 101, then
    // 123456789 up to the question mark; that last run is what DiscretionaryData has to hold
    // below.
    main->cardReaderEvents().mCardReader_CardInPosition(
        {}, QStringLiteral(";4111112222333344=2612101123456789?7"), UsableCard.track3, 0);
    EXPECT_TRUE(main->deposit().tr.blncardaccess);
    EXPECT_EQ(main->deposit().tr.strpancard, Card);
    // For a credit card the card number also serves as the account number, so both fields hold the
    // same digits.
    EXPECT_EQ(main->deposit().tr.straccno, Card);
    EXPECT_EQ(main->deposit().tr.lngacctype, 3);
    EXPECT_EQ(main->deposit().tr.strcardbin, QStringLiteral("411111"));
    EXPECT_EQ(main->deposit().tr.strcardpinretry, QStringLiteral("3"));
    // Track data stays out of the deposit's record, and goes to the card
    // host from the card's record only.
    EXPECT_TRUE(main->deposit().tr.strcardddata.isEmpty());
    EXPECT_EQ(main->deposit().DiscretionaryData, QStringLiteral("123456789"));
    EXPECT_TRUE(main->session().CardInfo.CardAccess);
    EXPECT_TRUE(log.contains(QStringLiteral("Card Access = True")));
    // Looks through every line recorded in the test, so a full card number in any log message
    // fails it, whichever step wrote the message.
    for (const QString &line : log.lines)
        EXPECT_FALSE(line.contains(Card));
    EXPECT_FALSE(journalText().contains(Card));
}

// A card whose only account is its own number goes on without the account
// choice: its kind must still be set, or the deposit is stored without one.
TEST_F(CardReaderEventsTest, AcceptedCardGivesTheDepositItsKind)
{
    const struct
    {
        QString track;
        int panType;
        const char *kind;
    } cases[] = { { accountCardTrack(QLatin1Char('1')), 1, "D" },
                  { accountCardTrack(QLatin1Char('2')), 2, "D" },
                  { UsableCard.track3, 3, "P" } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.panType);
        // The engine is kept for all three cards, so the kind left by the card before has to go,
        // or a handler that set nothing would still pass.
        main->deposit().tr.strtranstype.clear();
        // The previous card may have moved the machine on; each one has to arrive in the idle
        // state.
        putInState(1001);
        main->cardReaderEvents().mCardReader_CardInPosition({}, {}, c.track, 0);
        EXPECT_EQ(main->session().CardInfo.PanType, c.panType);
        EXPECT_EQ(main->deposit().tr.strtranstype, QLatin1String(c.kind));
    }
}

TEST_F(CardReaderEventsTest, SupervisorCardOnTheCustomerPath)
{
    putInState(1001);
    insert(SupervisorCard);
    EXPECT_EQ(main->SCFirstSeq, SupervisorTrack);
    EXPECT_FALSE(main->session().CardInfo.CardAccess);
    // The journal names the visit without the card's track.
    const QString journal = journalText();
    // One asterisk stands for each of the ten characters of the supervisor's track.
    EXPECT_TRUE(journal.contains(QStringLiteral("ENTER SUPV. FUNCTION - **********")));
    EXPECT_FALSE(journal.contains(SupervisorTrack));

    // Out of service the card-access flag stays as it was.
    freshMain();
    putInState(53);
    // Set by hand before the card arrives, so that a handler clearing the flag in this state would
    // be noticed.
    main->session().CardInfo.CardAccess = true;
    insert(SupervisorCard);
    EXPECT_EQ(main->SCFirstSeq, SupervisorTrack);
    EXPECT_TRUE(main->session().CardInfo.CardAccess);
}

TEST_F(CardReaderEventsTest, CardTakenTable)
{
    // What follows when the card leaves the slot: the states entered or armed, the kind of close
    // in the journal, whether the engine still runs and whether a receipt was started.
    struct Case
    {
        qint32 state;
        bool printer;
        bool online;
        bool running;
        QList<qint32> entered;
        qint32 pending;
        Close close;
        bool stillRunning;
        bool printed;
    };
    // State 45 closes with a receipt only if the printer works, while 39 and 46 close without one
    // even though it does. In 1100 the line decides: offline the engine is stopped, online it runs
    // on.
    const Case cases[] = {
        { 3, true, true, true, { 5 }, 0, Close::None, true, false },
        { 39, true, true, true, {}, 1001, Close::Cancelled, true, false },
        { 45, true, true, true, {}, 0, Close::CancelledWithReceipt, true, true },
        { 45, false, true, true, {}, 0, Close::Cancelled, true, false },
        { 46, true, true, true, {}, 1001, Close::Cancelled, true, false },
        // Offline the supervisor's card stops the engine for the menu.
        { 1100, true, false, true, {}, 0, Close::None, false, false },
        { 1100, true, true, true, {}, 0, Close::None, true, false },
        { 1100, true, false, false, {}, 0, Close::None, false, false },
        { 1001, true, true, true, {}, 0, Close::None, true, false },
    };
    // Set before the loop, since each engine is built from this site context and should find the
    // value there.
    site.context().timers.set(QStringLiteral("100K"), 5);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " printer " << c.printer << " online " << c.online);
        freshMain();
        putInState(c.state);
        devices.printer.isWorking = c.printer;
        // freshMain does not touch the flags, so an offline row would otherwise leave the next row
        // offline too.
        KioskStatus::instance().flags.HostOnline = c.online;
        if (c.running)
            engineStarted();
        // Gives the flag a known start, so that a true value afterwards comes from this event.
        main->setBlnStartPrint(false);
        const qsizetype journalMark = journalText().size();
        main->cardReaderEvents().mCardReader_CardTaken();
        EXPECT_EQ(entered, c.entered);
        EXPECT_EQ(main->machine().Timer1->isActive() ? stateNumber(main->machine().NextState) : 0,
            c.pending);
        EXPECT_EQ(closeIn(journalSince(journalMark)), c.close);
        EXPECT_EQ(main->engineRunning(), c.stillRunning);
        EXPECT_EQ(main->blnStartPrint(), c.printed);
        if (c.printed) {
            EXPECT_EQ(main->deposit().TransResult.strReason1, QStringLiteral("Card expired"));
        }
    }
    // The log is not emptied in this test; this line comes from the table's last row, where taking
    // the card changes nothing else.
    EXPECT_TRUE(log.contains(QStringLiteral("Card retired in state # 1001")));
}

TEST_F(CardReaderEventsTest, SupervisorCardTakenOpensTheMenuOrAsksTheUploaderToStop)
{
    // Online the menu waits for the uploader's stop, so the uploader is
    // asked to stop: with nothing queued, at once by a control row.
    freshMain();
    putInState(1100);
    engineStarted();
    KioskStatus::instance().flags.HostOnline = true;
    main->cardReaderEvents().mCardReader_CardTaken();
    EXPECT_TRUE(main->engineRunning());
    // No menu yet: with the engine still running, the agent's state and the queued row checked
    // below are the only signs of the stop request.
    EXPECT_FALSE(engineHost.calls.contains(QStringLiteral("showSupervisorMenu")));
    EXPECT_EQ(agent.JoxState, 5);
    const Recordset control = GetRst(*gSettings.DBConn, QStringLiteral("SELECT DATA FROM MSGQUEUE"), {});
    ASSERT_EQ(control.status(), Recordset::Status::Rows);
    EXPECT_TRUE(control.field(0).toString().startsWith(QStringLiteral("HTUP")));

    // Taken before the supervisor state was entered (a second after the
    // read), the card still opens the menu offline.
    freshMain();
    putInState(1001);
    engineStarted();
    KioskStatus::instance().flags.HostOnline = false;
    // Arms 1100 while the machine is still in 1001, so the handler has to look at the pending
    // state as well as the current one.
    main->SetTimeout(CustomerState(1100), 1);
    main->cardReaderEvents().mCardReader_CardTaken();
    EXPECT_FALSE(main->engineRunning());
    EXPECT_EQ(engineHost.calls, QStringList { QStringLiteral("showSupervisorMenu") });
    engineHost.calls.clear();
}

TEST_F(CardReaderEventsTest, CardCapturedTable)
{
    // One capture by the reader. The previous state is part of the input, because in 1007 it
    // decides which exception is reported.
    struct Case
    {
        qint32 state;
        qint32 prevState;
        bool printer;
        QStringList sent;
        qint32 pending;
        Close close;
    };
    // In 1007 the previous states 3 and 46 give AEX 2128 and 5 gives OEX 2054. The printer then
    // picks the armed state, 55 with a receipt or 56 without. In states 0 and 26 the capture is
    // reported but closes nothing.
    const Case cases[] = {
        { 0, 0, true, { QStringLiteral("OEX 2041") }, 0, Close::None },
        { 1007, 3, true, { QStringLiteral("AEX 2128") }, 55, Close::CancelledWithReceipt },
        { 1007, 46, false, { QStringLiteral("AEX 2128") }, 56, Close::Cancelled },
        { 1007, 5, true, { QStringLiteral("OEX 2054") }, 55, Close::CancelledWithReceipt },
        { 26, 25, true, { QStringLiteral("OEX 2041") }, 0, Close::None },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " after " << c.prevState);
        freshMain();
        putInState(c.state);
        // putInState leaves PrevState alone, so it is set separately.
        main->machine().PrevState = CustomerState(c.prevState);
        devices.printer.isWorking = c.printer;
        sink.sent.clear();
        // A real number has to be in the deposit, or the masking check after the loop would have
        // nothing to find.
        main->deposit().tr.strpancard = Card;
        const qsizetype journalMark = journalText().size();
        main->cardReaderEvents().mCardReader_CardCapture();
        EXPECT_EQ(sink.sent, c.sent);
        EXPECT_EQ(main->machine().Timer1->isActive() ? stateNumber(main->machine().NextState) : 0,
            c.pending);
        EXPECT_EQ(closeIn(journalSince(journalMark)), c.close);
    }
    // The card number in the event text is masked.
    const Recordset rs = GetRst(*gSettings.DBConn,
                                QStringLiteral("SELECT EVENT FROM EVENT_LOG WHERE EXCEP_CODE = '2128'"), {});
    ASSERT_TRUE(rs);
    // Looks for the last ten digits only; the first six may appear in the text.
    for (const QVariantList &row : rs.rows())
        EXPECT_FALSE(row.at(0).toString().contains(QStringLiteral("2222333344")));
}

TEST_F(CardReaderEventsTest, FailureThresholdReachedAtTheThreshold)
{
    SP.intCRThreshold = 3;
    // The counts lie below, at and above the threshold of 3. With 2 only the failure is reported
    // and the count stays 2; with 3 and with 4 the threshold report follows and the count returns
    // to 0.
    for (const int count : { 2, 3, 4 }) {
        SCOPED_TRACE(count);
        sink.sent.clear();
        // Set for each round, since reaching the threshold clears it. The handler adds nothing to
        // it: a count of 2 is still 2 afterwards.
        devices.cardReader.failures = count;
        main->cardReaderEvents().mCardReader_CardFailure(QStringLiteral("reader says no"));
        if (count >= 3) {
            EXPECT_EQ(sink.sent, QStringList({ QStringLiteral("OEX 2042"), QStringLiteral("OEX 2093") }));
            EXPECT_EQ(devices.cardReader.failures, 0);
        } else {
            EXPECT_EQ(sink.sent, QStringList { QStringLiteral("OEX 2042") });
            EXPECT_EQ(devices.cardReader.failures, count);
        }
    }
    EXPECT_TRUE(log.contains(QStringLiteral("reader says no")));
}

TEST_F(CardReaderEventsTest, CardJamTable)
{
    struct Case
    {
        qint32 state;
        bool printer;
        QStringList sent;
        QList<qint32> entered;
        Close close;
    };
    // The printer picks between two neighbouring states, for example 49 or 50 from state 3, and
    // these are entered at once, not armed as after a capture. A jam in 1100 is not reported at
    // all; in 26 it is reported without a change of state.
    const Case cases[] = {
        { 3, true, { QStringLiteral("OEX 2057") }, { 49 }, Close::CancelledWithReceipt },
        { 3, false, { QStringLiteral("OEX 2057") }, { 50 }, Close::Cancelled },
        { 39, true, { QStringLiteral("OEX 2057") }, { 40 }, Close::CancelledWithReceipt },
        { 39, false, { QStringLiteral("OEX 2057") }, { 41 }, Close::Cancelled },
        { 45, true, { QStringLiteral("OEX 2057") }, { 47 }, Close::CancelledWithReceipt },
        { 45, false, { QStringLiteral("OEX 2057") }, { 48 }, Close::Cancelled },
        { 1007, true, { QStringLiteral("OEX 2024") }, { 55 }, Close::CancelledWithReceipt },
        { 1007, false, { QStringLiteral("OEX 2024") }, { 56 }, Close::Cancelled },
        { 1100, true, {}, {}, Close::None },
        { 26, true, { QStringLiteral("OEX 2024") }, {}, Close::None },
    };
    // The sent lists are compared whole, so a threshold report among them would fail a row; the
    // limit is set well above the 3 used in the threshold test.
    SP.intCRThreshold = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " printer " << c.printer);
        freshMain();
        putInState(c.state);
        devices.printer.isWorking = c.printer;
        sink.sent.clear();
        const qsizetype journalMark = journalText().size();
        main->cardReaderEvents().mCardReader_CardJam();
        EXPECT_EQ(sink.sent, c.sent);
        EXPECT_EQ(entered, c.entered);
        EXPECT_EQ(closeIn(journalSince(journalMark)), c.close);
        if (c.close == Close::CancelledWithReceipt) {
            EXPECT_EQ(main->deposit().TransResult.strReason1, QStringLiteral("Card retained"));
        }
    }
    EXPECT_TRUE(log.contains(QStringLiteral("Card jammed in state # 26")));
}

// While a supervisor window holds the card reader, its events are that
// window's: the engine hears them only once the reader is released.
TEST_F(CardReaderEventsTest, TheReaderHeldByAMaintenanceWindowIsNotTheEnginesToHear)
{
    putInState(1001);
    main->CardReaderHeld = true;
    // The events go in through the receiver the fake reader itself holds, not through
    // cardReaderEvents() as in the other tests, because the hold has to work on the device's own
    // path.
    CardReaderEvents &reader = *devices.cardReader.events();
    reader.mCardReader_CardInPosition(QString(), SupervisorTrack, QString(), 0);
    reader.mCardReader_CardTaken();
    reader.mCardReader_CardFailure(QStringLiteral("Card Reader: Comm error !"));
    // Each of the three events would leave a trace if it were heard: the supervisor's track, a
    // state entered or an exception request.
    EXPECT_TRUE(main->SCFirstSeq.isEmpty());
    EXPECT_TRUE(entered.isEmpty());
    EXPECT_TRUE(sink.sent.isEmpty());

    main->CardReaderHeld = false;
    reader.mCardReader_CardInPosition(QString(), SupervisorTrack, QString(), 0);
    EXPECT_EQ(main->SCFirstSeq, SupervisorTrack);
    // The list holds the new insertion only, so the events that came during the hold were dropped,
    // not kept for later.
    EXPECT_EQ(sink.sent, QStringList { QStringLiteral("OEX 2038") });
}

} // namespace
