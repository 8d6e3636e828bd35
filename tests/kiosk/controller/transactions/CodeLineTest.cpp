// The code line of each fed cheque: limits, rejections, numbering and the
// duplicate test after an automatic flush.

#include "tests/kiosk/controller/transactions/ChequeStageFixture.h"

#include <algorithm>

namespace {

// Feeds code line records to mScanner_CodelineReady the way a scanner would and checks the
// counters, sequence numbers, journal text and image waits that follow. SetUp enters state 26, in
// which a record is fully handled; one test moves on to state 1016, where it is merely counted.
// The document id in a record is the index under which the deposit keeps that cheque's code line
// and sequence number. Counters live in the session, so tests with several rounds call
// ClearChequeCounters between them. The last two tests call EnforceBinFull and RejectCriteria
// directly.
QString chequeLine(int chequeNo)
{
    // The number is padded with zeros to six digits, so 101 gives o000101o024d001t1234567890o01.
    return QStringLiteral("o%1o024d001t1234567890o01").arg(chequeNo, 6, 10, QLatin1Char('0'));
}

// One digit is a question mark and the closing o01 is absent; the tests expect this line among the
// Badcodelines.
const QString UnreadableLine = QStringLiteral("o0001?3o024d001t1234567890a");

QString record(const QString &codeLine, int docId)
{
    // A code line X with id 3 becomes |X|3|. The closing bar belongs to the format, as does the
    // id.
    return QLatin1Char('|') + codeLine + QLatin1Char('|') + QString::number(docId) + QLatin1Char('|');
}

} // namespace

class CodeLineTest : public ChequeStageFixture
{
protected:
    void SetUp() override
    {
        ChequeStageFixture::SetUp();
        // State 26 has to be entered before a record is fed, or the cheque would not be judged as
        // good or bad.
        main->SendTimeout(CustomerState(26));
    }

    // The image waits started, each of 8 s.
    int imageWaits() const
    {
        const int started
            = int(std::count_if(logLines.cbegin(), logLines.cend(), [](const QString &line) {
                  return line.contains(QStringLiteral("Start timeout waiting for image....."));
              }));
        // No expected count equals -1, so a wait of another length makes the comparison fail. With
        // no wait started, the interval is left out of account.
        return started == 0 || main->Timer2->interval() == 8000 ? started : -1;
    }
};

TEST_F(CodeLineTest, UsableChequeIsParkedAndTheFirstFixesTheTransaction)
{
    // Transaction 41 of the day exists already.
    gSettings.DBConn->execute(QStringLiteral("INSERT INTO TRANS_HEAD (MACH_ID, HEAD_ID, DT, TRANS_NO, BUSS_DATE) "
                                             "VALUES ('07', 99, '2010-08-12', 41, '2010-08-12')"));
    // The returned cheque uses up document id 1 but fixes no transaction number: in the journal
    // below, the TRANSACTION REF follows its code line and precedes that of the first good cheque.
    main->session().mScanner_CodelineReady(record(UnreadableLine, 1));
    main->session().mScanner_CodelineReady(record(chequeLine(101), 2));
    main->session().mScanner_CodelineReady(record(chequeLine(102), 3));

    EXPECT_EQ(main->session().ProcessedDoc, 3);
    EXPECT_EQ(main->session().DocInBatch, 3);
    EXPECT_EQ(main->session().Badcodelines, 1);
    EXPECT_EQ(main->session().GoodCodelines, 2);
    EXPECT_EQ(imageWaits(), 2);
    // The highest number stored for the day is 41, so the deposit gets 41 + 1 = 42.
    EXPECT_EQ(main->deposit().tr.inttransno, 42);
    // The head carries the number before any cheque record does.
    EXPECT_EQ(headRow(QStringLiteral("TRANS_NO")), QVariantList({ 42 }));
    EXPECT_NE(main->deposit().ChequeSeqNos.at(2), main->deposit().ChequeSeqNos.at(3));
    EXPECT_EQ(main->deposit().SorterGroup, QStringLiteral("12"));
    // The order of the entries is part of the test. The reference is made of the date 20100812,
    // machine 07 and the number padded to six digits, 000042.
    EXPECT_EQ(journalSince(), QStringLiteral("Codeline : ") + UnreadableLine + QStringLiteral("\r\n")
                                  + QStringLiteral("TRANSACTION REF: 2010081207000042\r\n")
                                  + QStringLiteral("Codeline : ") + chequeLine(101) + QStringLiteral("\r\n")
                                  + QStringLiteral("Codeline : ") + chequeLine(102) + QStringLiteral("\r\n"));
    EXPECT_EQ(screen.movie()->GetVariable(QStringLiteral("ChqRejFieldvar")), QStringLiteral("1"));
}

TEST_F(CodeLineTest, ThirtiethChequeClosesTheGateUnlessAFurtherBatchWasOffered)
{
    for (const bool offered : { false, true }) {
        SCOPED_TRACE(offered);
        main->session().ClearChequeCounters();
        // EndOfChequesTest sees reject_count set when state 29 is armed for a further batch; here
        // it is set by hand.
        main->session().reject_count = offered;
        // The first round logs the limit message and the second expects none, so the old lines
        // must go.
        logLines.clear();
        // Numbers 10 and 20 are unreadable, which makes 27 good and 2 bad lines before the 30th.
        for (int n = 1; n <= 29; ++n)
            main->session().mScanner_CodelineReady(
                record(n % 10 == 0 ? UnreadableLine : chequeLine(n), n));
        EXPECT_FALSE(main->session().blnChqLimit);
        main->session().mScanner_CodelineReady(record(chequeLine(30), 30));
        EXPECT_EQ(main->session().blnChqLimit, !offered);
        EXPECT_EQ(logged(QStringLiteral("Reach cheques limit.")), !offered);
        // Returned cheques count towards the limit, and the 30th is handled.
        EXPECT_EQ(main->session().Badcodelines, 2);
        EXPECT_EQ(main->session().GoodCodelines, 28);
        // A closed gate does not make the session drop a record that still arrives: the 31st
        // counts as good in both rounds.
        main->session().mScanner_CodelineReady(record(chequeLine(31), 31));
        EXPECT_EQ(main->session().GoodCodelines, 29);
    }
}

TEST_F(CodeLineTest, RefedChequeAfterAnAutoFlushKeepsItsNumber)
{
    for (const bool flushed : { true, false }) {
        SCOPED_TRACE(flushed);
        main->session().ClearChequeCounters();
        // Both rounds use ids 1 to 3, so the documents of the first must not be there to be
        // matched in the second.
        ResetChequeDocs(main->deposit());
        main->session().mScanner_CodelineReady(record(chequeLine(101), 1));
        main->session().mScanner_CodelineReady(record(chequeLine(102), 2));
        main->session().blnAutoFlushed = flushed;
        main->session().mScanner_CodelineReady(record(chequeLine(101), 3));
        // After an automatic flush, document 3 is taken for the cheque already seen as document 1
        // and gets its number. Without the flush the same code line counts as another cheque with
        // a number of its own.
        EXPECT_EQ(main->deposit().ChequeSeqNos.at(3) == main->deposit().ChequeSeqNos.at(1), flushed);
        EXPECT_NE(main->deposit().ChequeSeqNos.at(2), main->deposit().ChequeSeqNos.at(1));
    }
}

TEST_F(CodeLineTest, CodeLineAfterTheDrawTimeoutIsOnlyCounted)
{
    main->SendTimeout(CustomerState(1016));
    main->session().mScanner_CodelineReady(record(chequeLine(101), 1));
    EXPECT_EQ(main->session().ProcessedDoc, 1);
    // The code line is still stored under its id, although the cheque is not judged, journaled or
    // given an image wait.
    EXPECT_EQ(main->deposit().ChequeDocs[1].CodeLine, chequeLine(101));
    EXPECT_EQ(main->session().GoodCodelines, 0);
    EXPECT_EQ(imageWaits(), 0);
    EXPECT_TRUE(journalSince().isEmpty());
}

TEST_F(CodeLineTest, RecordWithoutAUsableDocumentIdGoesBack)
{
    // The three records have an id outside the usable range, no id at all, and no bars.
    for (const QString &bad : { record(chequeLine(101), 150), QStringLiteral("|") + chequeLine(101),
                                QStringLiteral("garbage") }) {
        main->session().mScanner_CodelineReady(bad);
    }
    EXPECT_EQ(main->session().Badcodelines, 3);
    EXPECT_EQ(main->session().GoodCodelines, 0);
    EXPECT_EQ(imageWaits(), 0);
}

// A cheque that no pocket may take goes back without a sequence number.
TEST_F(CodeLineTest, AChequeNoPocketMayTakeGoesBack)
{
    // An own-bank cheque with pockets 1 and 4 full; 2 and 3 belong to the
    // other banks' clearing.
    MarkBinFull(1);
    MarkBinFull(4);
    main->session().mScanner_CodelineReady(record(chequeLine(101), 1));
    EXPECT_EQ(main->session().Badcodelines, 1);
    EXPECT_EQ(main->session().GoodCodelines, 0);
    EXPECT_EQ(imageWaits(), 0);
    // The value 0 shows that document 1 was given no number.
    EXPECT_EQ(main->deposit().ChequeSeqNos.at(1), 0);
    EXPECT_TRUE(logged(QStringLiteral("No pocket can take the cheque, cheque returned: ") + chequeLine(101)));
}

TEST_F(CodeLineTest, EndorsementCarriesMachineAndStartOnlyWithTheClearingSwitch)
{
    SP.blnHKICLEndorse = true;
    main->session().mScanner_CodelineReady(record(chequeLine(101), 1));
    // Machine 07, a space, then the start of the deposit, 12Aug2010 at 10:00:00, without
    // separators in the time.
    EXPECT_EQ(main->session().EndorseLines[0], QStringLiteral("07 12Aug2010100000"));
    main->session().ClearChequeCounters();
    SP.blnHKICLEndorse = false;
    main->session().mScanner_CodelineReady(record(chequeLine(102), 2));
    // With the switch off the line is 20 spaces, not an empty string.
    EXPECT_EQ(main->session().EndorseLines[0], QString(20, QLatin1Char(' ')));
}

TEST_F(CodeLineTest, ThreeFullReportsMoveSortingToTheNextPocket)
{
    GetBinStatus();
    const int before = pocketState().CurrentBin;
    // Two reports are one short of the limit, so the pocket must stay in use.
    main->session().BinFullSignals = 2;
    main->session().EnforceBinFull();
    EXPECT_EQ(pocketState().CurrentBin, before);
    main->session().BinFullSignals = 3;
    main->session().EnforceBinFull();
    EXPECT_TRUE(isBinFull(before));
    EXPECT_NE(pocketState().CurrentBin, before);
    // The count starts again at 0, so earlier reports do not count against the next pocket.
    EXPECT_EQ(main->session().BinFullSignals, 0);
}

TEST_F(CodeLineTest, RejectCriteriaTable)
{
    EXPECT_TRUE(main->session().RejectCriteria(QStringLiteral("  o0001 ")));
    EXPECT_TRUE(main->session().RejectCriteria(QStringLiteral("o0?0?0?o0?2?d001")));
    // This line differs from the one above in a single character: five question marks are
    // rejected, four still pass.
    EXPECT_FALSE(main->session().RejectCriteria(QStringLiteral("o0?0?0?o0?24d001")));
    EXPECT_FALSE(main->session().RejectCriteria(chequeLine(1)));
}
