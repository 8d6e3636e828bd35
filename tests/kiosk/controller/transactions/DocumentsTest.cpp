// The images and the record of each accepted cheque.

#include "tests/kiosk/controller/transactions/ChequeStageFixture.h"

namespace {

// Plays the final steps of one accepted cheque, document 5: its images are reported through
// mScanner_OnBoardImageReady, then mScanner_DOCDONE closes the document. Afterwards the images
// have their final names in two folders, TRANS_DET has a row, the pocket count is up by one and
// the deposit holds an image record. SetUp fills in by hand what the code line step leaves behind
// and enters state 28. In the full run the image report comes first, and the document's text must
// hold the scanner's root name before the document is reported done. The other tests take away the
// images, the state or the image wait and check what is still recorded.
const QString ScannerRoot = QStringLiteral("1208100420000007F01");

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // ASSERT_TRUE returns from the function it stands in, which therefore has to be void. A failed
    // open leaves this helper, not the test that called it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class DocumentsTest : public ChequeStageFixture
{
protected:
    void SetUp() override
    {
        ChequeStageFixture::SetUp();
        main->deposit().tr.inttransno = 42;
        main->deposit().SorterGroup = QStringLiteral("12");
        // Index 5 is the scanner's document id. It is independent of the count of accepted
        // cheques, which gives the images their number.
        main->deposit().ChequeDocs[5].CodeLine = QStringLiteral("o000103o024d001t1234567890o01");
        main->deposit().ChequeDocs[5].ChqNo = QStringLiteral("000103");
        main->deposit().ChequeDocs[5].ChqBank = QStringLiteral("024");
        main->deposit().ChequeDocs[5].ChqBranch = QStringLiteral("001");
        main->deposit().ChequeDocs[5].ChqAcc = QStringLiteral("1234567890");
        main->deposit().ChequeDocs[5].ChqType = QStringLiteral("01");
        main->deposit().ChequeDocs[5].DocId = 5;
        main->deposit().ChequeSeqNos.at(5) = 100130;
        // The scanner's files are placed in this day folder, and the renamed images are expected
        // here as well as in BussDateFolder.
        imageFolder = gSettings.ChqImgPath + DayFolder + QLatin1Char('/');
        // Two cheques were accepted before this one.
        main->session().OkProcessedDoc = 2;
        // With two cheques accepted before, the one completed in state 28 becomes the third, hence
        // the 03 in the image names.
        main->SendTimeout(CustomerState(28));
    }

    void scannerStoresImages()
    {
        // Each file contains its own suffix, so the four differ in content.
        for (const char *side : { ".front.jpg", ".rear.jpg", ".front.tif", ".rear.tif" })
            writeFile(imageFolder + ScannerRoot + QLatin1String(side), QByteArray(side));
    }

    QVariantList detRow() const
    {
        // Tests address the values by position: 5 is the pocket, 7 and 8 are the image names, 9 is
        // the cheque number. A new column belongs at the end, and the size of 16 checked below
        // changes with it.
        Recordset rows = gSettings.DBConn->query(
            QStringLiteral("SELECT MACH_ID, TRANS_NO, DT, SORTER_GROUP, SEQ_NO, BIN_NO, BIN_SEQ_NO, FRONT, REAR, "
                           "CHQ_NO, CHQ_BANK, CHQ_BRANCH, CHQ_ACC, MICR, CHQ_TYPE, HEAD_ID FROM TRANS_DET"));
        EXPECT_EQ(rows.rowCount(), 1);
        // Without a row the list is empty, so a caller must check the size before using at().
        return rows.hasRows() ? rows.rows().first() : QVariantList();
    }

    int pocketCount(int bin) const
    {
        // In CHQBIN the column CHQ_NO holds the number of cheques in the pocket, not a cheque's
        // own number as in TRANS_DET.
        return GetRst(*gSettings.DBConn, QStringLiteral("SELECT CHQ_NO FROM CHQBIN WHERE BIN_NO = ?"), { bin })
            .field(0)
            .toInt();
    }

    QString imageFolder;
};

TEST_F(DocumentsTest, ThirdAcceptedChequeGoldenCase)
{
    scannerStoresImages();
    GetBinStatus();
    // The code line step does not run here, so the pocket chosen for the cheque is set by hand;
    // the row's BIN_NO must show it.
    main->session().SortBin = qint16(pocketState().CurrentBin);
    const int bin = pocketState().CurrentBin;
    const int countBefore = pocketCount(bin);
    // Both pocket figures are read before the cheque is done, since the test expects each of them
    // raised by one.
    const int binSeqBefore = pocketState().CurrentBinCount;

    main->session().mScanner_OnBoardImageReady(ScannerRoot, true);
    // This links document 5 to the scanner's files, whose names begin with this root.
    main->deposit().ChequeTexts.at(5) = ScannerRoot;
    main->session().mScanner_DOCDONE(5);

    EXPECT_EQ(main->session().OkProcessedDoc, 3);
    EXPECT_EQ(main->session().OkDocInBatch, 1);
    for (const QString &folder : { imageFolder, main->deposit().BussDateFolder }) {
        // The name consists of the date 120810, machine 07, transaction 000042, the side F or R
        // and the accepted number 03.
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("12081007000042F03.jpg"))) << folder.toStdString();
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("12081007000042F03.tif")));
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("12081007000042R03.tif")));
        // Of the rear side only the tif is kept, although the row's REAR value ends in .jpg.
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("12081007000042R03.jpg")));
    }
    // The images are moved rather than copied: nothing may remain under the scanner's names.
    for (const char *side : { ".front.jpg", ".rear.jpg", ".front.tif", ".rear.tif" })
        EXPECT_FALSE(QFile::exists(imageFolder + ScannerRoot + QLatin1String(side)));

    EXPECT_EQ(detRow(), QVariantList({ QStringLiteral("07"), 42, QStringLiteral("2010-08-12"), QStringLiteral("12"),
                                       100130, bin, binSeqBefore + 1, QStringLiteral("12Aug10\\12081007000042F03.jpg"),
                                       QStringLiteral("12Aug10\\12081007000042R03.jpg"), QStringLiteral("000103"),
                                       QStringLiteral("024"), QStringLiteral("001"), QStringLiteral("1234567890"),
                                       QStringLiteral("o000103o024d001t1234567890o01"), QStringLiteral("01"),
                                       main->deposit().tr.intheadid }));
    EXPECT_EQ(pocketCount(bin), countBefore + 1);

    // The image record holds full paths in the image folder, while the row holds names relative to
    // it, with a backslash after the day.
    ASSERT_EQ(main->deposit().images.size(), 1);
    EXPECT_EQ(main->deposit().images.at(0).seqNo, 100130);
    EXPECT_EQ(main->deposit().images.at(0).jpgFront, imageFolder + QStringLiteral("12081007000042F03.jpg"));
    EXPECT_EQ(main->deposit().images.at(0).tifRear, imageFolder + QStringLiteral("12081007000042R03.tif"));
    EXPECT_EQ(screen.movie()->GetVariable(QStringLiteral("ChqRcvFieldvar")), QStringLiteral("3"));
}

// The receipt's sort list of a deposit before the cut-off, whose DT and
// number the deposit after the cut-off shares.
TEST_F(DocumentsTest, TheSortListHoldsOnlyTheDepositsOwnCheques)
{
    scannerStoresImages();
    main->session().mScanner_OnBoardImageReady(ScannerRoot, true);
    main->deposit().ChequeTexts.at(5) = ScannerRoot;
    main->session().mScanner_DOCDONE(5);
    // Transaction number, DT and sorter group are the same for both deposits, so HEAD_ID is what
    // separates their cheques.
    const int later = main->deposit().tr.intheadid + 1;
    ASSERT_TRUE(gSettings.DBConn->execute(
        QStringLiteral("INSERT INTO TRANS_HEAD (MACH_ID, HEAD_ID, DT, TM, TRANS_NO, TTL_CHQ, BUSS_DATE) "
                       "VALUES (?, ?, ?, ?, 42, 1, ?)"),
        { SP.strMachID, later, BussDate, BussDate + QStringLiteral(" 17:45:00"), QStringLiteral("2010-08-13") }));
    ASSERT_TRUE(gSettings.DBConn->execute(
        QStringLiteral("INSERT INTO TRANS_DET (MACH_ID, HEAD_ID, TRANS_NO, DT, SORTER_GROUP, SEQ_NO) "
                       "VALUES (?, ?, 42, ?, '12', 100007)"),
        { SP.strMachID, later, BussDate }));
    // Sorter group 12 is padded to three digits and number 100130 to seven, followed by two
    // spaces. The later deposit's 100007 must not appear.
    EXPECT_EQ(main->session().PrintSortSeq(), QStringLiteral("012-0100130  "));
}

TEST_F(DocumentsTest, ChequeWithoutItsImagesIsStillRecorded)
{
    struct Case
    {
        const char *name;
        bool imageWaitRanOut;
        bool scannerFiles;
    };
    // In the first case the files exist but the wait has run out; in the second the wait is fine
    // but there is nothing to copy. Both must give a row with empty image names.
    for (const Case c : { Case { "image wait ran out", true, true }, Case { "image copy failed", false, false } }) {
        SCOPED_TRACE(c.name);
        // detRow expects exactly one row, so the row of the previous round is deleted first.
        gSettings.DBConn->execute(QStringLiteral("DELETE FROM TRANS_DET"));
        MultiTiff::instance().ResetImageRecords(main->deposit());
        main->IsImageNotArrive = c.imageWaitRanOut;
        // Files left from the first case would give the second one images to copy.
        for (const char *side : { ".front.jpg", ".rear.jpg", ".front.tif", ".rear.tif" })
            QFile::remove(imageFolder + ScannerRoot + QLatin1String(side));
        if (c.scannerFiles)
            scannerStoresImages();
        main->deposit().ChequeTexts.at(5) = ScannerRoot;
        main->session().mScanner_DOCDONE(5);
        const QVariantList row = detRow();
        // The at() calls below need a full row, so the test stops here if there is none.
        ASSERT_EQ(row.size(), 16);
        EXPECT_EQ(row.at(7).toString(), QString());
        EXPECT_EQ(row.at(8).toString(), QString());
        EXPECT_EQ(row.at(9).toString(), QStringLiteral("000103"));
        EXPECT_EQ(main->deposit().images.size(), 0);
    }
    EXPECT_TRUE(logged(QStringLiteral("recorded without images")));
}

TEST_F(DocumentsTest, DocumentDoneOutsideTheChequeStatesIsNotCounted)
{
    scannerStoresImages();
    GetBinStatus();
    main->session().SortBin = qint16(pocketState().CurrentBin);
    const int countBefore = pocketCount(pocketState().CurrentBin);
    main->session().mScanner_OnBoardImageReady(ScannerRoot, true);
    // The images arrived in time; only the change to state 59 keeps the cheque from being counted
    // and recorded.
    main->SendTimeout(CustomerState(59));
    main->session().mScanner_DOCDONE(5);
    EXPECT_EQ(main->session().OkProcessedDoc, 2);
    EXPECT_EQ(gSettings.DBConn->query(QStringLiteral("SELECT COUNT(*) FROM TRANS_DET")).field(0).toInt(), 0);
    // The cheque is in the pocket all the same.
    EXPECT_EQ(pocketCount(pocketState().CurrentBin), countBefore + 1);
    EXPECT_TRUE(logged(QStringLiteral("WARN Doc Done in state: 59")));
}

TEST_F(DocumentsTest, ImageWaitRunOutSortsIntoTheCurrentPocket)
{
    GetBinStatus();
    const int current = pocketState().CurrentBin;
    // A pocket other than the current one is chosen on purpose: if 1 is current it is 2, otherwise
    // 1. The handling of the failed wait must replace it.
    main->session().SortBin = qint16(current == 1 ? 2 : 1);
    main->session().JpgFrontName = QStringLiteral("old.jpg");
    main->session().IMAGEFAILEDHANDLING();
    // The name left from an earlier cheque must be cleared, or it could be taken for this one's
    // image.
    EXPECT_TRUE(main->session().JpgFrontName.isEmpty());
    EXPECT_TRUE(logged(QStringLiteral("Cheque sent to bin: ") + QString::number(current)));
    main->IsImageNotArrive = true;
    main->session().mScanner_DOCDONE(5);
    EXPECT_EQ(detRow().at(5).toInt(), current);
}

TEST_F(DocumentsTest, ImagesThatFailedAreIgnored)
{
    main->StartImageTimer(8000);
    main->session().mScanner_OnBoardImageReady(ScannerRoot, false);
    // A failed report leaves the wait running, so a good report can still follow and stop it.
    EXPECT_TRUE(main->Timer2->isActive());
    main->session().mScanner_OnBoardImageReady(ScannerRoot, true);
    EXPECT_FALSE(main->Timer2->isActive());
    EXPECT_EQ(main->session().JpgFrontName, ScannerRoot + QStringLiteral(".front.jpg"));
}
