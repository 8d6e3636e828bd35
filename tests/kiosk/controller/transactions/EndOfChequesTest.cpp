// The end of a batch, and the scanner's jam and failure reports.

#include "tests/kiosk/controller/transactions/ChequeStageFixture.h"

// Sets the batch counters and a state by hand, reports an end of processing, a jam or a failure to
// the session, and checks the states entered at once, the state armed on Timer1, and the events
// and completions sent. What a report leads to depends on the state in which it arrives and on
// whether cheques were accepted. The counters exist twice, for the batch and for the whole
// deposit, and feedBatch sets both together.
class EndOfChequesTest : public ChequeStageFixture
{
protected:
    void feedBatch(qint16 batch, qint16 fed, qint16 accepted, qint16 acceptedBefore)
    {
        main->session().ProcessingBatch = batch;
        main->session().DocInBatch = fed;
        main->session().OkDocInBatch = accepted;
        // Cheques accepted earlier count as fed and as accepted: 2 fed, 1 accepted and 3 before
        // give 5 processed, 4 of them accepted.
        main->session().ProcessedDoc = qint16(fed + acceptedBefore);
        main->session().OkProcessedDoc = qint16(accepted + acceptedBefore);
    }
    qint32 armed() const
    {
        // The value -1 stands for no state armed.
        return main->machine().Timer1->isActive() ? stateNumber(main->machine().NextState) : -1;
    }
};

TEST_F(EndOfChequesTest, EndOfABatchWhileChequesAreRead)
{
    struct Case
    {
        const char *name;
        qint16 batch, fed, accepted, acceptedBefore;
        bool limit;
        QList<qint32> entered; // after 26
        qint32 armed;
        bool reenter;
        bool retryExceeded;
    };
    // Batches count from 0, and returns are fed minus accepted, so 5 and 3 mean two returns.
    // Returns in batch 0 or 1 arm 29 for another try. In batch 2 the tries are used up: with
    // earlier cheques 69 is entered and 1014 armed, with none 69 is armed and blnRetryExceeded is
    // set.
    const QList<Case> cases {
        { "first batch with returns", 0, 5, 3, 0, false, {}, 29, false, false },
        { "second batch with returns", 1, 2, 1, 3, false, {}, 29, false, false },
        { "third batch with returns, some accepted", 2, 2, 0, 3, false, { 69 }, 1014, false, false },
        { "third batch with returns, none accepted", 2, 2, 0, 0, false, {}, 69, false, true },
        { "returns after the cheque limit", 0, 30, 28, 0, true, {}, -1, true, false },
        { "later batch without returns", 1, 2, 2, 1, false, {}, -1, true, false },
        { "first batch without returns", 0, 2, 2, 0, false, {}, 1005, false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        makeMain();
        main->session().blnRetryExceeded = false;
        main->SendTimeout(CustomerState(26));
        // Entering 26 is itself recorded, so the list is emptied to leave only what the report
        // causes.
        main->entered.clear();
        feedBatch(c.batch, c.fed, c.accepted, c.acceptedBefore);
        main->session().blnChqLimit = c.limit;
        main->session().mScanner_EndOfProcessing();
        EXPECT_EQ(main->entered, c.entered);
        EXPECT_EQ(armed(), c.armed);
        EXPECT_EQ(main->calls.contains(QStringLiteral("ReenteramtOptionState")), c.reenter);
        EXPECT_EQ(main->session().blnRetryExceeded, c.retryExceeded);
        // The flag is set exactly when another batch is offered; CodeLineTest shows that it then
        // keeps the cheque limit from closing the gate.
        EXPECT_EQ(main->session().reject_count, c.armed == 29);
        EXPECT_EQ(main->deposit().tr.intttlchq, main->session().OkProcessedDoc);
        // The limit is lifted in every case, including the one that began with it set.
        EXPECT_FALSE(main->session().blnChqLimit);
    }
    EXPECT_TRUE(journalSince().contains(QStringLiteral("Transaction cancelled by Miv due to retry limit exceeded.")));
}

TEST_F(EndOfChequesTest, NothingInsertedCancelsTheDeposit)
{
    // The report comes before the state's own step has moved on.
    main->machine().state = CustomerState(1017);
    main->session().mScanner_EndOfProcessing();
    EXPECT_EQ(main->entered, QList<qint32>({ 37 }));
    EXPECT_TRUE(eventCodes().contains(QStringLiteral("2269")));
    EXPECT_EQ(completionsSent(), QStringList({ QStringLiteral("4053") }));
}

TEST_F(EndOfChequesTest, JamDuringTheDepositClosesOrShowsTheFaultScreen)
{
    main->SendTimeout(CustomerState(26));
    main->session().mScanner_JammedFailure(QStringLiteral("jam at the feeder"));
    EXPECT_EQ(stateNumber(main->machine().state), 51);
    EXPECT_EQ(completionsSent(), QStringList({ QStringLiteral("4054") }));
    EXPECT_TRUE(eventCodes().contains(QStringLiteral("2156")));
    EXPECT_FALSE(main->health().bScannerOK());

    makeMain();
    main->SendTimeout(CustomerState(28));
    // With two cheques accepted the deposit is not dropped: state 59 comes instead of 51, and the
    // total is taken over.
    main->session().OkProcessedDoc = 2;
    main->session().mScanner_Failure(QStringLiteral("scanner failed"));
    EXPECT_EQ(stateNumber(main->machine().state), 59);
    EXPECT_EQ(armed(), 1015);
    EXPECT_EQ(main->deposit().tr.intttlchq, 2);
    EXPECT_TRUE(eventCodes().contains(QStringLiteral("2136")));
    EXPECT_TRUE(logged(QStringLiteral("scanner failed")));
}

TEST_F(EndOfChequesTest, FailureWhileIdleTakesTheKioskOutOfService)
{
    main->SendTimeout(CustomerState(1002));
    main->session().mScanner_Failure(QStringLiteral("down"));
    EXPECT_EQ(stateNumber(main->machine().state), 53);
    EXPECT_TRUE(eventCodes().contains(QStringLiteral("2211")));
    // Out of service a good end of processing brings it back.
    main->session().mScanner_EndOfProcessing();
    EXPECT_TRUE(main->health().bScannerOK());
    EXPECT_EQ(armed(), 1001);
}

TEST_F(EndOfChequesTest, JamAtStartUpGivesTheScannerTenSeconds)
{
    // No state is entered beforehand, so the report meets the engine as the fixture left it at
    // start-up.
    main->session().mScanner_JammedFailure(QStringLiteral("jam"));
    EXPECT_EQ(main->entered, QList<qint32>({ 1101 }));
    EXPECT_EQ(armed(), 1102);
    EXPECT_EQ(main->machine().timeoutCount(), 10);
}
