#include "tests/kiosk/controller/ControllerFixture.h"

#include "kiosk/foundation/ProgramFlags.h"

#include <QTimer>

namespace {

class StateDriverTest : public ControllerFixture
{
protected:
    void tick(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            main->Timer1_Timer();
    }
    void customerOnScreen()
    {
        main->CardInfo.CardAccess = true;
        main->CardInfo.HolderName = QStringLiteral("SOMCHAI");
        customer->SetVariable(QStringLiteral("AccNameFieldvar"), QStringLiteral("SOMCHAI"));
    }
};

TEST_F(StateDriverTest, SendTimeoutEntersAtOnceAndDropsTheCountdown)
{
    main->SetTimeout(54, 5);
    main->SendTimeout(9);
    EXPECT_EQ(main->state, 9);
    EXPECT_EQ(main->PrevState, 0);
    EXPECT_EQ(main->entered, QList<qint32>({ 9 }));
    EXPECT_FALSE(main->Timer1->isActive());
    EXPECT_EQ(main->Timer1->interval(), 0);
    EXPECT_EQ(customer->currentLabel(), QStringLiteral("K01"));
}

TEST_F(StateDriverTest, CountdownOfNSecondsEntersAtTheNthTick)
{
    for (qint16 seconds : { 1, 2, 5 }) {
        main->entered.clear();
        main->SetTimeout(37, seconds);
        EXPECT_TRUE(main->Timer1->isActive());
        EXPECT_EQ(main->Timer1->interval(), 1000);
        tick(seconds - 1);
        EXPECT_TRUE(main->entered.isEmpty()) << seconds;
        tick();
        EXPECT_EQ(main->entered, QList<qint32>({ 37 })) << seconds;
        EXPECT_FALSE(main->Timer1->isActive());
        EXPECT_EQ(main->Timer1->interval(), 0);
    }
}

TEST_F(StateDriverTest, SetTimeoutZeroKeepsTheRunningCountdownForTheNewPendingState)
{
    main->SetTimeout(54, 3);
    tick();
    main->SetTimeout(1009, 0);
    EXPECT_EQ(main->NextState, 1009);
    EXPECT_EQ(main->timeoutCount(), 2);
    tick(2);
    EXPECT_EQ(main->entered, QList<qint32>({ 1009 }));
}

TEST_F(StateDriverTest, SetTimeoutZeroWithoutCountdownEntersNothing)
{
    main->SetTimeout(38, 0);
    EXPECT_EQ(main->NextState, 38);
    EXPECT_FALSE(main->Timer1->isActive());
    EXPECT_TRUE(main->entered.isEmpty());
}

TEST_F(StateDriverTest, ResetTimeoutRestartsTheCountdownFromItsFullLength)
{
    main->SetTimeout(54, 3);
    tick(2);
    main->ResetTimeout();
    EXPECT_EQ(main->timeoutCount(), 3);
    tick(2);
    EXPECT_TRUE(main->entered.isEmpty());
    tick();
    EXPECT_EQ(main->entered, QList<qint32>({ 54 }));
}

TEST_F(StateDriverTest, ResetTimeoutWithoutCountdownOnlyChangesTheCount)
{
    main->SetTimeout(37, 4);
    tick(4);
    main->entered.clear();
    main->ResetTimeout();
    EXPECT_EQ(main->timeoutCount(), 4);
    EXPECT_FALSE(main->Timer1->isActive());
    EXPECT_TRUE(main->entered.isEmpty());
}

TEST_F(StateDriverTest, OutOfServiceRefusesSendTimeoutOnly)
{
    main->SendTimeout(53);
    main->SetTimeout(1001, 3);
    customerOnScreen();
    main->SendTimeout(1001);
    // The customer is forgotten, but the machine stays out of service and
    // the countdown runs on.
    EXPECT_FALSE(main->CardInfo.CardAccess);
    EXPECT_EQ(main->wrongAccCount(), 0);
    EXPECT_EQ(customer->GetVariable(QStringLiteral("AccNameFieldvar")), QString());
    EXPECT_TRUE(main->CardInfo.HolderName.isEmpty());
    EXPECT_EQ(main->state, 53);
    EXPECT_EQ(main->NextState, 1001);
    EXPECT_TRUE(main->Timer1->isActive());
    tick(3);
    EXPECT_EQ(main->state, 1001);
}

TEST_F(StateDriverTest, SendTimeout53In53ClearsOnlyTheAccessFlags)
{
    main->SendTimeout(53);
    main->entered.clear();
    customerOnScreen();
    main->SendTimeout(53);
    EXPECT_FALSE(main->CardInfo.CardAccess);
    EXPECT_EQ(customer->GetVariable(QStringLiteral("AccNameFieldvar")), QStringLiteral("SOMCHAI"));
    EXPECT_EQ(main->CardInfo.HolderName, QStringLiteral("SOMCHAI"));
    EXPECT_TRUE(main->entered.isEmpty());
}

TEST_F(StateDriverTest, ResetStatesClearTheCustomerOthersDoNot)
{
    struct Case
    {
        qint32 state;
        bool viaSetTimeout;
        bool clears;
    };
    const Case cases[] = {
        { 0, false, true },    { 1, false, true }, { 2, true, true }, { 1001, false, true },
        { 1002, true, true },  { 5, false, false }, { 9, true, false }, { 1003, false, false },
    };
    for (const Case &c : cases) {
        customerOnScreen();
        main->CardInfo.HasSan1 = true;
        main->CardInfo.HasSan2 = true;
        main->CardInfo.HasSecondAccount = true;
        if (c.viaSetTimeout)
            main->SetTimeout(c.state, 0);
        else
            main->SendTimeout(c.state);
        EXPECT_EQ(main->CardInfo.CardAccess, !c.clears) << c.state;
        EXPECT_EQ(main->CardInfo.HolderName.isEmpty(), c.clears) << c.state;
        EXPECT_EQ(customer->GetVariable(QStringLiteral("AccNameFieldvar")).isEmpty(), c.clears) << c.state;
        const bool secondaryCleared = !main->CardInfo.HasSan1 && !main->CardInfo.HasSan2
                                      && !main->CardInfo.HasSecondAccount;
        EXPECT_EQ(secondaryCleared, c.clears && c.viaSetTimeout) << c.state;
    }
}

TEST_F(StateDriverTest, CustomerTimeoutIsLoggedWithTheStateItCameFrom)
{
    main->SendTimeout(9);
    main->SetTimeout(54, 1);
    tick();
    ASSERT_FALSE(logLines.isEmpty());
    EXPECT_TRUE(logLines.last().startsWith(QStringLiteral("E ")));
    EXPECT_TRUE(logLines.last().endsWith(QStringLiteral(":Timeout !!9")));
    EXPECT_EQ(main->state, 54);
}

// A state's work that enters another state runs it to its end inside.
class NestingMain : public RecordingMain
{
public:
    using RecordingMain::RecordingMain;

protected:
    void PANELTIMEOUT() override
    {
        RecordingMain::PANELTIMEOUT();
        if (state == 1012) {
            SendTimeout(37);
            afterInner = state;
            SetTimeout(1001, 2);
        }
    }

public:
    qint32 afterInner = -1;
};

TEST_F(StateDriverTest, NestedEntryRunsTheInnerStateFirst)
{
    main.reset();
    NestingMain nesting(devices.with(agentPort, screen, host));
    nesting.SendTimeout(1012);
    EXPECT_EQ(nesting.entered, QList<qint32>({ 1012, 37 }));
    EXPECT_EQ(nesting.afterInner, 37);
    EXPECT_EQ(nesting.PrevState, 1012);
    EXPECT_TRUE(nesting.Timer1->isActive());
    EXPECT_EQ(nesting.NextState, 1001);
}

} // namespace
