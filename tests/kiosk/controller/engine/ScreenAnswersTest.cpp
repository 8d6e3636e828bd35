/*
 * Calls the engine's answer methods as a screen would and compares what they leave behind: the
 * state entered or armed, the transaction's fields, the screen's variables, the new journal text
 * and the entries queued for the card host. Screen variables are filled before an answer, so that
 * a test can see whether the engine keeps, reformats or empties them. The journal is read through
 * a moving start position, so a test calls newJournal and drops the result to begin afresh before
 * the step it checks. Amounts are typed as decimal text and kept as whole cents.
 */
#include "tests/kiosk/controller/engine/EngineFixture.h"

#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/host/TeskCodes.h"

// What the engine does with the customer's answers the screen hands on: the
// amount, the reference, the amount entered again, going on after a notice,
// the account chosen, and a cancel on a screen. The journal ends each entry
// with a line break of its own.

namespace {

// Adds an open journal to the fixture, with helpers that read its new text and the queued
// completion codes.
class ScreenAnswersTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        // The base comes first: it starts the site and sets the clock before the journal is
        // opened.
        EngineFixture::SetUp();
        ASSERT_TRUE(OpenJournal());
        // Taken after the opening, so that what the journal holds by then is not counted as the
        // work of a test.
        journalStart = journalText().size();
    }
    QString var(const QString &name) const { return customer->GetVariable(name); }
    // What the journal got since the test began, or since the last call.
    QString newJournal()
    {
        // The whole part is read again each time and cut by characters, not bytes; both the
        // position and the length come from the decoded text.
        const QString all = journalText();
        const QString added = all.mid(journalStart);
        journalStart = all.size();
        return added;
    }
    // The completion code of the last deposit request or completion queued.
    QString lastDepositCode() const
    {
        // Later entries overwrite earlier ones, so the last match wins; with no match the code
        // stays empty.
        QString code;
        for (const QueueEntry &entry : agent.sendQueue().entries())
            if (entry.code == QueueCQD || entry.code == QueueCQC)
                code = entry.text.mid(27, 4);
        return code;
    }

    // The length of the journal text already seen, in characters.
    qsizetype journalStart = 0;
};

// A cancel on each screen, by what it leads to: a state entered at once, a
// state armed to follow, the cancel exception, and the close of the
// transaction it brings: cancelled (in the journal), or left with the
// completion the card host is sent.
TEST_F(ScreenAnswersTest, CancelTable)
{
    struct Case
    {
        const char *screen;
        qint32 entered; // -1: none
        // For an entered state this stays -1 and NextState is not looked at, since the entered
        // state may arm one of its own.
        qint32 pending; // armed with SetTimeout (-1: none)
        bool exception; // AEX 2010
        bool cancelled; // TRANSACTION CANCELLED in the journal
        QStringList completions;
    };
    const QStringList none;
    const QStringList cancelledAtTheHost { QStringLiteral("4053") };
    const Case cases[] = {
        { "ENTERACC_STA", -1, 37, true, false, none },
        { "SEL_PAYMENT_STA", -1, 37, true, false, none },
        { "NO_CCNUM_STA", -1, 37, true, false, none },
        { "ADD_REF_PROMPT_STA", 4, -1, false, false, none },
        { "ENTERAMT_STA", -1, 37, true, true, none },
        { "SEL_CACC_STA", -1, 37, true, true, none },
        // Outside the next-business-date states: cancelled.
        { "NEXTBUSSDT_STA", 37, -1, true, true, none },
        // Nothing accepted: the transaction is left, cancelled at the host.
        { "RETRY_PROMPT_STA", 37, -1, true, true, cancelledAtTheHost },
        { "TRANS_3P_PRINT_STA", -1, 70, false, true, cancelledAtTheHost },
        { "TRANS_XFEEDER_XPRN_STA", 1008, -1, false, true, cancelledAtTheHost },
        // Out of order without a receipt.
        { "TRANS_XORDER_XPRN_STA", 51, -1, false, true, { QStringLiteral("4054") } },
        { "NEXT_TRANS_PROMPT_STA", 38, -1, false, false, none },
        { "TRX_EXCEED_LIMIT", -1, 1009, false, false, none },
        { "NOT_A_SCREEN", -1, -1, false, false, none },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.screen);
        // Each case has an agent of its own, so the queue read at the end holds nothing from
        // another case. makeMain cannot serve here, because it binds the fixture's agent.
        frmAgent caseAgent;
        HostAgentAdapter caseAgentPort(caseAgent);
        main.reset();
        main = std::make_unique<CustomerEngine>(site.context(), devices.with(caseAgentPort, screen, host));
        // The engine is new in each case and brings its own state machine, so the connection has
        // to be made again.
        QObject::connect(&main->machine(), &CustomerStateMachine::stateEntered,
            [this](CustomerState st) { entered << stateNumber(st); });
        main->SendTimeout(CustomerState(1));
        // Stopped so that a running timer further down can be put down to the cancel.
        main->machine().Timer1->stop();
        entered.clear();
        execute(QStringLiteral("DELETE FROM EVENT_LOG"));
        newJournal();
        // No state has this number, so an unchanged -1 shows that the cancel armed nothing.
        main->machine().NextState = CustomerState(-1);
        main->answers().cancel(QLatin1String(c.screen));
        EXPECT_EQ(entered.isEmpty() ? -1 : entered.first(), c.entered);
        if (c.pending >= 0) {
            EXPECT_EQ(stateNumber(main->machine().NextState), c.pending);
            EXPECT_TRUE(main->machine().Timer1->isActive());
        } else if (c.entered < 0) {
            EXPECT_EQ(stateNumber(main->machine().NextState), -1);
        }
        EXPECT_EQ(exceptions().contains(QStringLiteral("T 2010")), c.exception);
        EXPECT_EQ(newJournal().contains(QStringLiteral("TRANSACTION CANCELLED\r\n")), c.cancelled);
        QStringList completions;
        for (const QueueEntry &entry : caseAgent.sendQueue().entries())
            if (entry.code == QueueCQC)
                completions << entry.text.mid(27, 4);
        EXPECT_EQ(completions, c.completions);
        // The agent and its adapter are locals of this loop body, so the engine that uses them has
        // to go first. TearDown copes with the missing engine.
        main.reset();
    }
}

TEST_F(ScreenAnswersTest, CancelClearsTheNextTransactionFlagsWhateverTheScreen)
{
    // Both flags are raised first, and the screen name is one that leads to no state, so clearing
    // them cannot depend on a known screen.
    main->isFromNextTrans = true;
    main->isNextTransOverCutOff = true;
    main->answers().cancel(QStringLiteral("NOT_A_SCREEN"));
    EXPECT_FALSE(main->isFromNextTrans);
    EXPECT_FALSE(main->isNextTransOverCutOff);
}

TEST_F(ScreenAnswersTest, AmountWithThousandsSeparatorIsTaken)
{
    // Both are set so that taking the amount can be seen to clear them.
    main->session().CardInfo.CardAccess = true;
    main->isFromNextTrans = true;
    main->answers().confirmAmount(QStringLiteral("12345.50"));
    // The typed text has no separators: 12345.50 is kept as 1234550 cents, while the screen and
    // the journal show it as 12,345.50.
    EXPECT_EQ(main->deposit().tr.curttlamt, 1234550);
    EXPECT_EQ(var(QStringLiteral("DepAmtFieldvar")), QStringLiteral("12,345.50"));
    EXPECT_EQ(newJournal(), QStringLiteral("AMOUNT THB12,345.50\r\n\r\n"));
    EXPECT_FALSE(main->session().CardInfo.CardAccess);
    EXPECT_FALSE(main->isFromNextTrans);
    EXPECT_EQ(stateNumber(main->machine().state), 71);
}

TEST_F(ScreenAnswersTest, AmountLimitIsWhatTheDepositRequestCarries)
{
    struct Case
    {
        const char *typed;
        qint32 state;
        qint64 amount;
    };
    // The largest amount taken is 99,999,999.99, which is 9999999999 cents or ten digits; one cent
    // more would need eleven. Digits without a point are whole baht, so 9999999999 is far over the
    // limit and not the same amount in cents. A single decimal is read as tenths: 0.5 gives 50
    // cents. Separators in the typed text are accepted.
    const Case cases[] = {
        { "99999999.99", 71, 9999999999LL },
        { "99,999,999.99", 71, 9999999999LL },
        { "100000000.00", 86, 0 },
        { "9999999999", 86, 0 },
        { "0.5", 71, 50 },
    };
    for (const Case &c : cases) {
        // Put to 0 so that an amount left by the row before cannot pass for one stored from a
        // refused entry.
        main->deposit().tr.curttlamt = 0;
        newJournal();
        main->session().CardInfo.CardAccess = true;
        main->SendTimeout(CustomerState(9));
        customer->SetVariable(QStringLiteral("DepAmtFieldvar"), QLatin1String(c.typed));
        main->answers().confirmAmount(QLatin1String(c.typed));
        EXPECT_EQ(stateNumber(main->machine().state), c.state) << c.typed;
        EXPECT_EQ(main->deposit().tr.curttlamt, c.amount) << c.typed;
        if (c.state == 86) {
            // Nothing of the refused amount is kept.
            EXPECT_TRUE(newJournal().isEmpty()) << c.typed;
            EXPECT_TRUE(main->session().CardInfo.CardAccess) << c.typed;
            EXPECT_EQ(var(QStringLiteral("DepAmtFieldvar")), QLatin1String(c.typed)) << c.typed;
        }
    }
}

TEST_F(ScreenAnswersTest, AmountThatIsNoNumberIsAskedAgainOnTheSameScreen)
{
    // Three decimals are refused and not rounded, and a sign, a second point, a letter or an empty
    // field is refused as well.
    for (const char *typed : { "", "12a", "1.234", "-5", "1..2", "abc" }) {
        main->SendTimeout(CustomerState(9));
        // One tick uses up part of the 30, so finding 30 again after the answer shows that the
        // customer gets the full time for the new try.
        main->SetTimeout(CustomerState(54), 30);
        main->machine().Timer1_Timer();
        newJournal();
        customer->SetVariable(QStringLiteral("DepAmtFieldvar"), QLatin1String(typed));
        main->answers().confirmAmount(QLatin1String(typed));
        EXPECT_EQ(stateNumber(main->machine().state), 9) << typed;
        EXPECT_EQ(main->deposit().tr.curttlamt, 0) << typed;
        EXPECT_TRUE(newJournal().isEmpty()) << typed;
        // The field is emptied here, unlike an amount over the limit, which stays on the screen as
        // typed.
        EXPECT_EQ(var(QStringLiteral("DepAmtFieldvar")), QString()) << typed;
        EXPECT_EQ(main->machine().timeoutCount(), 30) << typed;
    }
}

TEST_F(ScreenAnswersTest, ReferenceOfADepositIsTakenAsTyped)
{
    main->deposit().tr.strtranstype = QStringLiteral("D");
    // The blanks around the reference are dropped before it is stored and journalled; the rest
    // stays unchanged. No rule for the account is set up for this kind of deposit.
    EXPECT_TRUE(main->answers().confirmReference(QStringLiteral("  INV-42 ")));
    EXPECT_EQ(main->deposit().tr.strrefno, QStringLiteral("INV-42"));
    EXPECT_EQ(newJournal(), QStringLiteral("CUSTOMER REF: INV-42\r\n\r\n"));
    EXPECT_TRUE(exceptions().isEmpty());
    EXPECT_EQ(stateNumber(main->machine().state), 4);
}

// The card host's field holds 20 characters: a longer reference is asked for
// again, whatever the kind of deposit, and never reaches the host.
TEST_F(ScreenAnswersTest, AReferenceLongerThanTheHostsFieldIsAskedAgain)
{
    // A payment's account whose rule takes any reference.
    execute(QStringLiteral("INSERT INTO ACC_CHECK_GEN (ACCOUNT_NO, LEN_REF, TYPE_REF, CON_REF) VALUES (?, 0, 0, 0)"),
            { QStringLiteral("4000123412341234") });
    main->deposit().tr.straccno = QStringLiteral("4000123412341234");
    for (const char *type : { "D", "P" }) {
        SCOPED_TRACE(type);
        main->deposit().tr.strtranstype = QLatin1String(type);
        // An old reference is put in place to show that a refusal clears it and does not leave it
        // for the deposit.
        main->deposit().tr.strrefno = QStringLiteral("OLD");
        newJournal();
        main->SendTimeout(CustomerState(10));
        // The blanks do not count: what remains is 21 characters, one more than the field holds.
        customer->SetVariable(QStringLiteral("RefNoFieldvar"), QStringLiteral(" 123456789012345678901 "));
        EXPECT_FALSE(main->answers().confirmReference(QStringLiteral(" 123456789012345678901 ")));
        EXPECT_EQ(main->deposit().tr.strrefno, QString());
        EXPECT_EQ(var(QStringLiteral("RefNoFieldvar")), QString());
        EXPECT_TRUE(newJournal().isEmpty());
        EXPECT_EQ(stateNumber(main->machine().state), 22);
    }
    main->deposit().tr.strtranstype = QStringLiteral("D");
    // Exactly 20 characters, the longest reference that is taken.
    EXPECT_TRUE(main->answers().confirmReference(QStringLiteral("12345678901234567890")));
    EXPECT_EQ(main->deposit().tr.strrefno, QStringLiteral("12345678901234567890"));
    EXPECT_EQ(stateNumber(main->machine().state), 4);
}

TEST_F(ScreenAnswersTest, PaymentReferenceIsCheckedAndARefusedOneIsAskedAgain)
{
    main->deposit().tr.strtranstype = QStringLiteral("P");
    main->deposit().tr.straccno = QStringLiteral("4000123412341234");
    main->deposit().tr.lngacctype = 3;
    // The account's rule: digits, exactly three of them, then exactly four.
    for (const int length : { 3, 4 }) {
        // The reference typed is always 555, three digits long, so the rule for three accepts it
        // and the rule for four refuses it.
        const bool accepted = length == 3;
        SCOPED_TRACE(accepted);
        // The rule of the pass before is removed, so that the account has a single rule to be
        // checked against.
        execute(QStringLiteral("DELETE FROM ACC_CHECK_GEN"));
        execute(QStringLiteral("INSERT INTO ACC_CHECK_GEN (ACCOUNT_NO, LEN_REF, TYPE_REF, CON_REF) VALUES (?, ?, 1, 1)"),
                { QStringLiteral("4000123412341234"), length });
        newJournal();
        main->deposit().tr.strrefno = QStringLiteral("OLD");
        customer->SetVariable(QStringLiteral("RefNoFieldvar"), QStringLiteral("555"));
        EXPECT_EQ(main->answers().confirmReference(QStringLiteral("555")), accepted);
        if (accepted) {
            EXPECT_EQ(main->deposit().tr.strrefno, QStringLiteral("555"));
            EXPECT_EQ(stateNumber(main->machine().state), 4);
        } else {
            EXPECT_EQ(main->deposit().tr.strrefno, QString());
            EXPECT_EQ(var(QStringLiteral("RefNoFieldvar")), QString());
            EXPECT_TRUE(newJournal().isEmpty());
            EXPECT_EQ(stateNumber(main->machine().state), 22);
            // State 22 is shared with the reference that is too long; the label shows the screen
            // the customer is given for it.
            EXPECT_EQ(customer->currentLabel(), QStringLiteral("K04"));
        }
    }
}

TEST_F(ScreenAnswersTest, ReenteredAmountOnlineDifferentGoesToTheHost)
{
    KioskStatus::instance().flags.HostOnline = true;
    // The total before is 10,000.00, so the 9,500.25 typed below is a different amount and the
    // card host has to be asked.
    main->deposit().tr.curttlamt = 1000000;
    main->answers().confirmReenteredAmount(QStringLiteral("9500.25"));
    EXPECT_EQ(var(QStringLiteral("realAdjAmtFieldvar")), QStringLiteral("9,500.25"));
    EXPECT_EQ(var(QStringLiteral("DepAmtFieldvar")), QStringLiteral("9,500.25"));
    // The stored value is plain, without the separators shown on the screen.
    EXPECT_EQ(GetNVR(QStringLiteral("NewReenterAmt")), QStringLiteral("9500.25"));
    EXPECT_EQ(main->deposit().reenteredCents, 950025) << "the amount goes on as cents";
    EXPECT_EQ(newJournal(), QStringLiteral("REENTERED AMT: THB9,500.25\r\n\r\n"));
    ASSERT_EQ(agent.sendQueue().count(), 1);
    EXPECT_EQ(agent.sendQueue().entries().first().code, QueueCQC);
    EXPECT_EQ(lastDepositCode(), QStringLiteral("4052"));
    // The total stays at the old amount after this call. The new one waits in reenteredCents while
    // the engine goes to 1050.
    EXPECT_EQ(main->deposit().tr.curttlamt, 1000000);
    EXPECT_EQ(stateNumber(main->machine().state), 1050);
    KioskStatus::instance().flags.HostOnline = false;
}

TEST_F(ScreenAnswersTest, ReenteredAmountOfflineOrUnchangedIsTakenAtOnce)
{
    struct Case
    {
        bool online;
        const char *typed;
        qint64 before;
        qint64 after;
    };
    // Offline there is no host to ask, so 9500 replaces the total at once as 950000 cents. Online,
    // 10000 equals the 1000000 cents already held, so there is nothing to ask about. Both go on to
    // 1005 with an empty queue.
    const Case cases[] = { { false, "9500", 1000000, 950000 }, { true, "10000", 1000000, 1000000 } };
    for (const Case &c : cases) {
        KioskStatus::instance().flags.HostOnline = c.online;
        main->deposit().tr.curttlamt = c.before;
        main->answers().confirmReenteredAmount(QLatin1String(c.typed));
        EXPECT_EQ(main->deposit().tr.curttlamt, c.after) << c.typed;
        EXPECT_EQ(agent.sendQueue().count(), 0) << c.typed;
        EXPECT_EQ(stateNumber(main->machine().state), 1005) << c.typed;
    }
    KioskStatus::instance().flags.HostOnline = false;
}

TEST_F(ScreenAnswersTest, ReenteredAmountThatIsNoAmountIsRefused)
{
    // One text is no number; the other is a number, but over the limit of 99,999,999.99. Both are
    // refused in the same way, on the same screen.
    for (const char *typed : { "x", "100000000" }) {
        main->SendTimeout(CustomerState(11));
        main->deposit().tr.curttlamt = 500;
        customer->SetVariable(QStringLiteral("AdjAmtvar"), QLatin1String(typed));
        main->answers().confirmReenteredAmount(QLatin1String(typed));
        EXPECT_EQ(stateNumber(main->machine().state), 11) << typed;
        EXPECT_EQ(main->deposit().tr.curttlamt, 500) << typed;
        // This field goes back to 0, where the first amount's field is emptied.
        EXPECT_EQ(var(QStringLiteral("AdjAmtvar")), QStringLiteral("0")) << typed;
    }
}

TEST_F(ScreenAnswersTest, GoingOnAfterNoticesFollowsPrinterFlagsAndCard)
{
    struct Case
    {
        bool nextBusinessDate;
        bool printerWorking;
        bool overCutOff;
        bool fromNextTrans;
        bool cardAccess;
        bool secondary;
        qint32 state;
    };
    // The printer matters after the next-business-date notice alone: the first row goes to 24
    // because of it, while the other notice goes on with the same broken printer. After that, a
    // card or either flag is enough to skip the account entry and go to 9, or to 1003 with
    // secondary accounts. With none of the three, the customer is asked for the account at 101.
    const Case cases[] = {
        { true, false, true, false, true, false, 24 },
        { true, true, true, false, true, false, 9 },
        { true, true, false, true, true, true, 1003 },
        { true, true, false, false, true, false, 9 },
        { true, true, false, false, false, false, 101 },
        { false, false, false, true, false, false, 9 },
        { false, false, true, false, true, true, 1003 },
        { false, false, false, false, false, false, 101 },
    };
    for (const Case &c : cases) {
        const std::string what = std::string(c.nextBusinessDate ? "NEXTBUSSDT_STA" : "NOCAS_PRINT_STA") + " -> "
                                 + std::to_string(c.state);
        devices.printer.isWorking = c.printerWorking;
        main->isNextTransOverCutOff = c.overCutOff;
        main->isFromNextTrans = c.fromNextTrans;
        main->session().CardInfo.CardAccess = c.cardAccess;
        main->session().CardInfo.HasSecondAccount = c.secondary;
        // Cleared so that value(0) is the first state this answer enters.
        entered.clear();
        main->answers().confirmGoingOn(c.nextBusinessDate);
        EXPECT_EQ(entered.value(0), c.state) << what;
        // On the way to the account selection the card's flags are used up, so they cannot steer a
        // later step.
        if (c.state == 1003) {
            EXPECT_FALSE(main->session().CardInfo.CardAccess) << what;
            EXPECT_FALSE(main->session().CardInfo.HasSecondAccount) << what;
        }
    }
}

TEST_F(ScreenAnswersTest, AccountSelectionSetsTheTransactionAccount)
{
    struct Case
    {
        const char *which;
        const char *number;
        int type;
        const char *kind;
        const char *journal;
    };
    // A name that is not known, such as XYZ, gets the same account as SAN2. Type 3 makes the
    // transaction a payment (P), the other types here a deposit (D). The journal groups an account
    // as 3-6-3 digits. A card number is set in groups of four, and the nine characters between the
    // first five digits and the last four are starred out.
    const Case cases[] = {
        { "PAN", "123456782012", 1, "D", "123-456782-012" },
        { "SAN2", "333333333333", 2, "D", "333-333333-333" },
        { "XYZ", "333333333333", 2, "D", "333-333333-333" },
        { "CCAN", "4111112222333344", 3, "P", "4111 1*********3344" },
    };
    main->session().CardInfo.Pan = QStringLiteral("123456782012");
    main->session().CardInfo.PanType = 1;
    main->session().CardInfo.San2 = QStringLiteral("333333333333");
    main->session().CardInfo.San2Type = 2;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.which);
        // CCAN takes its number from Pan too, so Pan is replaced just before this row. The row has
        // to stay after PAN, which needs the earlier number.
        if (QLatin1String(c.which) == QLatin1String("CCAN")) {
            main->session().CardInfo.Pan = QStringLiteral("4111112222333344");
            main->session().CardInfo.PanType = 3;
        }
        newJournal();
        main->answers().selectAccount(QLatin1String(c.which));
        EXPECT_EQ(main->deposit().tr.straccno, QLatin1String(c.number));
        EXPECT_EQ(main->deposit().tr.lngacctype, c.type);
        EXPECT_EQ(main->deposit().tr.strtranstype, QLatin1String(c.kind));
        // An account chosen from the card is journalled with C, where a typed one has T, and a
        // blank line follows it.
        EXPECT_EQ(newJournal(), QLatin1String(c.journal) + QString(13, QLatin1Char(' ')) + QStringLiteral("C")
                                    + QString(8, QLatin1Char(' ')) + QStringLiteral("\r\n\r\n"));
        EXPECT_EQ(stateNumber(main->machine().state), 9);
    }
}

} // namespace
