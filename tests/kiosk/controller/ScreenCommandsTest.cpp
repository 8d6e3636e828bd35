#include "tests/kiosk/controller/WindowFixture.h"

#include "kiosk/foundation/ProgramFlags.h"

#include <QTimer>

namespace {

class ScreenCommandsTest : public WindowFixture
{
protected:
    void send(const QString &command, const QString &args)
    {
        frmBScreen::instance().FlashStart_FSCommand(command, args);
    }
    QString var(const QString &name) const { return customer->GetVariable(name); }
    void setVar(const QString &name, const QString &value) { customer->SetVariable(name, value); }
    qint32 lastEntered() const { return main->entered.isEmpty() ? -1 : main->entered.last(); }
};

// Commands whose whole effect is a state entered at once, a state armed to
// follow, or calls of the engine's procedures.
TEST_F(ScreenCommandsTest, CommandTable)
{
    struct Case
    {
        const char *command;
        const char *args;
        qint32 entered; // -1: none
        qint32 pending; // armed with SetTimeout (-1: none)
        QStringList calls;
    };
    const QString aex = QStringLiteral("LogException AEX T 2010");
    const Case cases[] = {
        { "BeginTrans", "", 5, -1, {} },
        { "SelPayment", "Deposit", 6, -1, {} },
        { "SelPayment", "CreditCard", 102, -1, {} },
        { "SelPayment", "Cheque", -1, -1, {} },
        { "Confirm", "ADD_REF_PROMPT_STA", 10, -1, {} },
        { "Confirm", "RETRY_EXCEED_STA", -1, -1, { QStringLiteral("ReenteramtOptionState") } },
        { "Confirm", "RETRY_PROMPT_STA", -1, 1023, { QStringLiteral("ContinueTransaction") } },
        { "Confirm", "NEXT_TRANS_PROMPT_STA", -1, -1, { QStringLiteral("NextTransaction False") } },
        { "Confirm", "RETRY_EXCEED_NOCHQ_STA", -1, -1, { QStringLiteral("ReenteramtOptionState") } },
        { "Confirm", "TRX_PROBLEM", -1, -1, {} },
        { "Cancel", "ENTERACC_STA", -1, 37, { aex } },
        { "Cancel", "SEL_PAYMENT_STA", -1, 37, { aex } },
        { "Cancel", "NO_CCNUM_STA", -1, 37, { aex } },
        { "Cancel", "ADD_REF_PROMPT_STA", 4, -1, {} },
        { "Cancel", "ENTERAMT_STA", -1, 37, { aex, QStringLiteral("CancelTransaction") } },
        { "Cancel", "SEL_CACC_STA", -1, 37, { aex, QStringLiteral("CancelTransaction") } },
        { "Cancel", "NEXTBUSSDT_STA", -1, -1, { QStringLiteral("NextBussDateOption False") } },
        { "Cancel", "RETRY_PROMPT_STA", -1, -1, { QStringLiteral("ReenteramtOptionState") } },
        { "Cancel", "TRANS_3P_PRINT_STA", -1, 70, { QStringLiteral("ExitTransaction") } },
        { "Cancel", "TRANS_XFEEDER_XPRN_STA", 1008, -1, {} },
        { "Cancel", "TRANS_XORDER_XPRN_STA", -1, -1, { QStringLiteral("SafeOutOfOrder False") } },
        { "Cancel", "NEXT_TRANS_PROMPT_STA", 38, -1, {} },
        { "Cancel", "TRX_EXCEED_LIMIT", -1, 1009, {} },
        { "Clear", "REENTERAMT_STA", -1, 1013, {} },
        { "Clear", "ENTERAMT_STA", -1, -1, {} },
        { "Print", "ENGIMAGE", -1, -1, { QStringLiteral("PrnCASwImage True 1") } },
        { "Print", "CHIIMAGE", -1, -1, { QStringLiteral("PrnCASwImage True 2") } },
        { "Print", "IMAGE", -1, -1, { QStringLiteral("PrnCASwImage True 0") } },
        { "Print", "NOIMAGE", -1, -1, { QStringLiteral("PrnCASwImage False 0") } },
        { "Print", "TRANS_XOUTPUT_STA", -1, -1, { QStringLiteral("PrnCASwImage True 0") } },
        { "Print", "TRANS_XORDER_STA", -1, -1, { QStringLiteral("SafeOutOfOrder True") } },
        { "Print", "TRANS_XORDER_XPRN_STA", -1, -1, {} },
        { "confirm", "ADD_REF_PROMPT_STA", -1, -1, {} },
        { "Unknown", "", -1, -1, {} },
    };
    services.timers.insert(QStringLiteral("100B"), 30);
    for (const Case &c : cases) {
        const QString what = QLatin1String(c.command) + QLatin1Char(' ') + QLatin1String(c.args);
        main->SendTimeout(1);
        main->entered.clear();
        main->calls.clear();
        services.calls.clear();
        main->NextState = -1;
        send(QLatin1String(c.command), QLatin1String(c.args));
        EXPECT_EQ(lastEntered(), c.entered) << what.toStdString();
        if (c.pending >= 0) {
            EXPECT_EQ(main->NextState, c.pending) << what.toStdString();
            EXPECT_TRUE(main->Timer1->isActive()) << what.toStdString();
        } else if (c.entered < 0) {
            EXPECT_EQ(main->NextState, -1) << what.toStdString();
        }
        QStringList calls = main->calls + services.calls;
        calls.sort();
        QStringList expected = c.calls;
        expected.sort();
        EXPECT_EQ(calls, expected) << what.toStdString();
    }
}

TEST_F(ScreenCommandsTest, RetryPromptArmsTheScannerWatchdogFromTheChequeTime)
{
    services.timers.insert(QStringLiteral("100B"), 30);
    send(QStringLiteral("Confirm"), QStringLiteral("RETRY_PROMPT_STA"));
    EXPECT_EQ(main->NextState, 1023);
    EXPECT_EQ(main->timeoutCount(), 34);
}

TEST_F(ScreenCommandsTest, AccountScreensHandTheTypedNumberOn)
{
    for (const char *screen : { "ENTERACC_STA", "ENTERCCNUM_STA", "INVALID_ACC_STA", "INVALID_CCNUM_STA", "NO_ACC_STA" }) {
        main->calls.clear();
        setVar(QStringLiteral("AccFieldvar"), QStringLiteral("9876543210"));
        send(QStringLiteral("Confirm"), QLatin1String(screen));
        EXPECT_EQ(frmBScreen::instance().TypedNumber, QStringLiteral("9876543210"));
        EXPECT_EQ(main->calls, QStringList { QStringLiteral("CheckAccState 9876543210 ") + QLatin1String(screen) });
    }
}

TEST_F(ScreenCommandsTest, AmountWithThousandsSeparatorIsTaken)
{
    main->CardInfo.CardAccess = true;
    main->isFromNextTrans = true;
    setVar(QStringLiteral("DepAmtFieldvar"), QStringLiteral("12,345.50"));
    send(QStringLiteral("Confirm"), QStringLiteral("ENTERAMT_STA"));
    EXPECT_EQ(services.amount, 1234550);
    EXPECT_EQ(var(QStringLiteral("DepAmtFieldvar")), QStringLiteral("12,345.50"));
    EXPECT_EQ(services.journal, QStringList { QStringLiteral("AMOUNT THB12,345.50\r\n") });
    EXPECT_FALSE(main->CardInfo.CardAccess);
    EXPECT_FALSE(main->isFromNextTrans);
    EXPECT_EQ(main->state, 71);
}

TEST_F(ScreenCommandsTest, AmountLimitIsWhatTheDepositRequestCarries)
{
    struct Case
    {
        const char *typed;
        qint32 state;
        qint64 amount;
    };
    const Case cases[] = {
        { "99999999.99", 71, 9999999999LL },
        { "99,999,999.99", 71, 9999999999LL },
        { "100000000.00", 86, 0 },
        { "9999999999", 86, 0 },
        { "0.5", 71, 50 },
    };
    for (const Case &c : cases) {
        services.amount = 0;
        services.journal.clear();
        main->CardInfo.CardAccess = true;
        main->SendTimeout(9);
        setVar(QStringLiteral("DepAmtFieldvar"), QLatin1String(c.typed));
        send(QStringLiteral("Confirm"), QStringLiteral("ENTERAMT_STA"));
        EXPECT_EQ(main->state, c.state) << c.typed;
        EXPECT_EQ(services.amount, c.amount) << c.typed;
        if (c.state == 86) {
            // Nothing of the refused amount is kept.
            EXPECT_TRUE(services.journal.isEmpty()) << c.typed;
            EXPECT_TRUE(main->CardInfo.CardAccess) << c.typed;
            EXPECT_EQ(var(QStringLiteral("DepAmtFieldvar")), QLatin1String(c.typed)) << c.typed;
        }
    }
}

TEST_F(ScreenCommandsTest, AmountThatIsNoNumberIsAskedAgainOnTheSameScreen)
{
    for (const char *typed : { "", "12a", "1.234", "-5", "1..2", "abc" }) {
        main->SendTimeout(9);
        main->SetTimeout(54, 30);
        main->Timer1_Timer();
        services.journal.clear();
        setVar(QStringLiteral("DepAmtFieldvar"), QLatin1String(typed));
        send(QStringLiteral("Confirm"), QStringLiteral("ENTERAMT_STA"));
        EXPECT_EQ(main->state, 9) << typed;
        EXPECT_EQ(services.amount, 0) << typed;
        EXPECT_TRUE(services.journal.isEmpty()) << typed;
        EXPECT_EQ(var(QStringLiteral("DepAmtFieldvar")), QString()) << typed;
        EXPECT_EQ(main->timeoutCount(), 30) << typed;
    }
}

TEST_F(ScreenCommandsTest, ReferenceOfADepositIsTakenAsTyped)
{
    services.type = QStringLiteral("D");
    setVar(QStringLiteral("RefNoFieldvar"), QStringLiteral("  INV-42 "));
    send(QStringLiteral("Confirm"), QStringLiteral("ENTERREF_STA"));
    EXPECT_EQ(services.refNo, QStringLiteral("INV-42"));
    EXPECT_EQ(services.journal, QStringList { QStringLiteral("CUSTOMER REF: INV-42\r\n") });
    EXPECT_TRUE(services.calls.isEmpty());
    EXPECT_EQ(main->state, 4);
}

// The card host's field holds 20 characters: a longer reference is asked for
// again, whatever the kind of deposit, and never reaches the host.
TEST_F(ScreenCommandsTest, AReferenceLongerThanTheHostsFieldIsAskedAgain)
{
    for (const char *type : { "D", "P" }) {
        SCOPED_TRACE(type);
        services.type = QLatin1String(type);
        services.referenceAccepted = true;
        services.journal.clear();
        services.refNo.clear();
        main->SendTimeout(10);
        setVar(QStringLiteral("RefNoFieldvar"), QStringLiteral(" 123456789012345678901 "));
        send(QStringLiteral("Confirm"), QStringLiteral("ENTERREF_STA"));
        EXPECT_EQ(services.refNo, QString());
        EXPECT_EQ(var(QStringLiteral("RefNoFieldvar")), QString());
        EXPECT_TRUE(services.journal.isEmpty());
        EXPECT_EQ(main->state, 22);
    }
    services.type = QStringLiteral("D");
    setVar(QStringLiteral("RefNoFieldvar"), QStringLiteral("12345678901234567890"));
    send(QStringLiteral("Confirm"), QStringLiteral("REENTERREF_STA"));
    EXPECT_EQ(services.refNo, QStringLiteral("12345678901234567890"));
    EXPECT_EQ(main->state, 4);
}

TEST_F(ScreenCommandsTest, PaymentReferenceIsCheckedAndARefusedOneIsAskedAgain)
{
    services.type = QStringLiteral("P");
    services.transAcc = { QStringLiteral("4000123412341234"), 3 };
    for (bool accepted : { true, false }) {
        services.referenceAccepted = accepted;
        services.journal.clear();
        services.refNo = QStringLiteral("OLD");
        setVar(QStringLiteral("RefNoFieldvar"), QStringLiteral("555"));
        send(QStringLiteral("Confirm"), QStringLiteral("REENTERREF_STA"));
        EXPECT_TRUE(services.calls.contains(QStringLiteral("GenericAccountCheck 4000123412341234 555")));
        if (accepted) {
            EXPECT_EQ(services.refNo, QStringLiteral("555"));
            EXPECT_EQ(main->state, 4);
        } else {
            EXPECT_EQ(services.refNo, QString());
            EXPECT_EQ(var(QStringLiteral("RefNoFieldvar")), QString());
            EXPECT_TRUE(services.journal.isEmpty());
            EXPECT_EQ(main->state, 22);
            EXPECT_EQ(customer->currentLabel(), QStringLiteral("K04"));
        }
    }
}

TEST_F(ScreenCommandsTest, ReenteredAmountOnlineDifferentGoesToTheHost)
{
    gFlags.HostOnline = true;
    services.amount = 1000000;
    setVar(QStringLiteral("AdjAmtvar"), QStringLiteral("9500.25"));
    send(QStringLiteral("Confirm"), QStringLiteral("REENTERAMT_STA"));
    EXPECT_EQ(var(QStringLiteral("realAdjAmtFieldvar")), QStringLiteral("9,500.25"));
    EXPECT_EQ(var(QStringLiteral("DepAmtFieldvar")), QStringLiteral("9,500.25"));
    EXPECT_EQ(services.named.value(QStringLiteral("NewReenterAmt")), QStringLiteral("9500.25"));
    EXPECT_EQ(services.reentered, 950025) << "the amount goes on as cents";
    EXPECT_EQ(services.journal, QStringList { QStringLiteral("REENTERED AMT: THB9,500.25\r\n") });
    EXPECT_EQ(services.calls, QStringList { QStringLiteral("sendCQDC ACQC 4052") });
    EXPECT_EQ(services.amount, 1000000);
    EXPECT_EQ(main->state, 1050);
}

TEST_F(ScreenCommandsTest, ReenteredAmountOfflineOrUnchangedIsTakenAtOnce)
{
    struct Case
    {
        bool online;
        const char *typed;
        qint64 before;
        qint64 after;
    };
    const Case cases[] = { { false, "9500", 1000000, 950000 }, { true, "10000", 1000000, 1000000 } };
    for (const Case &c : cases) {
        gFlags.HostOnline = c.online;
        services.amount = c.before;
        services.calls.clear();
        setVar(QStringLiteral("AdjAmtvar"), QLatin1String(c.typed));
        send(QStringLiteral("Confirm"), QStringLiteral("REENTERAMT_STA"));
        EXPECT_EQ(services.amount, c.after) << c.typed;
        EXPECT_TRUE(services.calls.isEmpty()) << c.typed;
        EXPECT_EQ(main->state, 1005) << c.typed;
    }
}

TEST_F(ScreenCommandsTest, ReenteredAmountThatIsNoAmountIsRefused)
{
    for (const char *typed : { "x", "100000000" }) {
        main->SendTimeout(11);
        services.amount = 500;
        setVar(QStringLiteral("AdjAmtvar"), QLatin1String(typed));
        send(QStringLiteral("Confirm"), QStringLiteral("REENTERAMT_STA"));
        EXPECT_EQ(main->state, 11) << typed;
        EXPECT_EQ(services.amount, 500) << typed;
        EXPECT_EQ(var(QStringLiteral("AdjAmtvar")), QStringLiteral("0")) << typed;
    }
}

TEST_F(ScreenCommandsTest, ReenterAmtShowsBothAmountsUnlessNegative)
{
    setVar(QStringLiteral("AdjAmtvar"), QStringLiteral("1234.5"));
    setVar(QStringLiteral("RetAmtvar"), QStringLiteral("20"));
    send(QStringLiteral("ReenterAmt"), QStringLiteral("-1"));
    EXPECT_EQ(var(QStringLiteral("realAdjAmtFieldvar")), QString());
    send(QStringLiteral("ReenterAmt"), QStringLiteral("1234.5"));
    EXPECT_EQ(var(QStringLiteral("realAdjAmtFieldvar")), QStringLiteral("1,234.50"));
    EXPECT_EQ(var(QStringLiteral("RetAmtFieldvar")), QStringLiteral("20.00"));
}

TEST_F(ScreenCommandsTest, GoingOnAfterNoticesFollowsPrinterFlagsAndCard)
{
    struct Case
    {
        const char *screen;
        bool printerWorking;
        bool overCutOff;
        bool fromNextTrans;
        bool cardAccess;
        bool secondary;
        qint32 state;
    };
    const Case cases[] = {
        { "NEXTBUSSDT_STA", false, true, false, true, false, 24 },
        { "NEXTBUSSDT_STA", true, true, false, true, false, 9 },
        { "NEXTBUSSDT_STA", true, false, true, true, true, 1003 },
        { "NEXTBUSSDT_STA", true, false, false, true, false, 9 },
        { "NEXTBUSSDT_STA", true, false, false, false, false, 101 },
        { "NOCAS_PRINT_STA", false, false, true, false, false, 9 },
        { "NOCAS_PRINT_STA", false, true, false, true, true, 1003 },
        { "NOCAS_PRINT_STA", false, false, false, false, false, 101 },
    };
    for (const Case &c : cases) {
        const std::string what = std::string(c.screen) + " -> " + std::to_string(c.state);
        services.printerWorking = c.printerWorking;
        main->isNextTransOverCutOff = c.overCutOff;
        main->isFromNextTrans = c.fromNextTrans;
        main->CardInfo.CardAccess = c.cardAccess;
        services.hasSecondary = c.secondary;
        send(QStringLiteral("Confirm"), QLatin1String(c.screen));
        EXPECT_EQ(main->state, c.state) << what;
        if (c.state == 1003) {
            EXPECT_FALSE(main->CardInfo.CardAccess) << what;
            EXPECT_FALSE(services.hasSecondary) << what;
        }
    }
}

TEST_F(ScreenCommandsTest, AccountSelectionSetsTheTransactionAccount)
{
    struct Case
    {
        const char *args;
        const char *number;
        const char *type;
        const char *journal;
    };
    const Case cases[] = {
        { "PAN", "1234567890", "D", "1234567890" },
        { "SAN2", "3333333333", "D", "3333333333" },
        { "XYZ", "3333333333", "D", "3333333333" },
        { "CCAN", "1234567890", "P", "123456**7890" },
    };
    services.primary = { QStringLiteral("1234567890"), 2 };
    for (const Case &c : cases) {
        if (QLatin1String(c.args) == QLatin1String("CCAN"))
            services.primary = { QStringLiteral("123456997890"), 3 };
        services.journal.clear();
        send(QStringLiteral("AccSel"), QLatin1String(c.args));
        if (QLatin1String(c.args) != QLatin1String("CCAN")) {
            EXPECT_EQ(services.transAcc.number, QLatin1String(c.number)) << c.args;
        }
        EXPECT_EQ(services.type, QLatin1String(c.type)) << c.args;
        ASSERT_EQ(services.journal.size(), 1) << c.args;
        EXPECT_EQ(services.journal.first(),
                  QLatin1String(c.journal) + QString(13, QLatin1Char(' ')) + QStringLiteral("C") + QString(8, QLatin1Char(' '))
                      + QStringLiteral("\r\n"))
            << c.args;
        EXPECT_EQ(main->state, 9) << c.args;
    }
}

TEST_F(ScreenCommandsTest, CancelClearsTheNextTransactionFlagsWhateverTheScreen)
{
    main->isFromNextTrans = true;
    main->isNextTransOverCutOff = true;
    send(QStringLiteral("Cancel"), QStringLiteral("NOT_A_SCREEN"));
    EXPECT_FALSE(main->isFromNextTrans);
    EXPECT_FALSE(main->isNextTransOverCutOff);
}

TEST_F(ScreenCommandsTest, KeyPressRestartsTheScreenTimeout)
{
    main->SetTimeout(54, 20);
    for (int i = 0; i < 5; ++i)
        main->Timer1_Timer();
    send(QStringLiteral("KeyPad"), QStringLiteral("7"));
    EXPECT_EQ(main->timeoutCount(), 20);
}

TEST_F(ScreenCommandsTest, LanguageChoiceLoadsTheMovieThenAsksForPayment)
{
    for (const char *choice : { "English", "english", "Chinese" }) {
        main->calls.clear();
        send(QStringLiteral("SelLanguage"), QLatin1String(choice));
        const bool english = QLatin1String(choice) == QLatin1String("English");
        EXPECT_EQ(frmBScreen::instance().CurrLang, english ? 1 : 2) << choice;
        EXPECT_TRUE(customer->movieFile().endsWith(english ? QStringLiteral("ZarnKioskEn.qml")
                                                           : QStringLiteral("ZarnKioskCh.qml")))
            << choice;
        EXPECT_EQ(main->calls, QStringList { QStringLiteral("BeforeSelPaymentState") }) << choice;
    }
    // The same language twice loads the movie once.
    EXPECT_EQ(customer->moviesLoaded().size(), 2);
}

} // namespace
