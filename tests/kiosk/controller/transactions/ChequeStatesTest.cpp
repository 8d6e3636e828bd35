// What the cheque, closing and fault states do on entry.

#include "tests/kiosk/controller/transactions/ChequeStageFixture.h"

#include <optional>

// Tests enter a state directly with SendTimeout(state), then check where the engine stands and
// which state its timer leads to next.
class ChequeStatesTest : public ChequeStageFixture
{
protected:
    // The number of the state that the running time-out will enter, or -1 when the timer is
    // stopped. NextState alone won't do, as it says nothing about whether the timer runs.
    qint32 armed() const
    {
        return main->machine().Timer1->isActive() ? stateNumber(main->machine().NextState) : -1;
    }
};

TEST_F(ChequeStatesTest, StatesArmTheirTimeouts)
{
    struct Case
    {
        qint32 state;
        qint32 armed;
        qint16 seconds;
    };
    // Values other than the fixture's 20 show which timer a state uses: state 29 expects 11 from
    // 100B, and state 59 expects 13 from 100I.
    site.context().timers.set(QStringLiteral("100B"), 11);
    site.context().timers.set(QStringLiteral("100I"), 13);
    for (const Case c : { Case { 29, 1014, 11 }, Case { 30, 1014, 20 }, Case { 69, 1014, 20 }, Case { 59, 1015, 13 },
                          Case { 63, 1006, 13 }, Case { 65, 1012, 13 }, Case { 32, 1006, 13 }, Case { 36, 1018, 20 },
                          Case { 37, 1001, 20 }, Case { 70, 1020, 25 }, Case { 84, 1009, 20 }, Case { 51, 53, 20 },
                          Case { 1005, 32, 1 }, Case { 1020, 38, 1 }, Case { 25, -1, 0 } }) {
        // Each case starts from state 1 with the timer stopped, so a time-out left by the previous
        // case can't pass for this one's.
        main->SendTimeout(CustomerState(1));
        main->machine().Timer1->stop();
        main->SendTimeout(CustomerState(c.state));
        EXPECT_EQ(armed(), c.armed) << c.state;
        // A state that arms nothing has no time to compare, so the 0 given for state 25 is not
        // checked.
        if (c.armed >= 0) {
            EXPECT_EQ(main->machine().timeoutCount(), c.seconds) << c.state;
        }
    }
}

TEST_F(ChequeStatesTest, RetryNotTakenByItsCause)
{
    // The route into 1014 and the counters decide the outcome. Coming from 30 with retries used
    // up, two accepted cheques lead to the amount question, while none leads to 37.
    struct Case
    {
        const char *name;
        qint32 from;
        bool retryExceeded;
        qint16 accepted;
        QString exception;
        qint32 endsIn;
        bool reenter;
    };
    const QList<Case> cases {
        { "offer after the first batch", 29, false, 1, QStringLiteral("2269"), 69, false },
        { "limit screen, retries left", 69, false, 0, QStringLiteral("2275"), 69, false },
        { "retries used up, cheques accepted", 30, true, 2, QStringLiteral("2275"), 1014, true },
        { "retries used up, nothing accepted", 30, true, 0, QStringLiteral("2275"), 37, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, and three of them expect 2275; without this, a later case
        // could pass on an earlier one's record.
        gSettings.DBConn->execute(QStringLiteral("DELETE FROM EVENT_LOG"));
        main->calls.clear();
        main->SendTimeout(CustomerState(c.from));
        // Set between the two transitions, so 1014 works on these values whatever entering the
        // first state did to them.
        main->session().blnRetryExceeded = c.retryExceeded;
        main->session().OkProcessedDoc = c.accepted;
        main->SendTimeout(CustomerState(1014));
        EXPECT_TRUE(eventCodes().contains(c.exception));
        // For the case with accepted cheques this is still 1014, because the fixture records the
        // question instead of carrying it out.
        EXPECT_EQ(stateNumber(main->machine().state), c.endsIn);
        EXPECT_EQ(main->calls.contains(QStringLiteral("ReenteramtOptionState")), c.reenter);
    }
}

TEST_F(ChequeStatesTest, ReenteredAmountScreenShowsTheDepositAmount)
{
    main->SendTimeout(CustomerState(11));
    // The deposit's 123456 appears with two decimals and no thousands separator, both in the
    // screen's record and in the movie's variable.
    EXPECT_EQ(screen.typedRealAmount, QStringLiteral("1234.56"));
    EXPECT_EQ(screen.movie()->GetVariable(QStringLiteral("realAdjAmtvar")),
              QStringLiteral("1234.56"));
    EXPECT_EQ(armed(), 1013);
}

TEST_F(ChequeStatesTest, EndStateGoesIdleOrOutOfService)
{
    main->SendTimeout(CustomerState(38));
    EXPECT_EQ(armed(), 1001);
    EXPECT_TRUE(transactionCleared());

    main->health().setMachineFault(true);
    // Forgets the CLEAR of the first pass, so the last check of this step speaks only of the
    // faulty one.
    screen.images.clear();
    main->SendTimeout(CustomerState(38));
    EXPECT_EQ(armed(), 100);
    // Entering 38 uses the fault up: it is recorded as 2211 and the flag is lowered.
    EXPECT_FALSE(main->health().bMachineFault());
    EXPECT_TRUE(eventCodes().contains(QStringLiteral("2211")));
    EXPECT_FALSE(transactionCleared());

    // A full last pocket is a fault of its own.
    MarkBinFull(4);
    // The machine fault was lowered above, so going to 100 again is due to the full pocket alone.
    main->SendTimeout(CustomerState(38));
    EXPECT_EQ(armed(), 100);
}

TEST_F(ChequeStatesTest, ReceiptTakenOffersAFurtherTransactionOnlyWhenTheMachineIsFine)
{
    main->SendTimeout(CustomerState(1018));
    EXPECT_EQ(stateNumber(main->machine().state), 70);
    main->health().setScannerOK(false);
    main->SendTimeout(CustomerState(1018));
    EXPECT_EQ(stateNumber(main->machine().state), 38);
}

// A customer screen that notes whether the out-of-service record is in the
// event log when its screen comes up.
class OutOfServiceWatcher : public ScriptedCustomer
{
public:
    using ScriptedCustomer::ScriptedCustomer;
    // Looks in the event log before passing the label on, so a record written after the screen
    // change would be noted as missing. The call still reaches the base, so the scripted screen
    // behaves as usual.
    void TGotoLabel(const QString &target, const QString &label) override
    {
        if (label == QLatin1String("I02"))
            recordedFirst = gSettings.DBConn
                                ->query(QStringLiteral(
                                    "SELECT 1 FROM EVENT_LOG WHERE SEVE_LEVEL = 'S' AND EXCEP_CODE = '999'"))
                                .hasRows();
        ScriptedCustomer::TGotoLabel(target, label);
    }
    // Stays empty until the I02 label is shown, which tells a screen that never came up from one
    // that came up without its record.
    std::optional<bool> recordedFirst;
};

TEST_F(ChequeStatesTest, OutOfServiceIsRecordedBeforeItsScreenShows)
{
    auto *watcher = new OutOfServiceWatcher(CustomerScenario {});
    // Replaces the movie from SetUp() and must be in place before state 53 is entered.
    screen.setMovie(watcher);
    main->SendTimeout(CustomerState(53));
    ASSERT_TRUE(watcher->recordedFirst.has_value()) << "the out-of-service screen did not show";
    EXPECT_TRUE(*watcher->recordedFirst);
    EXPECT_EQ(eventCodes().count(QStringLiteral("999")), 1);
}

TEST_F(ChequeStatesTest, OutOfServiceIsRecordedAndSticky)
{
    main->SendTimeout(CustomerState(53));
    EXPECT_TRUE(eventCodes().contains(QStringLiteral("999")));
    EXPECT_TRUE(logged(QStringLiteral(" bScannerOK=True")));
    // From the end state 38 this same 1001 is the way back to idle; in state 53 it changes
    // nothing.
    main->SendTimeout(CustomerState(1001));
    EXPECT_EQ(stateNumber(main->machine().state), 53);
}

TEST_F(ChequeStatesTest, HostRejectWithAWorkingPrinterPrintsTheCancellation)
{
    main->SendTimeout(CustomerState(1009));
    EXPECT_TRUE(main->blnStartPrint());
    EXPECT_FALSE(main->deposit().PrintChequeImages);
    // Can be matched from the start because journalSince() begins after the text that was there at
    // setup.
    EXPECT_TRUE(journalSince().startsWith(QStringLiteral("TRANSACTION CANCELLED\r\nCAS PRINTED: Y\r\n")));

    frmUserPrinter::instance().setWorking(false);
    main->SendTimeout(CustomerState(1009));
    // With no printer to wait for, the transaction is cleared and the way leads to 37.
    EXPECT_EQ(armed(), 37);
    EXPECT_TRUE(transactionCleared());
}

// The customer lets the insertion time-out pass: with nothing accepted the
// deposit is closed as it enters 1017 (the host is told 4053, the journal
// has its close, the head its end); with cheques accepted the stage goes on.
TEST_F(ChequeStatesTest, NothingInsertedClosesTheDepositAtOnce)
{
    main->SendTimeout(CustomerState(25));
    main->SendTimeout(CustomerState(1017));
    EXPECT_EQ(stateNumber(main->machine().state), 37);
    EXPECT_EQ(completionsSent(), QStringList({ QStringLiteral("4053") }));
    // The order counts: first the cause, 2269 for nothing inserted, then 16.
    EXPECT_EQ(eventCodes(), QStringList({ QStringLiteral("2269"), QStringLiteral("16") }));
    // No cheques and no printed slip, and the end time is the fixed clock's 10:05, five minutes
    // after the opening.
    EXPECT_EQ(headRow(QStringLiteral("TTL_CHQ, CAS_PRINT, JOX_SENT, END_TM")),
              QVariantList({ 0, 0, 0, QStringLiteral("2010-08-12 10:05:00") }));
    const QString journal = journalSince();
    EXPECT_TRUE(journal.startsWith(QStringLiteral("NO OF CHEQUE IN 1ST ATTEMPT\r\n  ACCEPTED =  000  REJECTED =  000\r\n")))
        << journal.toStdString();
    // The account 1234567890 is filled with zeros to twelve digits and grouped, giving
    // 001-234567-890; the amount 123456 becomes THB1,234.56.
    EXPECT_TRUE(journal.contains(QStringLiteral("TRANSACTION CANCELLED\r\n"
                                                "001-234567-890             T        ACQC\r\n"
                                                "TOTAL THB1,234.56              4053\r\n"
                                                "CAS PRINTED: N\r\n")))
        << journal.toStdString();
    EXPECT_TRUE(logged(QStringLiteral("Timeout reinsert cheque at the feeder")));

    // The scanner's end of the batch that follows closes nothing again.
    main->session().mScanner_EndOfProcessing();
    EXPECT_EQ(completionsSent().size(), 1);

    // Cheques were fed, and all of them came back: the customer did not feed
    // them again, which is no deposit without any cheque fed.
    startDeposit();
    // The counters belong to the session, so startDeposit() does not reset them and the previous
    // deposit's would carry over.
    main->session().ClearChequeCounters();
    main->SendTimeout(CustomerState(25));
    // Three cheques processed with none accepted is what turns the cause from 2269 into 2279.
    main->session().ProcessedDoc = 3;
    // Marks the two events of the first close, so that mid() below leaves only those of the
    // second.
    const qsizetype eventsBefore = eventCodes().size();
    main->SendTimeout(CustomerState(1017));
    EXPECT_EQ(stateNumber(main->machine().state), 37);
    EXPECT_EQ(completionsSent(), QStringList({ QStringLiteral("4053"), QStringLiteral("4053") }));
    EXPECT_EQ(eventCodes().mid(eventsBefore), QStringList({ QStringLiteral("2279"), QStringLiteral("16") }));

    startDeposit();
    main->session().ClearChequeCounters();
    main->SendTimeout(CustomerState(28));
    // With two cheques accepted, 1017 goes to 69 and takes over the count into the deposit's
    // total.
    main->session().OkProcessedDoc = 2;
    main->SendTimeout(CustomerState(1017));
    EXPECT_EQ(stateNumber(main->machine().state), 69);
    EXPECT_EQ(main->deposit().tr.intttlchq, 2);
    // Still the two from the closed deposits: this one stays open, so no completion is queued and
    // its head has no end time.
    EXPECT_EQ(completionsSent().size(), 2);
    EXPECT_TRUE(headRow(QStringLiteral("END_TM")).value(0).isNull());
}
