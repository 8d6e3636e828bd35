/*
 * Checks the scripted customer, who answers the kiosk's screens from a JSON scenario that gives
 * each screen label a list of answers. An answer can set movie fields, send a command or touch a
 * file, and each showing of the label uses one up. In the window tests the engine enters a state,
 * the window shows its label, and the answer returns through the window as a command that moves
 * the engine on. The tests therefore wait for the effect before they check it.
 */
#include "tests/kiosk/controller/WindowFixture.h"

#include "platform/WaitUntil.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(CustomerScenarioTest, ParsesAnswersAndRefusesWhatIsNoScenario)
{
    CustomerScenario scenario;
    QString error;
    ASSERT_TRUE(scenario.parse(R"({
        "J02": [ null, { "set": { "AccFieldvar": "123" }, "command": "Confirm", "args": "ENTERACC_STA" } ],
        "A01B": [ { "command": "BeginTrans" } ]
    })",
                               &error))
        << error.toStdString();
    // Answers come out in order: null gives one with an empty command, then comes the Confirm, and
    // a third call on the used-up list gives an empty answer instead of an error.
    EXPECT_TRUE(scenario.next(QStringLiteral("J02")).command.isEmpty());
    const CustomerScenario::Answer answer = scenario.next(QStringLiteral("J02"));
    EXPECT_EQ(answer.command, QStringLiteral("Confirm"));
    EXPECT_EQ(answer.args, QStringLiteral("ENTERACC_STA"));
    ASSERT_EQ(answer.set.size(), 1);
    EXPECT_EQ(answer.set.first(), qMakePair(QStringLiteral("AccFieldvar"), QStringLiteral("123")));
    EXPECT_TRUE(scenario.next(QStringLiteral("J02")).command.isEmpty());
    EXPECT_EQ(scenario.next(QStringLiteral("A01B")).args, QString());

    // Refused in turn: an array at the top level, JSON that is cut off, a label whose value is an
    // object instead of a list, and an answer with args but no command.
    for (const char *bad : { "[1]", "{", R"({"J01": {"command": "x"}})", R"({"J01": [ {"args": "English"} ]})" }) {
        CustomerScenario refused;
        EXPECT_FALSE(refused.parse(bad, &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}

class ScriptedCustomerTest : public WindowFixture
{
};

TEST_F(ScriptedCustomerTest, CustomerAnswersEachScreenAsTheScenarioSays)
{
    CustomerScenario scenario;
    ASSERT_TRUE(scenario.parse(R"({
        "A01B": [ { "command": "BeginTrans" } ],
        "J01":  [ { "command": "SelLanguage", "args": "English" } ],
        "K01":  [ { "set": { "DepAmtFieldvar": "1,500.00" }, "command": "Confirm", "args": "ENTERAMT_STA" } ],
        "A13":  [ { "command": "Cancel", "args": "ADD_REF_PROMPT_STA" } ]
    })"));
    auto *scripted = new ScriptedCustomer(scenario);
    // The movie must be in place before the first state is entered, or the scripted customer would
    // miss that screen.
    customerWindow().setMovie(scripted);

    main->SendTimeout(CustomerState(2));
    ASSERT_TRUE(waitUntil([&] { return stateNumber(main->machine().state) == 5; }, 2000));
    ASSERT_TRUE(waitUntil([&] { return main->calls.contains(QStringLiteral("BeforeSelPaymentState")); }, 2000));
    EXPECT_EQ(customerWindow().CurrLang, 1);

    // The test makes this jump itself. The K01 answer then confirms the amount, which leads to 71,
    // and the Cancel sent from there leads to 4.
    main->SendTimeout(CustomerState(9));
    ASSERT_TRUE(waitUntil([&] { return stateNumber(main->machine().state) == 4; }, 2000));
    EXPECT_EQ(main->entered, QList<qint32>({ 2, 5, 9, 71, 4 }));
    // The amount is held in hundredths: 1,500.00 typed becomes 150000.
    EXPECT_EQ(main->deposit().tr.curttlamt, 150000);
    EXPECT_EQ(scripted->labelsShown(),
              QStringList({ QStringLiteral("A01B"), QStringLiteral("J01"), QStringLiteral("K01"), QStringLiteral("A13"),
                            QStringLiteral("A03") }));
    // Command and argument are joined by a blank, so BeginTrans without an argument ends in one.
    EXPECT_EQ(scripted->commandsSent(),
              QStringList({ QStringLiteral("BeginTrans "), QStringLiteral("SelLanguage English"),
                            QStringLiteral("Confirm ENTERAMT_STA"), QStringLiteral("Cancel ADD_REF_PROMPT_STA") }));
}

TEST_F(ScriptedCustomerTest, CustomerSignalsTheCardReaderByTouchingAFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The folder is new and empty, so the file can only appear through the customer's touch.
    const QString signal = folder.filePath(QStringLiteral("card"));
    CustomerScenario scenario;
    ASSERT_TRUE(scenario.parse(QStringLiteral(R"({ "A01A": [ { "touch": "%1" } ] })").arg(signal).toUtf8()));
    auto *scripted = new ScriptedCustomer(scenario);
    customerWindow().setMovie(scripted);

    main->SendTimeout(CustomerState(1));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(signal); }, 2000));
    EXPECT_EQ(scripted->filesTouched(), QStringList({ signal }));
    EXPECT_TRUE(scripted->commandsSent().isEmpty());
    // Shown again, the screen gets no second signal: the answers are used up.
    QFile::remove(signal);
    main->SendTimeout(CustomerState(1));
    // When nothing is to happen there is no condition to wait for; this pause gives an unwanted
    // second touch time to show.
    waitFor(20);
    EXPECT_FALSE(QFile::exists(signal));
}

TEST_F(ScriptedCustomerTest, CustomerInTheKioskKeepsNoHistoryButStillAnswers)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("customer.json"));
    QFile json(file);
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(R"({ "J01": [ { "command": "SelLanguage", "args": "English" } ] })");
    // Closing writes out the buffered text before the customer reads the file by its path.
    json.close();
    qputenv("ZARN_CUSTOMER_SCENARIO", file.toUtf8());
    QString error;
    ScriptedCustomer *scripted = ScriptedCustomer::fromEnvironment(&error);
    // Unset before the assertion, since a failing ASSERT leaves the test at once and the variable
    // would stay for later tests in the same process.
    qunsetenv("ZARN_CUSTOMER_SCENARIO");
    ASSERT_NE(scripted, nullptr) << error.toStdString();
    customerWindow().setMovie(scripted);

    main->SendTimeout(CustomerState(5));
    ASSERT_TRUE(waitUntil([&] { return main->calls.contains(QStringLiteral("BeforeSelPaymentState")); }, 2000));
    EXPECT_EQ(customerWindow().CurrLang, 1);
    // A run of a thousand deposits leaves nothing behind in the kiosk.
    EXPECT_TRUE(scripted->labelsShown().isEmpty());
    EXPECT_TRUE(scripted->commandsSent().isEmpty());
    EXPECT_TRUE(scripted->moviesLoaded().isEmpty());
}

TEST_F(ScriptedCustomerTest, DemoCustomerScenarioIsValid)
{
    CustomerScenario scenario;
    QString error;
    // ZARN_SOURCE_DIR must expand to a string literal, because the compiler joins it with the path
    // after it.
    EXPECT_TRUE(scenario.load(QStringLiteral(ZARN_SOURCE_DIR "/data/demo/customer.json"), &error))
        << error.toStdString();
}

TEST_F(ScriptedCustomerTest, CustomerWhoWaitsLetsTheScreenTimeOut)
{
    CustomerScenario scenario;
    ASSERT_TRUE(scenario.parse(R"({ "J01": [ null ] })"));
    auto *scripted = new ScriptedCustomer(scenario);
    customerWindow().setMovie(scripted);
    main->SendTimeout(CustomerState(5));
    // Replaces the wait that state 5 armed with one of 2 seconds, so that two timer ticks called
    // by hand run it out without real waiting.
    main->SetTimeout(CustomerState(54), 2);
    waitFor(20);
    EXPECT_TRUE(scripted->commandsSent().isEmpty());
    main->machine().Timer1_Timer();
    main->machine().Timer1_Timer();
    EXPECT_EQ(stateNumber(main->machine().state), 54);
    EXPECT_EQ(scripted->currentLabel(), QStringLiteral("H01"));
}

} // namespace
