// The two regular closes of a deposit: their journal blocks, the head row,
// the named values and the completion message.

#include "tests/kiosk/controller/transactions/ChequeStageFixture.h"

#include "kiosk/devices/printerconfig/frmPrinterConfig.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinters.h"
#include "kiosk/devices/usbprinter/frmUserPrinterUSB.h"

namespace {

// Stands in the journal only after a close with receipt, between "CAS PRINTED: Y" and the status
// line; the exits expect no such block.
const QString CasInfoA = QStringLiteral("CAS INFO: 12Aug2010  10:00:00    07\r\n"
                                        "          001-234567-890\r\n"
                                        "          THB1,234.56          02\r\n"
                                        "REF1\r\n");
// The end of every finished block. Its 10:05:00 is five minutes after the 10:00:00 in CasInfoA,
// which agrees with the 300 expected in LstTrxElapseTm.
const QString Stamp = QStringLiteral("\r\n12Aug2010 10:05:00\r\n\r\n\r\n");

} // namespace

class RegularClosesTest : public ChequeStageFixture
{
protected:
    // Sets the counters by hand instead of feeding cheques. The session counts give the journal
    // its totals, with REJECTED = 3 - 2 = 001; the head record carries the same 2 accepted
    // cheques, so the two must be changed together.
    void acceptTwoOfThree()
    {
        main->session().ProcessedDoc = 3;
        main->session().OkProcessedDoc = 2;
        main->deposit().tr.intttlchq = 2;
        main->deposit().tr.inttransno = 42;
    }
};

TEST_F(RegularClosesTest, CloseWithReceiptWritesTheGoldenBlock)
{
    acceptTwoOfThree();
    // A count above zero adds the CHEQUE RETAINED line. The other closes leave it alone and expect
    // no such line.
    main->session().RetainedDoc = 1;
    main->session().CLOSETRANSACTION();

    EXPECT_EQ(journalSince(), QStringLiteral("TOTAL NO OF CHEQUE\r\n  ACCEPTED =  002  REJECTED =  001\r\n"
                                             "ACCEPTED\r\n"
                                             "CHEQUE RETAINED = 1\r\n"
                                             "CAS PRINTED: Y\r\n")
                  + CasInfoA + QStringLiteral("Accepted\r\n") + Stamp);
    EXPECT_EQ(main->deposit().TransResult.strStatus, QStringLiteral("Accepted"));
    EXPECT_EQ(GetNVR(QStringLiteral("strChqLstTrx")), QStringLiteral("2"));
    EXPECT_EQ(GetNVR(QStringLiteral("LstTrxElapseTm")), QStringLiteral("300"));
    // CAS_PRINT tells the two closes apart, 1 here and 0 after ExitTransaction. JOX_SENT becomes
    // -1 when cheques were accepted with a successful result, and is 0 in the tests where either
    // is lacking.
    EXPECT_EQ(headRow(QStringLiteral("CAS_PRINT, JOX_SENT, END_TM")),
              QVariantList({ 1, -1, QStringLiteral("2010-08-12 10:05:00") }));
    EXPECT_EQ(main->PendingImgTrans, 1);
    EXPECT_EQ(main->PendingImgChq, 2);
    // Only the exit with nothing accepted sends a completion message; accepted cheques must not be
    // reported to the host as cancelled.
    EXPECT_TRUE(completionsSent().isEmpty());
    // The lists are compared whole, so the order counts too. Code 16 belongs to a close whose head
    // row was written: the refused closes below expect it to be missing.
    EXPECT_EQ(eventCodes(), QStringList({ QStringLiteral("13"), QStringLiteral("16") }));
    EXPECT_TRUE(logged(QStringLiteral("End of transaction, accepted: 2/ 3")));
}

TEST_F(RegularClosesTest, CloseAfterTheCutOffSaysSo)
{
    acceptTwoOfThree();
    KioskStatus::instance().flags.blnPassCutOff = true;
    main->session().CLOSETRANSACTION();
    // The line breaks on both sides pin the text to a line of its own, so a plain ACCEPTED line
    // does not satisfy the check.
    EXPECT_TRUE(journalSince().contains(QStringLiteral("\r\nACCEPTED AFTER CUTOFF TIME\r\n")));
}

TEST_F(RegularClosesTest, CloseOfAnUnsuccessfulResultWritesNoTotals)
{
    acceptTwoOfThree();
    // The result outweighs the counters: two cheques still count as accepted, but the block has no
    // totals, strChqLstTrx stays empty and JOX_SENT stays 0. The status text goes into the journal
    // as it stands, here "Rejected".
    main->deposit().TransResult.blnSuccess = false;
    main->deposit().TransResult.strStatus = QStringLiteral("Rejected");
    main->session().CLOSETRANSACTION();

    EXPECT_EQ(journalSince(), QStringLiteral("CAS PRINTED: Y\r\n") + CasInfoA + QStringLiteral("Rejected\r\n") + Stamp);
    EXPECT_EQ(GetNVR(QStringLiteral("strChqLstTrx")), QString());
    EXPECT_EQ(headRow(QStringLiteral("JOX_SENT")), QVariantList({ 0 }));
    // The images of the accepted cheques are handed over all the same.
    EXPECT_EQ(main->PendingImgTrans, 1);
}

// The cut needs both conditions, so each of the last two cases breaks one: a serial printer that
// is not working, then a USB printer in use while the serial one works.
TEST_F(RegularClosesTest, CloseQueuesTheCutOnlyOnAWorkingSerialPrinter)
{
    struct Case
    {
        int usb;
        bool working;
        bool cut;
    };
    for (const Case c : { Case { 0, true, true }, Case { 0, false, false }, Case { 1, true, false } }) {
        // The printer is a singleton shared by the rounds. Entries or a held receipt left from the
        // first case, which does end in a cut, could otherwise be taken for output of the next.
        frmUserPrinter::instance().FlushQ();
        DiscardReceipt(main->deposit());
        frmUserPrinter::instance().setWorking(c.working);
        ReceiptPrinters::instance().choose(c.usb ? frmPrinterConfig::UsbPrinter : frmPrinterConfig::SerialPrinter);
        main->session().OpenTransaction();
        main->session().OkProcessedDoc = 0;
        main->session().CLOSETRANSACTION();
        // The receipt's end as the close left it, printed once released.
        const frmUserPrinter &serial = frmUserPrinter::instance();
        // Has to be read before printDepositReceipt, which moves the write position on; the slots
        // between the two positions are what this receipt added.
        const int from = serial.WriteSlot();
        main->session().printDepositReceipt();
        bool lastCut = false;
        // The queue is a ring, so the walk wraps from the last slot to slot 0. If nothing was
        // written the loop does not run and lastCut stays false. A receipt of exactly QueueSlots
        // entries would look the same, so the walk relies on shorter ones.
        for (int slot = from; slot != serial.WriteSlot(); slot = (slot + 1) % frmUserPrinter::QueueSlots)
            lastCut = lastCut || serial.EnglishQueue().at(slot).CutMark == PrintQueueEntry::LastCut;
        EXPECT_EQ(lastCut, c.cut) << c.usb << c.working;
    }
}

// The customer's choice of a Chinese receipt reaches either printer.
TEST_F(RegularClosesTest, ReceiptRequestSetsTheLanguageOfThePrinterInUse)
{
    for (const int usb : { 0, 1 }) {
        SCOPED_TRACE(usb);
        ReceiptPrinters::instance().choose(usb ? frmPrinterConfig::UsbPrinter : frmPrinterConfig::SerialPrinter);
        frmUserPrinterUSB::instance().Working = true;
        // Both printers start from 1, so a 2 read back below can only come from the request.
        frmUserPrinterUSB::instance().PrintEngChn = 1;
        frmUserPrinter::instance().setPrintEngChn(1);
        main->answers().PrnCASwImage(true, 2);
        EXPECT_EQ(usb ? frmUserPrinterUSB::instance().PrintEngChn : frmUserPrinter::instance().PrintEngChn(), 2);
        EXPECT_EQ(stateNumber(main->machine().state), 35);
        // The request has moved the state machine on to 35, so the second printer gets a new
        // deposit to start from.
        startDeposit();
    }
    // The USB printer is a singleton that outlives this test, so its fields are put back for the
    // tests that follow. The checks in the loop are EXPECTs, which let these lines run even after
    // a failure.
    frmUserPrinterUSB::instance().Working = false;
    frmUserPrinterUSB::instance().PrintEngChn = 1;
}

// Two cheques were processed but none accepted, and that makes the exit a cancellation. The same
// code 4053 has to turn up in three places: the journal's TOTAL line, the message sent and
// CompletionCd. The elapsed time is still kept, while strChqLstTrx stays empty and no images are
// handed over.
TEST_F(RegularClosesTest, ExitWithNothingAcceptedCancelsAtTheHost)
{
    main->session().ProcessedDoc = 2;
    main->ExitTransaction();

    EXPECT_EQ(journalSince(), QStringLiteral("TRANSACTION CANCELLED\r\n"
                                             "001-234567-890             T        ACQC\r\n"
                                             "TOTAL THB1,234.56              4053\r\n"
                                             "CAS PRINTED: N\r\n")
                  + Stamp);
    EXPECT_EQ(completionsSent(), QStringList({ QStringLiteral("4053") }));
    EXPECT_EQ(main->session().CompletionCd, QStringLiteral("4053"));
    EXPECT_EQ(GetNVR(QStringLiteral("strChqLstTrx")), QString());
    EXPECT_EQ(GetNVR(QStringLiteral("LstTrxElapseTm")), QStringLiteral("300"));
    EXPECT_EQ(headRow(QStringLiteral("CAS_PRINT, JOX_SENT, END_TM")),
              QVariantList({ 0, 0, QStringLiteral("2010-08-12 10:05:00") }));
    EXPECT_EQ(main->PendingImgTrans, 0);
}

// The same totals as the close with receipt, but with CAS PRINTED: N and neither the CAS INFO
// block nor the status line. Leaving out the receipt does not hold back the cheques: JOX_SENT is
// still -1 and both are pending.
TEST_F(RegularClosesTest, ExitWithChequesAcceptedHandsThemOver)
{
    acceptTwoOfThree();
    main->ExitTransaction();

    EXPECT_EQ(journalSince(), QStringLiteral("TOTAL NO OF CHEQUE\r\n  ACCEPTED =  002  REJECTED =  001\r\n"
                                             "ACCEPTED\r\n"
                                             "CAS PRINTED: N\r\n")
                  + Stamp);
    EXPECT_TRUE(completionsSent().isEmpty());
    EXPECT_EQ(GetNVR(QStringLiteral("strChqLstTrx")), QStringLiteral("2"));
    EXPECT_EQ(headRow(QStringLiteral("CAS_PRINT, JOX_SENT")), QVariantList({ 0, -1 }));
    EXPECT_EQ(main->PendingImgChq, 2);
}

// The first six and last four digits stay and the six between become asterisks: 4111222233334444
// gives 411122******4444. Account type 3 brings this about; the fixture's own account number is
// printed in full.
TEST_F(RegularClosesTest, CreditCardNumbersAreMaskedInTheJournal)
{
    main->deposit().tr.straccno = QStringLiteral("4111222233334444");
    main->deposit().tr.lngacctype = 3;
    main->ExitTransaction();
    const QString text = journalSince();
    // Four 2s in a row exist only in the unmasked number, as the mask keeps just two of them. This
    // catches the full number anywhere in the block, not only on its second line.
    EXPECT_TRUE(text.startsWith(QStringLiteral("TRANSACTION CANCELLED\r\n411122******4444 "))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("2222")));
}

TEST_F(RegularClosesTest, AttemptSummaryByBatch)
{
    main->session().DocInBatch = 5;
    main->session().OkDocInBatch = 3;
    // Four calls give three blocks, so one of these batch numbers prints nothing. The counters
    // stay the same throughout, so the blocks differ only in their heading, each with REJECTED = 5
    // - 3 = 002.
    for (qint16 batch : { 0, 1, 2, 3 }) {
        main->session().ProcessingBatch = batch;
        main->session().PrintAttemptSummary();
    }
    EXPECT_EQ(journalSince(), QStringLiteral("NO OF CHEQUE IN 1ST ATTEMPT\r\n  ACCEPTED =  003  REJECTED =  002\r\n"
                                             "NO OF CHEQUE IN 2ND ATTEMPT\r\n  ACCEPTED =  003  REJECTED =  002\r\n"
                                             "NO OF CHEQUE IN 3RD ATTEMPT\r\n  ACCEPTED =  003  REJECTED =  002\r\n"));
    // The summaries also fill the head record, per attempt: cheques processed in the second,
    // cheques accepted in the third.
    EXPECT_EQ(main->deposit().tr.intsndattempt, 5);
    EXPECT_EQ(main->deposit().tr.inttrdaccept, 3);
}

// The head row refuses the deposit's end: on a full disk (the file cannot
// grow) or for another reason. The deposit stays open for the next start to
// close, nothing of it goes to the image host, the failure is logged, and the
// customer is finished with before the kiosk goes out of service.
TEST_F(RegularClosesTest, ACloseTheHeadRowRefusesLeavesTheDepositOpenAndTakesTheKioskOutOfService)
{
    struct Case
    {
        const char *name;
        bool withReceipt;
        bool diskFull;
        QString procedure;
        QString reason;
    };
    // The last reason ends in a line break so that it matches only the message without a cause;
    // without it, the "disk is full" message would match as well.
    const Case cases[] = {
        { "receipt, disk full", true, true, QStringLiteral("Procedure: CLOSETRANSACTION"),
            QStringLiteral("The end of the deposit could not be written: the disk is full") },
        { "no receipt, disk full", false, true, QStringLiteral("Procedure: EXITTRANSACTION"),
            QStringLiteral("The end of the deposit could not be written: the disk is full") },
        { "receipt, refused", true, false, QStringLiteral("Procedure: CLOSETRANSACTION"),
            QStringLiteral("The end of the deposit could not be written\r\n") },
    };
    Database &db = *gSettings.DBConn;
    // Gives the disk-full trigger something to grow. It is created once, before any page limit is
    // set.
    ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE ROOM (B BLOB)")));
    for (const Case &c : cases) {
        startDeposit();
        acceptTwoOfThree();
        main->bDBValueOK = true;
        main->health().setMachineFault(false);
        // Without this, the log lines of an earlier case could satisfy the checks of a later one.
        logLines.clear();
        // A copy taken before the close, so that the row can be found afterwards whatever the
        // close does to the deposit in memory.
        const TransHeadRecord tr = main->deposit().tr;
        const int pages = db.query(QStringLiteral("PRAGMA page_count")).field(0).toInt();
        // Both triggers make the UPDATE fail and be undone, each with a different error. The first
        // inserts 100000 bytes, which do not fit once the file may not grow; the second aborts
        // before the row is touched.
        ASSERT_TRUE(db.execute(c.diskFull
                ? QStringLiteral("CREATE TRIGGER NO_ROOM AFTER UPDATE ON TRANS_HEAD "
                                 "BEGIN INSERT INTO ROOM VALUES (zeroblob(100000)); END")
                : QStringLiteral("CREATE TRIGGER NO_ROOM BEFORE UPDATE ON TRANS_HEAD "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        // SQLite does not lower this limit below the file's present size, so the database stays
        // usable but cannot take on further pages.
        ASSERT_TRUE(db.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));

        if (c.withReceipt)
            main->session().CLOSETRANSACTION();
        else
            main->ExitTransaction();

        // Room comes back first, then the trigger goes: the next round must be able to write its
        // own deposit and create a trigger of the same name.
        ASSERT_TRUE(db.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 1000)));
        ASSERT_TRUE(db.execute(QStringLiteral("DROP TRIGGER NO_ROOM")));
        // TTL_CHQ is still 0 although the record in memory says 2: no part of the refused update
        // stayed behind.
        EXPECT_EQ(headRowOf(QStringLiteral("END_TM IS NULL, TTL_CHQ, JOX_SENT"), tr),
            QVariantList({ 1, 0, 0 }))
            << c.name;
        EXPECT_EQ(main->PendingImgTrans, 0) << c.name;
        EXPECT_EQ(db.query(QStringLiteral("SELECT COUNT(*) FROM MSGQUEUE")).field(0).toInt(), 0)
            << c.name;
        EXPECT_FALSE(eventCodes().contains(QStringLiteral("16"))) << c.name;
        EXPECT_FALSE(journalSince().contains(Stamp)) << c.name;
        EXPECT_TRUE(logged(c.reason)) << c.name;
        EXPECT_TRUE(logged(c.procedure)) << c.name;
        EXPECT_FALSE(logged(QStringLiteral("End of transaction"))) << c.name;

        // The receipt taken: no further deposit is offered, and the end of
        // the visit takes the kiosk out of service.
        main->SendTimeout(CustomerState(1018));
        // Going out of service waits its turn: 38 is the current state and 100 only the next one.
        EXPECT_EQ(stateNumber(main->machine().state), 38) << c.name;
        EXPECT_EQ(stateNumber(main->machine().NextState), 100) << c.name;
    }
}
