#include "tests/kiosk/controller/engine/EngineFixture.h"

#include "kiosk/foundation/ProgramFlags.h"

#include <QTimer>

// The driver of the customer state machine: a state entered at once or
// after a countdown of whole seconds, the countdown restarted by each key,
// and the customer forgotten on the reset states. The time-outs are those
// the program starts with (0 s): the states' own countdowns arm nothing.

namespace {

class StateDriverTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        watchLog();
    }
    void customerOnScreen()
    {
        main->session().CardInfo.CardAccess = true;
        main->session().CardInfo.HolderName = QStringLiteral("SOMCHAI");
        customer->SetVariable(QStringLiteral("AccNameFieldvar"), QStringLiteral("SOMCHAI"));
    }
};

TEST_F(StateDriverTest, SendTimeoutEntersAtOnceAndDropsTheCountdown)
{
    main->SetTimeout(CustomerState(54), 5);
    main->SendTimeout(CustomerState(9));
    EXPECT_EQ(stateNumber(main->machine().state), 9);
    EXPECT_EQ(stateNumber(main->machine().PrevState), 0);
    EXPECT_EQ(entered, QList<qint32>({ 9 }));
    EXPECT_FALSE(main->machine().Timer1->isActive());
    EXPECT_EQ(main->machine().Timer1->interval(), 0);
    EXPECT_EQ(customer->currentLabel(), QStringLiteral("K01"));
}

TEST_F(StateDriverTest, CountdownOfNSecondsEntersAtTheNthTick)
{
    for (qint16 seconds : { 1, 2, 5 }) {
        entered.clear();
        main->SetTimeout(CustomerState(37), seconds);
        EXPECT_TRUE(main->machine().Timer1->isActive());
        EXPECT_EQ(main->machine().Timer1->interval(), 1000);
        tick(seconds - 1);
        EXPECT_TRUE(entered.isEmpty()) << seconds;
        tick();
        EXPECT_EQ(entered, QList<qint32>({ 37 })) << seconds;
        EXPECT_FALSE(main->machine().Timer1->isActive());
        EXPECT_EQ(main->machine().Timer1->interval(), 0);
    }
}

TEST_F(StateDriverTest, SetTimeoutZeroKeepsTheRunningCountdownForTheNewPendingState)
{
    main->SetTimeout(CustomerState(54), 3);
    tick();
    main->SetTimeout(CustomerState(1009), 0);
    EXPECT_EQ(stateNumber(main->machine().NextState), 1009);
    EXPECT_EQ(main->machine().timeoutCount(), 2);
    tick(2);
    EXPECT_EQ(entered, QList<qint32>({ 1009 }));
}

TEST_F(StateDriverTest, SetTimeoutZeroWithoutCountdownEntersNothing)
{
    main->SetTimeout(CustomerState(38), 0);
    EXPECT_EQ(stateNumber(main->machine().NextState), 38);
    EXPECT_FALSE(main->machine().Timer1->isActive());
    EXPECT_TRUE(entered.isEmpty());
}

TEST_F(StateDriverTest, ResetTimeoutRestartsTheCountdownFromItsFullLength)
{
    main->SetTimeout(CustomerState(54), 3);
    tick(2);
    main->ResetTimeout();
    EXPECT_EQ(main->machine().timeoutCount(), 3);
    tick(2);
    EXPECT_TRUE(entered.isEmpty());
    tick();
    EXPECT_EQ(entered, QList<qint32>({ 54 }));
}

TEST_F(StateDriverTest, ResetTimeoutWithoutCountdownOnlyChangesTheCount)
{
    main->SetTimeout(CustomerState(37), 4);
    tick(4);
    entered.clear();
    main->ResetTimeout();
    EXPECT_EQ(main->machine().timeoutCount(), 4);
    EXPECT_FALSE(main->machine().Timer1->isActive());
    EXPECT_TRUE(entered.isEmpty());
}

TEST_F(StateDriverTest, OutOfServiceRefusesSendTimeoutOnly)
{
    main->SendTimeout(CustomerState(53));
    main->SetTimeout(CustomerState(1001), 3);
    customerOnScreen();
    main->SendTimeout(CustomerState(1001));
    // The customer is forgotten, but the machine stays out of service and
    // the countdown runs on.
    EXPECT_FALSE(main->session().CardInfo.CardAccess);
    EXPECT_EQ(main->answers().wrongAccCount(), 0);
    EXPECT_EQ(customer->GetVariable(QStringLiteral("AccNameFieldvar")), QString());
    EXPECT_TRUE(main->session().CardInfo.HolderName.isEmpty());
    EXPECT_EQ(stateNumber(main->machine().state), 53);
    EXPECT_EQ(stateNumber(main->machine().NextState), 1001);
    EXPECT_TRUE(main->machine().Timer1->isActive());
    tick(3);
    // The return to idle, then the welcome screen of a kiosk without a card
    // reader.
    EXPECT_EQ(entered, QList<qint32>({ 53, 1001, 2 }));
}

TEST_F(StateDriverTest, SendTimeout53In53ClearsOnlyTheAccessFlags)
{
    main->SendTimeout(CustomerState(53));
    entered.clear();
    customerOnScreen();
    main->SendTimeout(CustomerState(53));
    EXPECT_FALSE(main->session().CardInfo.CardAccess);
    EXPECT_EQ(customer->GetVariable(QStringLiteral("AccNameFieldvar")), QStringLiteral("SOMCHAI"));
    EXPECT_EQ(main->session().CardInfo.HolderName, QStringLiteral("SOMCHAI"));
    EXPECT_TRUE(entered.isEmpty());
}

TEST_F(StateDriverTest, ResetStatesClearTheCustomerOthersDoNot)
{
    // The secondary accounts are forgotten only when a reset state is armed
    // with SetTimeout: the welcome screen arms the advertisements so.
    struct Case
    {
        qint32 state;
        bool viaSetTimeout;
        bool clears;
        bool secondaryCleared;
    };
    const Case cases[] = {
        { 0, false, true, false },    { 1, false, true, true },     { 2, true, true, true },
        { 1001, false, true, true },  { 1002, true, true, true },
        { 5, false, false, false },   { 9, true, false, false },    { 1003, false, false, false },
    };
    for (const Case &c : cases) {
        customerOnScreen();
        main->session().CardInfo.HasSan1 = true;
        main->session().CardInfo.HasSan2 = true;
        main->session().CardInfo.HasSecondAccount = true;
        if (c.viaSetTimeout)
            main->SetTimeout(CustomerState(c.state), 0);
        else
            main->SendTimeout(CustomerState(c.state));
        EXPECT_EQ(main->session().CardInfo.CardAccess, !c.clears) << c.state;
        EXPECT_EQ(main->session().CardInfo.HolderName.isEmpty(), c.clears) << c.state;
        EXPECT_EQ(customer->GetVariable(QStringLiteral("AccNameFieldvar")).isEmpty(), c.clears) << c.state;
        const bool secondaryCleared = !main->session().CardInfo.HasSan1
            && !main->session().CardInfo.HasSan2 && !main->session().CardInfo.HasSecondAccount;
        EXPECT_EQ(secondaryCleared, c.secondaryCleared) << c.state;
    }
}

TEST_F(StateDriverTest, CustomerTimeoutIsLoggedWithTheStateItCameFrom)
{
    main->SendTimeout(CustomerState(9));
    main->SetTimeout(CustomerState(54), 1);
    logLines.clear();
    tick();
    // The first line of the time-out names the state the customer left.
    ASSERT_FALSE(logLines.isEmpty());
    EXPECT_TRUE(logLines.first().startsWith(QStringLiteral("E ")));
    EXPECT_TRUE(logLines.first().endsWith(QStringLiteral(":Timeout !!9")));
    EXPECT_EQ(stateNumber(main->machine().state), 54);
}

// A state's work that enters another state runs it to its end inside: the
// reinsert screen's time-out cancels, and the cancelled state's work is done
// before the outer state's goes on.
TEST_F(StateDriverTest, NestedEntryRunsTheInnerStateFirst)
{
    devices.cardReader.calls.clear();
    main->SendTimeout(CustomerState(1012));
    EXPECT_EQ(entered, QList<qint32>({ 1012, 37 }));
    EXPECT_EQ(stateNumber(main->machine().PrevState), 1012);
    EXPECT_EQ(stateNumber(main->machine().state), 37);
    // The inner state's countdown is what stays armed.
    EXPECT_EQ(stateNumber(main->machine().NextState), 1001);
    // The inner state ended the card reader's transaction.
    EXPECT_EQ(devices.cardReader.calls, QStringList { QStringLiteral("transactionEnd") });
}

} // namespace
