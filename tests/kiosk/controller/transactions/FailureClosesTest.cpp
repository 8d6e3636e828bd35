// The closes of a deposit that failed or was cancelled, side by side.

#include "tests/kiosk/controller/transactions/ChequeStageFixture.h"

#include <functional>

namespace {

// Runs the different ways of closing a failed or cancelled deposit and compares what each leaves
// in the states, the completions, the journal, the head row, the named values and the event log.
// Each table entry pairs a close, as a function on the engine, with its expected results. For
// every entry the loop makes a new engine, opens a deposit, resets what outlives an engine, sets
// the counts and moves the clock, and only then calls the close. The remaining tests cover the
// image handover, the host failure and the draw timeout.
struct CloseCase
{
    const char *name;
    std::function<void(CustomerEngine &)> close;
    qint16 accepted;
    QList<qint32> entered;   // states entered at once
    qint32 pending;          // state armed afterwards (-1: none)
    QStringList completions; // ACQC codes sent
    QString firstJournalLine;
    bool casInfo;            // the journal has the CAS INFO block
    int casPrint;            // TRANS_HEAD CAS_PRINT
    // An empty string means the close did not write the value, as the loop deletes it beforehand.
    QString chqLstTrx;       // named value afterwards
    bool elapsedWritten;
    bool exception2211;
    bool startPrint;
    bool cleared;            // the transaction record was cleared
    // The value is 0 when there are no cheques to hand over and -1 when the closed deposit has
    // cheques still unsent.
    int joxSent;
};

} // namespace

class FailureClosesTest : public ChequeStageFixture
{
};

TEST_F(FailureClosesTest, CloseTable)
{
    // For SafeOutOfOrder the receipt argument decides the CAS INFO block, CAS_PRINT and the print
    // release together. TESKOUTOFORDER(false) writes the block too but leaves CAS_PRINT at 0.
    // Accepted cheques keep state 51 from being entered, yet 53 is armed all the same.
    const QList<CloseCase> cases {
        { "SafeOutOfOrder without receipt, nothing accepted",
            [](CustomerEngine &m) { m.session().SafeOutOfOrder(false); }, 0, { 51 }, 53,
            { QStringLiteral("4054") }, QStringLiteral("TRANSACTION CANCELLED"), false, 0,
            QStringLiteral("0"), true, true, false, false, 0 },
        { "SafeOutOfOrder with receipt, nothing accepted",
            [](CustomerEngine &m) { m.session().SafeOutOfOrder(true); }, 0, { 51 }, 53,
            { QStringLiteral("4054") }, QStringLiteral("TRANSACTION CANCELLED"), true, 1,
            QStringLiteral("0"), true, true, true, false, 0 },
        { "SafeOutOfOrder with receipt, cheques accepted",
            [](CustomerEngine &m) { m.session().SafeOutOfOrder(true); }, 2, {}, 53,
            { QStringLiteral("4054") }, QStringLiteral("TOTAL NO OF CHEQUE"), true, 1,
            QStringLiteral("2"), true, true, true, false, -1 },
        { "TESKOUTOFORDER", [](CustomerEngine &m) { m.session().TESKOUTOFORDER(false); }, 0, { 51 },
            53, {}, QStringLiteral("CAS PRINTED: N"), true, 0, QString(), false, false, false,
            false, 0 },
        { "CancelTransaction", [](CustomerEngine &m) { m.CancelTransaction(); }, 0, {}, -1, {},
            QStringLiteral("TRANSACTION CANCELLED"), false, 0, QString(), false, false, false, true,
            0 },
        { "CancelTransactionPrint", [](CustomerEngine &m) { m.session().CancelTransactionPrint(); },
            0, {}, -1, {}, QStringLiteral("TRANSACTION CANCELLED"), true, 1, QString(), false,
            false, false, false, 0 },
    };
    for (const CloseCase &c : cases) {
        SCOPED_TRACE(c.name);
        // With an agent of its own, each case sees only the completions that its own close sent.
        frmAgent caseAgent;
        makeMain(&caseAgent);
        screen.images.clear();
        // These named values are kept in the database and survive the new engine, so a value from
        // an earlier case would look like one written by this close.
        gSettings.DBConn->execute(QStringLiteral("DELETE FROM TEMP_TABLE WHERE VAR_NM IN ('strChqLstTrx', 'LstTrxElapseTm')"));
        gSettings.DBConn->execute(QStringLiteral("DELETE FROM EVENT_LOG"));
        startDeposit();
        // The print release of the previous case stays with the printers.
        main->setBlnStartPrint(false);
        main->deposit().TransResult.strReason1.clear();
        main->session().OkProcessedDoc = c.accepted;
        main->session().ProcessedDoc = c.accepted;
        main->deposit().tr.intttlchq = c.accepted;
        main->deposit().tr.inttransno = 42;
        // SafeOutOfOrder is expected to send 4054 despite this preset code.
        main->session().CompletionCd = QStringLiteral("4042");
        // The position is taken after the deposit was opened, so the journal text compared begins
        // with the first line of the close.
        journalStart = QFile(CurrentJournalPath()).size();
        // The deposit opened at 10:00:00; the close must put 10:05:00 in END_TM and in the
        // journal.
        clock.set(QDateTime(QDate(2010, 8, 12), QTime(10, 5, 0)));

        // This is a copy, because CancelTransaction clears the record and the head row could not
        // be found through it afterwards.
        const auto opened = main->deposit().tr;
        c.close(*main);

        EXPECT_EQ(main->entered, c.entered);
        EXPECT_EQ(main->machine().Timer1->isActive() ? stateNumber(main->machine().NextState) : -1,
            c.pending);
        EXPECT_EQ(completionsSent(caseAgent), c.completions);
        const QString journal = journalSince();
        EXPECT_TRUE(journal.startsWith(c.firstJournalLine + QStringLiteral("\r\n"))) << journal.toStdString();
        EXPECT_EQ(journal.contains(QStringLiteral("CAS INFO: ")), c.casInfo) << journal.toStdString();
        EXPECT_TRUE(journal.contains(QStringLiteral("\r\n\r\n12Aug2010 10:05:00\r\n\r\n\r\n")));
        // Every close records how the transaction ended in its head row.
        EXPECT_EQ(headRowOf(QStringLiteral("CAS_PRINT, END_TM, JOX_SENT"), opened),
            QVariantList({ c.casPrint, QStringLiteral("2010-08-12 10:05:00"), c.joxSent }));
        EXPECT_EQ(GetNVR(QStringLiteral("strChqLstTrx")), c.chqLstTrx);
        EXPECT_EQ(!GetNVR(QStringLiteral("LstTrxElapseTm")).isEmpty(), c.elapsedWritten);
        EXPECT_EQ(eventCodes().contains(QStringLiteral("2211")), c.exception2211);
        EXPECT_TRUE(eventCodes().contains(QStringLiteral("16")));
        EXPECT_EQ(main->blnStartPrint(), c.startPrint);
        EXPECT_EQ(transactionCleared(), c.cleared);
    }
}

TEST_F(FailureClosesTest, OutOfOrderWithAcceptedChequesStillHandsOverTheImages)
{
    main->session().OkProcessedDoc = 2;
    main->session().ProcessedDoc = 2;
    main->deposit().tr.intttlchq = 2;
    main->deposit().tr.inttransno = 42;
    main->session().SafeOutOfOrder(false);
    // Even without a receipt, the deposit is pending for the image upload as one transaction with
    // two cheques.
    EXPECT_EQ(main->PendingImgTrans, 1);
    EXPECT_EQ(main->PendingImgChq, 2);
    // Without cheque rows the batch cannot be described: it is marked failed
    // for the image host instead of being dropped.
    EXPECT_TRUE(QFile::exists(gSettings.JoxReadyPath + QStringLiteral("CQ20100812_07_000042.WTF")));
}

TEST_F(FailureClosesTest, HostFailureCloseWritesFormBAndTheCallersCode)
{
    main->session().CompletionCd = QStringLiteral("4042");
    main->session().TESKOUTOFORDER(true);
    const QString journal = journalSince();
    EXPECT_TRUE(journal.contains(QStringLiteral("CAS PRINTED: Y\r\nCAS INFO: 12Aug2010 10:00:00    07\r\n")))
        << journal.toStdString();
    // The code set by the caller appears in the journal, although the table above expects no
    // completion from TESKOUTOFORDER itself.
    EXPECT_TRUE(journal.contains(QStringLiteral("              4042\r\n")));
    // Printing is released, but without the cheque images.
    EXPECT_FALSE(main->deposit().PrintChequeImages);
    EXPECT_TRUE(main->blnStartPrint());
}

TEST_F(FailureClosesTest, DrawTimeoutWithoutChequesExitsTheTransaction)
{
    main->session().EndAfterDrawTimeout();
    // With nothing accepted, the exit is armed and completion 4053 goes out at once.
    EXPECT_EQ(stateNumber(main->machine().NextState), 37);
    EXPECT_EQ(completionsSent(), QStringList({ QStringLiteral("4053") }));
    EXPECT_TRUE(eventCodes().contains(QStringLiteral("2278")));
}

TEST_F(FailureClosesTest, DrawTimeoutWithChequesShowsTheNotTakenScreen)
{
    main->session().OkProcessedDoc = 3;
    frmUserPrinter::instance().setWorking(false);
    main->session().EndAfterDrawTimeout();
    EXPECT_EQ(stateNumber(main->machine().NextState), 64);
    // The total is taken from the accepted count, 3, before the screen is shown.
    EXPECT_EQ(main->deposit().tr.intttlchq, 3);
    EXPECT_TRUE(eventCodes().contains(QStringLiteral("2277")));
    // While the customer may still react to state 64, no completion has been sent.
    EXPECT_TRUE(completionsSent().isEmpty());
}
