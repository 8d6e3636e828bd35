/*
 * Holds the customer state machine's table against a second copy written out by hand, then checks
 * what entering a state does. Screens, InternalStates and state 4 together must match the table
 * exactly, so a state added to or removed from the engine needs the same change here.
 * DispatcherTableTest enters each state in Screens through SendTimeout and reads the label, the
 * next state and the count-down. DispatcherStatesTest takes states whose result depends on the
 * deposit, the card, the session or the previous state.
 */
#include "tests/kiosk/controller/engine/EngineFixture.h"

#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/cards/CardInfo.h"

#include <QTimer>

namespace {

// A row's screen and next state by number: -1 without a screen, 0 without a
// time-out.
qint32 screenNumber(const CustomerStateMachine::StateRow &row)
{
    // The values -1 and 0 are free to mean "none", because neither is a state number in the lists
    // below.
    return row.screen ? stateNumber(*row.screen) : -1;
}

qint32 nextNumber(const CustomerStateMachine::StateRow &row)
{
    return row.next ? stateNumber(*row.next) : 0;
}

// One state of the dispatcher: the screen it shows, and where its time-out
// leads after which SYSTEM_TIMER code plus how many seconds.
struct StateCase
{
    qint32 state;
    // Mostly the state's own number, but several states can share a screen: 87 shows 23, 98 to 100
    // show 53, and 1016 and 1100 show 52.
    qint32 screen; // -1: none
    // A null code with a next state means a fixed time taken from extra alone: 105 and 107 go on
    // to 1 after 3 seconds.
    const char *timer;
    int extra;
    qint32 next; // 0: nothing armed
};

// gtest finds this function by argument-dependent lookup when it prints a parameter; without it a
// failure would show the struct as raw bytes.
void PrintTo(const StateCase &c, std::ostream *os)
{
    *os << "state " << c.state;
}

// The row for 70 reads: show screen 70 and go on to 1020 after the seconds of 100K plus 5, so 25
// if 100K were 20. States 1016 and 1100 belong here in spite of their high numbers, because they
// show a screen. State 4 is left out, since its time-out is not in the table; it has its own
// checks further down.
const StateCase Screens[] = {
    { 1, 1, "200A", 0, 1002 },    { 2, 2, "200A", 0, 1002 },    { 3, 3, "100A", 0, 1007 },
    { 5, 5, "100G", 0, 54 },      { 6, 6, "100F", 0, 54 },      { 7, 7, "100F", 0, 54 },
    { 8, 8, "100F", 0, 54 },      { 9, 9, "100E", 0, 54 },      { 10, 10, "100E", 0, 1010 },
    { 11, 11, "100E", 0, 1013 },  { 12, 12, "100H", 0, 54 },    { 13, 13, "100H", 0, 54 },
    { 22, 22, "100E", 0, 1010 },  { 23, 23, "100J", 0, 54 },    { 24, 24, "100J", 0, 54 },
    { 25, 25, nullptr, 0, 0 },    { 26, 26, nullptr, 0, 0 },    { 27, 27, nullptr, 0, 0 },
    { 28, 28, nullptr, 0, 0 },    { 29, 29, "100B", 0, 1014 },  { 30, 30, "100K", 0, 1014 },
    { 32, 32, "100I", 0, 1006 },  { 34, 34, "100I", 0, 1006 },  { 35, 35, nullptr, 0, 0 },
    { 36, 36, "100K", 0, 1018 },  { 37, 37, "100K", 0, 1001 },  { 38, 38, "200C", 0, 1001 },
    { 39, 39, "100A", 0, 1007 },  { 40, 40, "100K", 0, 1001 },  { 41, 41, "100K", 0, 1001 },
    { 42, 42, "100A", 0, 1007 },  { 43, 43, "100K", 0, 1001 },  { 44, 44, "100K", 0, 1001 },
    { 45, 45, "100A", 0, 1007 },  { 46, 46, "100A", 0, 1007 },  { 47, 47, "100K", 0, 1001 },
    { 48, 48, "100K", 0, 1001 },  { 49, 49, "100K", 0, 1001 },  { 50, 50, "100K", 0, 1001 },
    { 51, 51, "100K", 0, 53 },    { 53, 53, nullptr, 0, 0 },    { 54, 54, "100K", 0, 1001 },
    { 55, 55, nullptr, 0, 0 },    { 56, 56, "100K", 0, 1001 },  { 57, 57, "100K", 0, 1001 },
    { 58, 58, nullptr, 0, 0 },    { 59, 59, "100I", 0, 1015 },  { 60, 60, "100I", 0, 1015 },
    { 61, 61, "100I", 0, 1006 },  { 62, 62, "100I", 0, 1006 },  { 63, 63, "100I", 0, 1006 },
    { 64, 64, "100I", 0, 1006 },  { 65, 65, "100I", 0, 1012 },  { 66, 66, "100I", 0, 1012 },
    { 68, 68, nullptr, 0, 0 },    { 69, 69, "100K", 0, 1014 },  { 70, 70, "100K", 5, 1020 },
    { 71, 71, "100E", 0, 54 },    { 80, 80, "100K", 0, 1009 },  { 81, 81, "100K", 0, 1009 },
    { 82, 82, "100K", 0, 1009 },  { 83, 83, "100K", 0, 1009 },  { 84, 84, "100K", 0, 1009 },
    { 85, 85, "100K", 0, 1009 },  { 86, 86, "100K", 0, 1009 },  { 87, 23, "100J", 0, 1021 },
    { 98, 53, nullptr, 0, 0 },    { 99, 53, nullptr, 0, 0 },    { 100, 53, nullptr, 0, 0 },
    { 101, 101, "100G", 0, 54 },  { 102, 102, "100F", 0, 54 },  { 103, 103, "100F", 0, 54 },
    { 104, 104, "100F", 0, 54 },  { 105, 105, nullptr, 3, 1 },  { 107, 107, nullptr, 3, 1 },
    { 1016, 52, nullptr, 0, 0 },  { 1100, 52, nullptr, 0, 0 },
};

// Internal states: no screen and no time-out of their own in the table.
const qint32 InternalStates[] = { 1002, 1003, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014,
                                  1015, 1017, 1018, 1019, 1020, 1021, 1022, 1023, 1051, 1102 };

// Joins the engine fixture with gtest's parameter interface, which TEST_P needs to hand each row
// of Screens to GetParam.
class DispatcherTableTest : public EngineFixture, public ::testing::WithParamInterface<StateCase>
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // The codes get 11, 12, 13 and so on, so a state that used the wrong code would show up as
        // a wrong count instead of matching by chance.
        int seconds = 11;
        for (const QString &code : SystemTimerSeconds::codes())
            site.context().timers.set(code, seconds++);
    }
};

TEST_P(DispatcherTableTest, ScreenAndTimeOut)
{
    const StateCase c = GetParam();
    // State 10 depends on the transaction type: with D its time-out leads to 1010, as Screens
    // says, but with P to 54.
    main->deposit().tr.strtranstype = QStringLiteral("D");
    main->SendTimeout(CustomerState(c.state));
    EXPECT_EQ(stateNumber(main->machine().state), c.state);
    EXPECT_EQ(customer->currentLabel(), CustomerScreen::FlashLName(c.screen));
    // With nothing armed, NextState is the entered state itself and there is no count to compare,
    // so the check ends here.
    if (c.next == 0) {
        EXPECT_FALSE(main->machine().Timer1->isActive());
        EXPECT_EQ(stateNumber(main->machine().NextState), c.state);
        return;
    }
    const int seconds = (c.timer ? site.context().timers[QLatin1String(c.timer)] : 0) + c.extra;
    EXPECT_EQ(stateNumber(main->machine().NextState), c.next);
    EXPECT_TRUE(main->machine().Timer1->isActive());
    EXPECT_EQ(main->machine().timeoutCount(), seconds);
}

INSTANTIATE_TEST_SUITE_P(EveryScreenState, DispatcherTableTest, ::testing::ValuesIn(Screens));

TEST(DispatcherTable, HoldsEveryStateOnceAndNothingElse)
{
    // Collects each state that was looked up, for the comparison with the table's size at the end.
    QList<qint32> expected;
    for (const StateCase &c : Screens) {
        expected << c.state;
        const CustomerStateMachine::StateRow *row
            = CustomerStateMachine::stateRow(CustomerState(c.state));
        ASSERT_NE(row, nullptr) << c.state;
        EXPECT_EQ(screenNumber(*row), c.screen) << c.state;
        EXPECT_EQ(nextNumber(*row), c.next) << c.state;
        // QLatin1String treats a null pointer as an empty string, so rows without a timer code can
        // be compared in the same way.
        EXPECT_EQ(QLatin1String(row->timerCode), QLatin1String(c.timer)) << c.state;
    }
    for (qint32 st : InternalStates) {
        expected << st;
        const CustomerStateMachine::StateRow *row
            = CustomerStateMachine::stateRow(CustomerState(st));
        ASSERT_NE(row, nullptr) << st;
        EXPECT_EQ(screenNumber(*row), -1) << st;
        EXPECT_EQ(nextNumber(*row), 0) << st;
        // With neither a screen nor a time-out, such a state can only act through one of its
        // hooks; a row without any would leave the machine standing there.
        EXPECT_TRUE(row->before || row->after) << st;
    }
    // The authorisation shows its screen and arms its own time-out offline.
    const CustomerStateMachine::StateRow *authorisation
        = CustomerStateMachine::stateRow(CustomerState(4));
    ASSERT_NE(authorisation, nullptr);
    EXPECT_EQ(screenNumber(*authorisation), 4);
    EXPECT_EQ(nextNumber(*authorisation), 0);
    EXPECT_TRUE(authorisation->after);
    expected << 4;
    // Each number listed here is listed once and was found above, so an equal size leaves no room
    // for extra or doubled rows in the table.
    EXPECT_EQ(CustomerStateMachine::stateTable().size(), size_t(expected.size()));
    for (qint32 none : { 14, 21, 31, 33, 52, 67, 72, 79, 88, 97, 106, 1004, 1050, 1101 })
        EXPECT_EQ(CustomerStateMachine::stateRow(CustomerState(none)), nullptr) << none;
}

// Sets the timers as DispatcherTableTest does, but without a parameter, for tests that each
// prepare their own situation.
class DispatcherStatesTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        int seconds = 11;
        for (const QString &code : SystemTimerSeconds::codes())
            site.context().timers.set(code, seconds++);
    }
};

TEST_F(DispatcherStatesTest, NumberWithoutRowOnlyMovesTheState)
{
    main->SendTimeout(CustomerState(9));
    // 14 has no row. The state and PrevState still move, the screen of 9 stays up, and the
    // time-out that 9 had armed is stopped, so nothing leads out of 14 by itself.
    main->SendTimeout(CustomerState(14));
    EXPECT_EQ(stateNumber(main->machine().state), 14);
    EXPECT_EQ(stateNumber(main->machine().PrevState), 9);
    EXPECT_EQ(customer->currentLabel(), CustomerScreen::FlashLName(9));
    EXPECT_FALSE(main->machine().Timer1->isActive());
}

TEST_F(DispatcherStatesTest, PaymentReferenceTimesOutToTheCustomerTimeout)
{
    main->deposit().tr.strtranstype = QStringLiteral("P");
    main->SendTimeout(CustomerState(10));
    EXPECT_EQ(stateNumber(main->machine().NextState), 54);
    EXPECT_EQ(main->machine().timeoutCount(), site.context().timers[QStringLiteral("100E")]);
}

TEST_F(DispatcherStatesTest, OfflineAuthorisationOpensTheDeposit)
{
    main->deposit().tr.strrefno = QStringLiteral("REF1");
    main->SendTimeout(CustomerState(4));
    EXPECT_EQ(customer->currentLabel(), CustomerScreen::FlashLName(4));
    EXPECT_EQ(customer->GetVariable(QStringLiteral("RefNoFieldvar")), QStringLiteral("REF1"));
    // State 4 has no next state in the table; this time-out is armed by its hook, with 4 seconds
    // on top of the 100B value.
    EXPECT_EQ(stateNumber(main->machine().NextState), 1023);
    EXPECT_EQ(main->machine().timeoutCount(), site.context().timers[QStringLiteral("100B")] + 4);
}

TEST_F(DispatcherStatesTest, AdvertisementsWithoutAnythingToPlayReturnToIdle)
{
    main->SendTimeout(CustomerState(1002));
    // With nothing to show, the machine still goes through the timer, with the shortest wait of 1
    // second, instead of entering 1001 directly.
    EXPECT_EQ(stateNumber(main->machine().NextState), 1001);
    EXPECT_EQ(main->machine().timeoutCount(), 1);
}

TEST_F(DispatcherStatesTest, AdvertisementsWithSomethingToPlayAreShown)
{
    screen.advertsToPlay = true;
    main->SendTimeout(CustomerState(1002));
    EXPECT_EQ(screen.adverts, QStringList({ QStringLiteral("show") }));
    EXPECT_EQ(main->machine().timeoutCount(), 0) << "the showing itself returns to idle";
}

TEST_F(DispatcherStatesTest, ReferenceNotGivenGoesOnToAuthorisation)
{
    main->SendTimeout(CustomerState(1010));
    // Both states are entered within the one SendTimeout call: 1010 logs its exception and moves
    // on to 4 without a timer.
    EXPECT_EQ(entered, QList<qint32>({ 1010, 4 }));
    EXPECT_EQ(exceptions(), QStringList({ QStringLiteral("T 2271") }));
}

TEST_F(DispatcherStatesTest, LostDepositReplyClosesOnlyWhileTheReplyIsAwaited)
{
    // Entered with the flag off, the state must have no effect: nothing is queued and no
    // completion code is set. The same state with the flag on closes the deposit with 4042.
    main->blnWaitCQD = false;
    main->SendTimeout(CustomerState(1022));
    EXPECT_TRUE(agent.sendQueue().count() == 0);
    EXPECT_TRUE(main->session().CompletionCd.isEmpty());
    main->blnWaitCQD = true;
    main->SendTimeout(CustomerState(1022));
    EXPECT_EQ(main->session().CompletionCd, QStringLiteral("4042"));
    EXPECT_EQ(completionsSent(), QStringList { QStringLiteral("4042") });
}

TEST_F(DispatcherStatesTest, SilentScannerAfterTheDepositOpenedIsAMachineFault)
{
    // The two documents already processed must turn up as the deposit's cheque count, so that
    // closing on a fault does not lose them.
    main->session().OkProcessedDoc = 2;
    main->SendTimeout(CustomerState(1023));
    EXPECT_FALSE(main->health().bScannerOK());
    EXPECT_EQ(main->deposit().tr.intttlchq, 2);
    // The deposit closes as out of service with a receipt: the card host is
    // told 4054, the transaction's end is logged, and the machine goes out of
    // service a second later.
    EXPECT_EQ(exceptions(),
        QStringList({ QStringLiteral("H 2136"), QStringLiteral("T 16"), QStringLiteral("S 2211") }));
    EXPECT_EQ(completionsSent(), QStringList { QStringLiteral("4054") });
    EXPECT_TRUE(main->deposit().tr.blncasprint);
    EXPECT_EQ(stateNumber(main->machine().NextState), 53);
    EXPECT_TRUE(main->machine().Timer1->isActive());
}

// The account choice by the numbers on the card.
TEST_F(DispatcherStatesTest, AccountChoiceByTheCardsNumbers)
{
    struct Case
    {
        int panType;
        short pan, san1, san2;
        qint32 state;
        const char *transType;
    };
    // Any further account on the card, san1 or san2, leads to a choice screen: 12 for type 1 and
    // 13 for type 3. The transaction type then stays empty until the customer has chosen. With the
    // card number alone there is nothing to choose, so the type is set to D or P at once and state
    // 9 follows.
    const Case cases[] = {
        { 1, 1, 0, 0, 9, "D" }, { 3, 1, 0, 0, 9, "P" }, { 1, 1, 1, 0, 12, "" },
        { 1, 1, 0, 1, 12, "" }, { 3, 1, 1, 0, 13, "" }, { 3, 1, 1, 1, 13, "" },
    };
    for (const Case &c : cases) {
        entered.clear();
        // A fresh record for each row; otherwise the D or P from an earlier row would still be
        // there where an empty type is expected.
        main->deposit().tr = TransHeadRecord {};
        main->session().CardInfo.Pan = QStringLiteral("1234567890123456");
        main->session().CardInfo.PanType = c.panType;
        main->session().CardInfo.PanFound = c.pan;
        main->session().CardInfo.San1Found = c.san1;
        main->session().CardInfo.San2Found = c.san2;
        main->session().CardInfo.San1 = QStringLiteral("000000000000");
        main->SendTimeout(CustomerState(1003));
        EXPECT_EQ(stateNumber(main->machine().state), c.state)
            << c.panType << c.pan << c.san1 << c.san2;
        EXPECT_EQ(main->deposit().tr.strtranstype, QLatin1String(c.transType));
        EXPECT_TRUE(customer->GetVariable(QStringLiteral("SAN1Fieldvar")).isEmpty());
    }
}

// The customer who stops answering: the exception and the cancel by the
// state the time-out came from.
TEST_F(DispatcherStatesTest, CustomerTimeoutByThePreviousState)
{
    struct Case
    {
        qint32 previous;
        const char *exception; // empty: none
        bool cancels;
    };
    // Three outcomes: an exception alone (the 2272 and 2269 rows), an exception with a cancel, and
    // for 5 and 101 neither, just a line in the log. Among the cancelling states the code tells
    // where the customer stopped, for example 2270 at state 9 and 2301 at state 10; only 12 and 13
    // share one.
    const Case cases[] = {
        { 6, "T 2272", false },   { 7, "T 2272", false },   { 8, "T 2272", false }, { 102, "T 2272", false },
        { 103, "T 2272", false }, { 104, "T 2272", false }, { 9, "T 2270", true },  { 10, "T 2301", true },
        { 12, "T 2141", true },   { 13, "T 2141", true },   { 23, "T 2268", true }, { 24, "T 2273", true },
        { 25, "T 2269", false },  { 28, "T 2269", false },  { 71, "T 2295", true }, { 5, "", false },
        { 101, "", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.previous);
        // Emptied for each row, because exceptions() is compared with this row's entries alone.
        execute(QStringLiteral("DELETE FROM EVENT_LOG"));
        logLines.clear();
        watchLog();
        // The journal keeps growing over the rows, so its length is noted and only the text after
        // it is searched for this row's cancel line.
        const qsizetype journalBefore = journalText().size();
        // Set directly instead of through SendTimeout, so the previous state's own hooks and timer
        // do not run; entering 54 then takes this value over as PrevState.
        main->machine().state = CustomerState(c.previous);
        main->SendTimeout(CustomerState(54));
        EXPECT_EQ(stateNumber(main->machine().PrevState), c.previous);
        // A cancelled transaction ends in the event log and the journal.
        QStringList expected;
        if (!QLatin1String(c.exception).isEmpty())
            expected << QLatin1String(c.exception);
        // A cancel adds T 16 after the exception; the order counts, since the lists are compared
        // as a whole.
        if (c.cancels)
            expected << QStringLiteral("T 16");
        EXPECT_EQ(exceptions(), expected);
        EXPECT_EQ(journalText().mid(journalBefore).contains(QStringLiteral("TRANSACTION CANCELLED\r\n")), c.cancels);
        // The log line and the exception exclude each other: the line is expected exactly when the
        // row names no exception.
        EXPECT_EQ(logged(QStringLiteral("Time out at prevstate ") + QString::number(c.previous)),
                  QLatin1String(c.exception).isEmpty());
        // Whatever the previous state was, 54 itself leads to 1001 after the 100K time.
        EXPECT_EQ(stateNumber(main->machine().NextState), 1001);
        EXPECT_EQ(main->machine().timeoutCount(), site.context().timers[QStringLiteral("100K")]);
        // The two calls cut both directions, the watcher's own signals and the logger's
        // connections into it, so that watchLog in the next row starts without connections left
        // over from this one.
        logWatcher.disconnect();
        QObject::disconnect(&frmLogger::instance(), nullptr, &logWatcher, nullptr);
    }
}

} // namespace
