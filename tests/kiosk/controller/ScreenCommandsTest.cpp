/*
 * Drives the customer window through FlashStart_FSCommand, the way its movie does, and compares
 * the engine calls that come out with expected text. The window gets a RecordingCommands as its
 * engine, which keeps the calls as strings, and a ScriptedCustomer with an empty scenario as its
 * movie, so that the test alone sends commands. Values travel through the movie's variables: a
 * test sets them before the command, because the window reads them while it handles it. The record
 * grows for the length of a test, so loops clear it before each send.
 */
#include "kiosk/controller/frmBScreen.h"
#include "kiosk/foundation/SystemParameters.h"
#include "sim/customer/ScriptedCustomer.h"
#include "tests/kiosk/controller/EngineDoubles.h"
#include "tests/support/TempSite.h"

#include <gtest/gtest.h>

// The customer window's commands: what the movie sent goes to the engine as
// its commands, with the values read from the movie's fields.

namespace {

class ScreenCommandsTest : public ::testing::Test
{
protected:
    // A failed ASSERT_TRUE here makes gtest skip the test body, so no test runs against a site
    // that did not start. Nothing in this class deletes the customer; the plain pointer is kept to
    // read variables and loaded movies after the window has been given the movie.
    void SetUp() override
    {
        ASSERT_TRUE(site.isValid() && site.start()) << site.error().toStdString();
        window = std::make_unique<frmBScreen>(site.context(), commands, [this] { ++advertsClosed; });
        customer = new ScriptedCustomer(CustomerScenario {});
        window->setMovie(customer);
    }
    void send(const QString &command, const QString &args) { window->FlashStart_FSCommand(command, args); }
    QString var(const QString &name) const { return customer->GetVariable(name); }
    void setVar(const QString &name, const QString &value) { customer->SetVariable(name, value); }

    // The order of these members matters: they are destroyed in reverse, so the window goes before
    // the recorder and the site it was built with.
    TempSite site;
    RecordingCommands commands;
    std::unique_ptr<frmBScreen> window;
    ScriptedCustomer *customer = nullptr;
    int advertsClosed = 0;
};

// Each command and what it sends the engine.
TEST_F(ScreenCommandsTest, CommandTable)
{
    struct Case
    {
        const char *command;
        const char *args;
        // The whole record expected after one command; an empty list means that the engine must
        // hear nothing.
        QStringList calls;
    };
    // Cancel hands on even a name that is no screen, whereas Confirm and Clear stay silent for a
    // screen they have no action for. Command names are matched by exact case: "confirm" does
    // nothing where "Confirm" with the same screen sends SendTimeout 10.
    const Case cases[] = {
        { "BeginTrans", "", { QStringLiteral("SendTimeout 5") } },
        { "SelPayment", "Deposit", { QStringLiteral("SendTimeout 6") } },
        { "SelPayment", "CreditCard", { QStringLiteral("SendTimeout 102") } },
        { "SelPayment", "Cheque", {} },
        { "Confirm", "ADD_REF_PROMPT_STA", { QStringLiteral("SendTimeout 10") } },
        { "Confirm", "RETRY_EXCEED_STA", { QStringLiteral("ReenteramtOptionState") } },
        { "Confirm", "RETRY_PROMPT_STA", { QStringLiteral("ContinueTransaction"), QStringLiteral("SetTimeout 1023 34") } },
        { "Confirm", "NEXT_TRANS_PROMPT_STA", { QStringLiteral("NextTransaction False") } },
        { "Confirm", "RETRY_EXCEED_NOCHQ_STA", { QStringLiteral("ReenteramtOptionState") } },
        { "Confirm", "NEXTBUSSDT_STA", { QStringLiteral("confirmGoingOn True") } },
        { "Confirm", "NOCAS_PRINT_STA", { QStringLiteral("confirmGoingOn False") } },
        { "Confirm", "TRX_PROBLEM", {} },
        { "Cancel", "ENTERACC_STA", { QStringLiteral("cancel ENTERACC_STA") } },
        { "Cancel", "TRANS_3P_PRINT_STA", { QStringLiteral("cancel TRANS_3P_PRINT_STA") } },
        { "Cancel", "NOT_A_SCREEN", { QStringLiteral("cancel NOT_A_SCREEN") } },
        { "Clear", "REENTERAMT_STA", { QStringLiteral("SetTimeout 1013 1") } },
        { "Clear", "ENTERAMT_STA", {} },
        { "AccSel", "SAN2", { QStringLiteral("selectAccount SAN2") } },
        { "Print", "ENGIMAGE", { QStringLiteral("PrnCASwImage True 1") } },
        { "Print", "CHIIMAGE", { QStringLiteral("PrnCASwImage True 2") } },
        { "Print", "IMAGE", { QStringLiteral("PrnCASwImage True 0") } },
        { "Print", "NOIMAGE", { QStringLiteral("PrnCASwImage False 0") } },
        { "Print", "TRANS_TOUT_XTRY_STA", { QStringLiteral("PrnCASwImage True 0") } },
        { "Print", "TRANS_XOUTPUT_STA", { QStringLiteral("PrnCASwImage True 0") } },
        { "Print", "TRANS_XFEEDER_STA", { QStringLiteral("PrnCASwImage True 0") } },
        { "Print", "TRANS_XORDER_STA", { QStringLiteral("SafeOutOfOrder True") } },
        { "Print", "TRANS_XORDER_XPRN_STA", {} },
        { "KeyPad", "7", { QStringLiteral("ResetTimeout") } },
        { "confirm", "ADD_REF_PROMPT_STA", {} },
        { "Unknown", "", {} },
    };
    // The RETRY_PROMPT_STA row depends on this value: 30 seconds for 100B plus 4 gives the 34 in
    // "SetTimeout 1023 34".
    site.context().timers.set(QStringLiteral("100B"), 30);
    for (const Case &c : cases) {
        const QString what = QLatin1String(c.command) + QLatin1Char(' ') + QLatin1String(c.args);
        commands.calls.clear();
        send(QLatin1String(c.command), QLatin1String(c.args));
        EXPECT_EQ(commands.calls, c.calls) << what.toStdString();
    }
}

TEST_F(ScreenCommandsTest, BeginningATransactionEndsTheAdvertisementsFirst)
{
    send(QStringLiteral("BeginTrans"), QString());
    // The counter is raised by the callback that SetUp gave the window, so one BeginTrans must
    // call it exactly once.
    EXPECT_EQ(advertsClosed, 1);
    EXPECT_EQ(commands.calls, QStringList { QStringLiteral("SendTimeout 5") });
}

TEST_F(ScreenCommandsTest, NoChequeAfterTheRetriesEndsTheTransaction)
{
    // With this flag at its default the same command gives ReenteramtOptionState, as the command
    // table shows; set, it leads to state 37 instead.
    commands.retriesUsedUp = true;
    send(QStringLiteral("Confirm"), QStringLiteral("RETRY_EXCEED_NOCHQ_STA"));
    EXPECT_EQ(commands.calls, QStringList { QStringLiteral("SendTimeout 37") });
}

TEST_F(ScreenCommandsTest, AccountScreensHandTheTypedNumberOn)
{
    // The five screens share one path: the number is read from AccFieldvar, kept in TypedNumber
    // and passed on with the screen's name. The field is written anew in each round, so the loop
    // does not depend on what the window leaves in it.
    for (const char *screen : { "ENTERACC_STA", "ENTERCCNUM_STA", "INVALID_ACC_STA", "INVALID_CCNUM_STA", "NO_ACC_STA" }) {
        commands.calls.clear();
        setVar(QStringLiteral("AccFieldvar"), QStringLiteral("9876543210"));
        send(QStringLiteral("Confirm"), QLatin1String(screen));
        EXPECT_EQ(window->TypedNumber, QStringLiteral("9876543210"));
        EXPECT_EQ(commands.calls, QStringList { QStringLiteral("CheckAccState 9876543210 ") + QLatin1String(screen) });
    }
}

// The typed fields go to the engine as typed; an amount without its
// thousands separators.
TEST_F(ScreenCommandsTest, TypedFieldsAreHandedOn)
{
    // Only this first amount loses its separators: 12,345.50 arrives as 12345.50, while the
    // re-entered 9,500.25 keeps its comma and must be handled in that form by
    // confirmReenteredAmount.
    setVar(QStringLiteral("DepAmtFieldvar"), QStringLiteral("12,345.50"));
    send(QStringLiteral("Confirm"), QStringLiteral("ENTERAMT_STA"));
    setVar(QStringLiteral("RefNoFieldvar"), QStringLiteral("  INV-42 "));
    send(QStringLiteral("Confirm"), QStringLiteral("ENTERREF_STA"));
    setVar(QStringLiteral("RefNoFieldvar"), QStringLiteral("555"));
    send(QStringLiteral("Confirm"), QStringLiteral("REENTERREF_STA"));
    setVar(QStringLiteral("AdjAmtvar"), QStringLiteral("9,500.25"));
    send(QStringLiteral("Confirm"), QStringLiteral("REENTERAMT_STA"));
    // The three blanks before INV-42 are the recorder's separator and the two typed ones; the
    // blank at the end survives as well.
    EXPECT_EQ(commands.calls, QStringList({ QStringLiteral("confirmAmount 12345.50"),
                                            QStringLiteral("confirmReference   INV-42 "),
                                            QStringLiteral("confirmReference 555"),
                                            QStringLiteral("confirmReenteredAmount 9,500.25") }));
    EXPECT_EQ(window->strTypedRef, QStringLiteral("555"));
    // A refused reference is not kept as typed.
    commands.referenceAccepted = false;
    // The field still holds 555 from the step before, so an empty strTypedRef can only come from
    // the refusal.
    send(QStringLiteral("Confirm"), QStringLiteral("ENTERREF_STA"));
    EXPECT_TRUE(window->strTypedRef.isEmpty());
}

TEST_F(ScreenCommandsTest, CancelOfTheNextTransactionPromptForgetsTheName)
{
    setVar(QStringLiteral("AccNameFieldvar"), QStringLiteral("SOMCHAI"));
    // Counter-check: a Cancel from another screen leaves the name in place. Both cancels reach the
    // engine all the same.
    send(QStringLiteral("Cancel"), QStringLiteral("ENTERAMT_STA"));
    EXPECT_EQ(var(QStringLiteral("AccNameFieldvar")), QStringLiteral("SOMCHAI"));
    send(QStringLiteral("Cancel"), QStringLiteral("NEXT_TRANS_PROMPT_STA"));
    EXPECT_EQ(var(QStringLiteral("AccNameFieldvar")), QString());
    EXPECT_EQ(commands.calls, QStringList({ QStringLiteral("cancel ENTERAMT_STA"),
                                            QStringLiteral("cancel NEXT_TRANS_PROMPT_STA") }));
}

TEST_F(ScreenCommandsTest, ReenterAmtShowsBothAmountsUnlessNegative)
{
    setVar(QStringLiteral("AdjAmtvar"), QStringLiteral("1234.5"));
    setVar(QStringLiteral("RetAmtvar"), QStringLiteral("20"));
    // The negative amount has to come first; after the second command the field would be filled
    // and the check for an empty one would mean nothing. The second command shows the format:
    // 1234.5 becomes 1,234.50 and 20 becomes 20.00.
    send(QStringLiteral("ReenterAmt"), QStringLiteral("-1"));
    EXPECT_EQ(var(QStringLiteral("realAdjAmtFieldvar")), QString());
    send(QStringLiteral("ReenterAmt"), QStringLiteral("1234.5"));
    EXPECT_EQ(var(QStringLiteral("realAdjAmtFieldvar")), QStringLiteral("1,234.50"));
    EXPECT_EQ(var(QStringLiteral("RetAmtFieldvar")), QStringLiteral("20.00"));
    EXPECT_TRUE(commands.calls.isEmpty());
}

TEST_F(ScreenCommandsTest, LanguageChoiceLoadsTheMovieThenAsksForPayment)
{
    for (const char *choice : { "English", "english", "Chinese" }) {
        commands.calls.clear();
        send(QStringLiteral("SelLanguage"), QLatin1String(choice));
        // Exact case decides here too: "english" is taken as the other language, 2. That is why
        // three choices make two loads: English loads the first movie, english the Chinese one,
        // and Chinese finds that one already there.
        const bool english = QLatin1String(choice) == QLatin1String("English");
        EXPECT_EQ(window->CurrLang, english ? 1 : 2) << choice;
        EXPECT_TRUE(customer->movieFile().endsWith(english ? QStringLiteral("ZarnKioskEn.qml")
                                                           : QStringLiteral("ZarnKioskCh.qml")))
            << choice;
        EXPECT_EQ(commands.calls, QStringList { QStringLiteral("BeforeSelPaymentState") }) << choice;
    }
    // The same language twice loads the movie once.
    EXPECT_EQ(customer->moviesLoaded().size(), 2);
}

} // namespace
