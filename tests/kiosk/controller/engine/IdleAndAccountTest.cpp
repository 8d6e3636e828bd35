/*
 * Puts the engine into a state with SendTimeout, or calls one of its answers directly, and checks
 * where it goes between transactions and while an account number is asked for. Conditions are set
 * beforehand on the shared KioskStatus, the engine's health and session, the fake printer and the
 * clock. Results are read from the state machine, EVENT_LOG, the journal, the receipts and the
 * queue to the card host. The status flags and the database outlast a single table row, so the
 * loops reset what the next row would otherwise inherit.
 */
#include "tests/kiosk/controller/engine/EngineFixture.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/cards/CardInfo.h"

namespace {

class IdleAndAccountTest : public EngineFixture
{
};

// Why the kiosk goes out of service decides the one exception it reports.
TEST_F(IdleAndAccountTest, GoIdleReportsOneReasonInPriorityOrder)
{
    // One row holds the conditions found on going idle, the exception expected for them and the
    // state the engine ends in: 2 in service, 53 out of service.
    struct Case
    {
        const char *name;
        bool allBinsFull, retractFull, scannerOK, cutOffOK, imageMissing, online, teskFailed;
        const char *exception; // empty: none
        qint32 state;
    };
    // Two rows have more than one reason, and they show the order. Full pockets with a failed
    // scanner give H 2125 alone, so the pockets come before the scanner. A failed cut-off handling
    // with a failed scanner gives S 2296 and not S 2211, so the cut-off comes before the scanner
    // too.
    const Case cases[] = {
        { "healthy, no card reader", false, false, true, true, false, false, false, "", 2 },
        { "pockets full and scanner failed", true, false, false, true, false, false, false, "H 2125", 53 },
        { "retract bin full", false, true, true, true, false, false, false, "H 2125", 53 },
        { "scanner failed", false, false, false, true, false, false, false, "S 2211", 53 },
        { "image missing", false, false, true, true, true, false, false, "S 2211", 53 },
        { "card host failed", false, false, true, true, false, true, true, "S 2211", 53 },
        { "cut-off handling failed", false, false, false, false, false, false, false, "S 2296", 53 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        execute(QStringLiteral("DELETE FROM EVENT_LOG"));
        // The row before may have ended in 53; starting again from 0 keeps that from deciding this
        // one.
        main->machine().state = CustomerState(0);
        KioskStatus::instance().pockets.blnAllBinFull = c.allBinsFull;
        KioskStatus::instance().pockets.blnRetBinFull = c.retractFull;
        main->health().setScannerOK(c.scannerOK);
        main->bCutOffHndlOK = c.cutOffOK;
        main->IsImageNotArrive = c.imageMissing;
        KioskStatus::instance().flags.HostOnline = c.online;
        agent.TeskFailed = c.teskFailed;
        // The decision is made inside this call: when it returns, the machine is already in 2 or
        // 53.
        main->SendTimeout(CustomerState(1001));
        // Put back before the checks, because the flag is shared by the whole program and not
        // owned by this engine.
        KioskStatus::instance().flags.HostOnline = false;
        agent.TeskFailed = false;
        EXPECT_EQ(stateNumber(main->machine().state), c.state);
        QStringList expected;
        if (!QLatin1String(c.exception).isEmpty())
            expected << QLatin1String(c.exception);
        // Out of service records the stop after the reason.
        if (c.state == 53)
            expected << QStringLiteral("S 999");
        EXPECT_EQ(exceptions(), expected);
    }
    KioskStatus::instance().pockets.blnAllBinFull = false;
    KioskStatus::instance().pockets.blnRetBinFull = false;
}

// A write that found the disk full keeps the next customer out, whatever an
// engine restart reloaded; once a write succeeds again, the kiosk serves.
TEST_F(IdleAndAccountTest, AFullDiskKeepsTheKioskOutOfServiceUntilAWriteSucceeds)
{
    Database &db = *gSettings.DBConn;
    execute(QStringLiteral("DELETE FROM EVENT_LOG"));
    execute(QStringLiteral("CREATE TABLE ROOM (B BLOB)"));
    // Capping the database at its present number of pages leaves it no room to grow. The blob of
    // 100000 bytes needs new pages, so SQLite refuses the insert as it would on a full disk.
    const int pages = db.query(QStringLiteral("PRAGMA page_count")).field(0).toInt();
    execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
    ASSERT_FALSE(db.execute(QStringLiteral("INSERT INTO ROOM VALUES (zeroblob(100000))")));
    // There is room again from here on, yet the next pass through idle must still end in 53: what
    // counts is the failed write, not the space there is now.
    execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 1000));
    watchLog();

    main->machine().state = CustomerState(0);
    main->SendTimeout(CustomerState(1001));
    EXPECT_EQ(stateNumber(main->machine().state), 53);
    EXPECT_EQ(exceptions(), QStringList({ QStringLiteral("S 2211"), QStringLiteral("S 999") }));
    EXPECT_TRUE(logged(QStringLiteral("The disk is full: the kiosk cannot record a deposit.")));

    // The out-of-service records went in: there is room again.
    main->machine().state = CustomerState(0);
    main->SendTimeout(CustomerState(1001));
    EXPECT_EQ(stateNumber(main->machine().state), 2);
}

TEST_F(IdleAndAccountTest, RefusalsCountAcrossNumberScreens)
{
    // With a working printer the third refusal ends in 105 with a receipt; without one it ends in
    // 107.
    devices.printer.isWorking = true;
    main->SendTimeout(CustomerState(6));
    main->answers().CheckAccState(QStringLiteral("123"), QStringLiteral("ENTERACC_STA"));
    EXPECT_EQ(stateNumber(main->machine().state), 8);
    EXPECT_EQ(main->answers().wrongAccCount(), 1);
    // Going from the account number to the card number screen must not reset the count: the
    // refusals at 6, 102 and the invalid number screen add up to three.
    main->SendTimeout(CustomerState(102));
    // Filled as if the customer had typed it, so that the check below can tell that the refusal
    // empties the field.
    customer->SetVariable(QStringLiteral("AccFieldvar"), QStringLiteral("12"));
    main->answers().CheckAccState(QStringLiteral("12"), QStringLiteral("ENTERCCNUM_STA"));
    EXPECT_EQ(stateNumber(main->machine().state), 104);
    EXPECT_TRUE(customer->GetVariable(QStringLiteral("AccFieldvar")).isEmpty());
    EXPECT_EQ(main->answers().wrongAccCount(), 2);
    main->answers().CheckAccState(QStringLiteral("1"), QStringLiteral("INVALID_CCNUM_STA"));
    // The third refusal: an English receipt, released to the printer in use.
    EXPECT_EQ(stateNumber(main->machine().state), 105);
    EXPECT_TRUE(main->blnStartPrint());
    EXPECT_FALSE(main->deposit().PrintChequeImages);
    EXPECT_EQ(main->deposit().TransResult.strStatus, QStringLiteral("Cancelled"));
    // The line break and the blanks are part of the reason, and the receipt must carry the same
    // text.
    EXPECT_EQ(main->deposit().TransResult.strReason1, QStringLiteral("Account cannot be \r\n                 credited."));
    EXPECT_FALSE(main->deposit().TransResult.blnSuccess);
    ASSERT_EQ(devices.printer.receipts.size(), 1);
    const Receipt &receipt = devices.printer.receipts.first();
    EXPECT_EQ(receipt.language, 1);
    EXPECT_EQ(receipt.status, QStringLiteral("Cancelled"));
    EXPECT_EQ(receipt.reason1, QStringLiteral("Account cannot be \r\n                 credited."));
    EXPECT_FALSE(receipt.withPictures);
}

TEST_F(IdleAndAccountTest, ThirdRefusalWithoutAWorkingPrinterHasNoReceipt)
{
    devices.printer.isWorking = false;
    main->SendTimeout(CustomerState(6));
    // The state is not entered again between the calls: the screen name passed in, together with
    // the count, is enough for the third refusal to end the entry.
    for (int i = 0; i < 3; ++i)
        main->answers().CheckAccState(QStringLiteral("1"), QStringLiteral("NO_ACC_STA"));
    EXPECT_EQ(stateNumber(main->machine().state), 107);
    EXPECT_FALSE(main->blnStartPrint());
    EXPECT_TRUE(devices.printer.receipts.isEmpty());
    // Without a receipt to wait for, the notice itself arms state 1, with a count of 3.
    EXPECT_EQ(stateNumber(main->machine().NextState), 1);
    EXPECT_EQ(main->machine().timeoutCount(), 3);
}

// The accepted number's journal line is one line: account, 13 blanks, "T"
// and 8 blanks, without a blank line after it.
TEST_F(IdleAndAccountTest, AnAcceptedNumberIsJournalledOnOneLine)
{
    // The number has to be on file before it is entered, for this test needs the path where it is
    // accepted.
    execute(QStringLiteral("INSERT INTO ACCNUMBER (ACCNUMBER, NAME, COUNTRY, ACCOFFICERCODE, LASTUPDATE, TRANXFLAG) "
                           "VALUES ('123456782012', 'SOMCHAI', 'TH', '001', '20250101', 'A')"));
    main->SendTimeout(CustomerState(6));
    main->answers().CheckAccState(QStringLiteral("123456782012"), QStringLiteral("ENTERACC_STA"));
    EXPECT_EQ(stateNumber(main->machine().state), 9);
    const QString line = FormatAccNo2(QStringLiteral("123456782012"), 2) + QString(13, QLatin1Char(' '))
        + QLatin1Char('T') + QString(8, QLatin1Char(' ')) + QStringLiteral("\r\n");
    // Compared at the end, since the journal may already hold other lines. The check for a blank
    // line below covers the whole open part.
    EXPECT_TRUE(journalText().endsWith(line)) << journalText().toStdString();
    EXPECT_FALSE(journalText().contains(QStringLiteral("\r\n\r\n")));
}

TEST_F(IdleAndAccountTest, ARefusalOutsideTheNumberScreensOnlyCounts)
{
    main->SendTimeout(CustomerState(9));
    // The count goes up for a name that is no number screen, while the state stays where it was.
    main->answers().CheckAccState(QStringLiteral("1"), QStringLiteral("SOMETHING_ELSE"));
    EXPECT_EQ(stateNumber(main->machine().state), 9);
    EXPECT_EQ(main->answers().wrongAccCount(), 1);
}

TEST_F(IdleAndAccountTest, ChoiceAfterTheLanguage)
{
    struct Case
    {
        const char *name;
        QDateTime now;
        // The state the customer comes from. 23 and 24 stand for a notice just confirmed, 0 for no
        // notice.
        qint32 previous;
        bool usb, printerWorking, cardAccess, secondary;
        qint32 entered;
    };
    const QDate monday(2025, 1, 6);
    const QDateTime morning(monday, QTime(10, 0));
    // The cut-off notice (23) is decided before the printer notice (24): Saturday with a broken
    // printer gives 23. The cut-off minute itself counts as after, since 17:00 with a cut-off of
    // 17:00 gives 23. Coming back from 23 skips the cut-off but still looks at the printer; coming
    // back from 24 skips both. Secondary accounts lead to 1003 with the USB printer, but to 9 with
    // the serial one.
    const Case cases[] = {
        { "Saturday, even with a broken printer", QDateTime(monday.addDays(5), QTime(10, 0)), 0, false, false, true, false, 23 },
        { "after the cut-off", QDateTime(monday, QTime(17, 0)), 0, false, true, true, false, 23 },
        { "printer broken", morning, 0, false, false, true, false, 24 },
        { "no card", morning, 0, false, true, false, false, 101 },
        { "card, serial printer", morning, 0, false, true, true, true, 9 },
        { "card, USB printer, one account", morning, 0, true, true, true, false, 9 },
        { "card, USB printer, secondary accounts", morning, 0, true, true, true, true, 1003 },
        { "back from the notice with a card", QDateTime(monday, QTime(17, 0)), 23, false, true, true, false, 9 },
        { "back from the notice, printer broken", QDateTime(monday, QTime(17, 0)), 23, false, false, true, false, 24 },
        { "back from the no-receipt notice", morning, 24, false, false, true, false, 101 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clock.set(c.now);
        if (c.usb)
            devices.printer.useUsb();
        else
            devices.printer.useSerial();
        devices.printer.isWorking = c.printerWorking;
        main->session().CardInfo.CardAccess = c.cardAccess;
        main->session().CardInfo.HasSan1 = c.secondary;
        main->session().CardInfo.HasSan2 = false;
        main->machine().PrevState = CustomerState(c.previous);
        entered.clear();
        main->answers().BeforeSelPaymentState();
        // The first state entered is compared, as that one may lead on to others. If none was
        // entered, value(0) gives 0, which matches no row.
        EXPECT_EQ(entered.value(0), c.entered);
    }
}

TEST_F(IdleAndAccountTest, ReenteredAmountChoiceByAcceptedCheques)
{
    SP.blnReenterAmt = true;
    main->session().OkProcessedDoc = 0;
    main->answers().ReenteramtOptionState();
    EXPECT_EQ(entered.value(0), 37);
    // Nothing accepted: the transaction is left and cancelled at the host.
    EXPECT_EQ(completionsSent(), QStringList { QStringLiteral("4053") });
    EXPECT_EQ(exceptions(), QStringList({ QStringLiteral("T 2010"), QStringLiteral("T 16") }));
    entered.clear();
    // One accepted cheque is enough to ask for the amount again (11) instead of leaving the
    // transaction (37).
    main->session().OkProcessedDoc = 1;
    main->answers().ReenteramtOptionState();
    EXPECT_EQ(entered.value(0), 11);
    // With the option off, the answer goes straight to 1005, even though a cheque is still counted
    // as accepted.
    SP.blnReenterAmt = false;
    entered.clear();
    main->answers().ReenteramtOptionState();
    EXPECT_EQ(entered.value(0), 1005);
}

} // namespace
