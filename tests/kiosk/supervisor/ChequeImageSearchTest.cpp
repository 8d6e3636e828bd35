/*
 * Searches for cheque images through the viewer as an operator does and checks what is listed,
 * shown and reported. The fixture writes image files into a day folder and inserts cheque rows
 * with matching names. A search opens the viewer, picks a mode, keys a text and presses ENTER,
 * after which a test steps through the list and reads the image control, the description and the
 * recorded message boxes. A deposit must be inserted before its cheques, because these take their
 * transaction number from it. One test at the end checks the image view alone, without a search.
 */
#include "ViewerFixture.h"

#include "kiosk/reports/ChequeImagePath.h"
#include "kiosk/reports/ChequeImageSearch.h"
#include "kiosk/supervisor/ChequeImageView.h"
#include "sim/scanner/ScannerImageWriter.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

namespace {

// Ends the messages for a cheque whose image is not shown. It begins with a line break, so it
// stands on a line of its own.
const QString ImageScrollHint = QStringLiteral("\r\nPlease scroll further for next cheque image.");

// Cheque images found by a search and shown one by one, as the kiosk keeps
// them: a day folder of the cheque image folder, the names recorded with "\".
class ChequeImageSearchTest : public ViewerTest
{
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        SP.intKeepPeriod = 30;
        // The day folder is appended without a separator, here and below, so ChqImgPath has to end
        // with a slash. The folder must exist before files go in, because opening a QFile for
        // writing does not create one.
        ASSERT_TRUE(QDir().mkpath(gSettings.ChqImgPath + QStringLiteral("04Mar26")));
    }

    // The image file under the day folder, written as the scanner writes it.
    QString image(const QString &name, bool rear = false)
    {
        const QString path = gSettings.ChqImgPath + QStringLiteral("04Mar26/") + name;
        // An EXPECT and not an ASSERT, since the function returns a value and an ASSERT can be
        // used in void functions only.
        EXPECT_TRUE(ScannerImageWriter::write(
            rear ? ScannerImageWriter::rear(1) : ScannerImageWriter::front("c", 1), path))
            << path.toStdString();
        return path;
    }
    // A cheque of deposit headId of 4 March 2026; names as the kiosk records them.
    void cheque(int headId, int seqNo, const QVariant &front, const QVariant &rear)
    {
        // Copies the transaction number from the deposit's row instead of taking it as an
        // argument, so the two cannot disagree. If the deposit is not there, the SELECT finds
        // nothing and no cheque is inserted, without an error. That is why headId is bound twice,
        // once for the new row and once for the search.
        exec(QStringLiteral(
                 "INSERT INTO TRANS_DET (MACH_ID, HEAD_ID, TRANS_NO, DT, SORTER_GROUP, SEQ_NO, FRONT, REAR) "
                 "SELECT '0001', ?, TRANS_NO, '2026-03-04', '1', ?, ?, ? FROM TRANS_HEAD "
                 "WHERE MACH_ID = '0001' AND HEAD_ID = ? AND DT = '2026-03-04'"),
            { headId, seqNo, front, rear, headId });
    }
    // Deposits keep the business date their transaction number belongs to.
    void businessDate(int headId, const QString &date)
    {
        // An UPDATE too, so the deposit has to exist already.
        exec(QStringLiteral("UPDATE TRANS_HEAD SET BUSS_DATE = ? WHERE MACH_ID = '0001' AND HEAD_ID = ?"),
            { date, headId });
    }
    // The name as it stands in the database, with a backslash; listed() below gives the full path
    // with slashes that the viewer shows for it.
    static QString recorded(const QString &name) { return QStringLiteral("04Mar26\\") + name; }
    QString listed(const QString &name) const
    {
        return gSettings.ChqImgPath + QStringLiteral("04Mar26/") + name;
    }

    // Deposit 1 of 4 March 2026, three cheques: the first with its front JPEG
    // and its rear kept only as a TIFF, the second without any image file,
    // the third whole.
    void threeChequeDeposit()
    {
        // The tests rely on the order of the cheques: index 0 has a front and a TIFF rear, index 1
        // has no files, index 2 has both sides.
        deposit(1, "2026-03-04 09:15:00", 1, "123456789012", 3, 300000, "4321");
        businessDate(1, QStringLiteral("2026-03-04"));
        image(QStringLiteral("04032601000001F01.jpg"));
        image(QStringLiteral("04032601000001R01.tif"), true);
        image(QStringLiteral("04032601000001F03.jpg"));
        image(QStringLiteral("04032601000001R03.jpg"), true);
        // The rows name JPEG files for both sides of each cheque, including the rear that exists
        // as a TIFF and the two files that do not exist. What is on disk differs from what is
        // recorded on purpose.
        for (const int n : { 1, 2, 3 })
            cheque(1, n, recorded(QStringLiteral("04032601000001F0%1.jpg").arg(n)),
                recorded(QStringLiteral("04032601000001R0%1.jpg").arg(n)));
    }

    // A deposit of 4 March 2026 with one cheque.
    void oneChequeDeposit(int transNo, const QString &tm, const QString &accNo)
    {
        // One number serves as head id and as transaction number, so the names and references of
        // the cheque can be worked out from it.
        deposit(transNo, tm, transNo, accNo, 1, 100000);
        // No file is written for this name and the rear is left null, so such a deposit is good
        // for checking the list, not the image.
        cheque(transNo, 1, recorded(QStringLiteral("F%1.jpg").arg(transNo)), QVariant());
    }

    // Runs one search from a newly opened viewer. It gives a null pointer when the viewer did not
    // open, so callers must check the result before using it.
    reportView *searchImages(const QString &mode, const QString &keyed)
    {
        reportView *viewer = openViewer(QStringLiteral("12"));
        if (!viewer)
            return nullptr;
        press(viewer, mode);
        type(viewer, keyed);
        press(viewer, QStringLiteral("ENTER"));
        return viewer;
    }
    // The text under a shown image, with the account and time of threeChequeDeposit; the default
    // reference belongs to transaction number 1.
    QString description(const QString &reference = QStringLiteral("00101")) const
    {
        return QStringLiteral("Deposit Account No: 123456789012     Transaction Reference No: ")
            + reference + QStringLiteral("\r\nTransaction Date: 04 Mar 2026 09:15:00");
    }
};

TEST_F(ChequeImageSearchTest, ADepositFoundByItsAccountIsSteppedThroughToBothEnds)
{
    threeChequeDeposit();
    reportView *viewer = searchImages(QStringLiteral("B"), QStringLiteral("123456789012"));
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(prompter.boxes.isEmpty());
    ASSERT_EQ(viewer->List1->count(), 3);
    // One entry holds front, rear, reference, time and account, separated by bars. The rear is
    // listed as recorded, with .jpg, although the file is a TIFF: the search does not look at the
    // disk, and the other ending is tried when the image is shown.
    EXPECT_EQ(viewer->List1->item(0)->text(),
        listed(QStringLiteral("04032601000001F01.jpg|"))
            + listed(QStringLiteral("04032601000001R01.jpg"))
            + QStringLiteral("|00101|04 Mar 2026 09:15:00|123456789012"));
    EXPECT_EQ(viewer->imageIndex(), 0);
    EXPECT_EQ(viewer->ImgEdit1->file(), listed(QStringLiteral("04032601000001F01.jpg")));
    EXPECT_EQ(viewer->ImgEdit1->image().size(), QSize(800, 360));
    EXPECT_EQ(viewer->lblImgDesc->text(), description());
    EXPECT_EQ(viewer->keypadTarget(), 0);

    viewer->cmdUpNext->click();
    EXPECT_EQ(viewer->imageIndex(), 1);
    // The missing file empties the view but the position still moves on, otherwise the operator
    // could not get past this cheque to the third.
    EXPECT_TRUE(viewer->ImgEdit1->file().isEmpty());
    EXPECT_EQ(viewer->lblImgDesc->text(),
        QStringLiteral("Image file: ") + listed(QStringLiteral("04032601000001F02.jpg"))
            + QStringLiteral(" not found.") + ImageScrollHint);

    viewer->cmdUpNext->click();
    EXPECT_EQ(viewer->ImgEdit1->file(), listed(QStringLiteral("04032601000001F03.jpg")));
    viewer->cmdUpNext->click();
    // The first box of the test, which also shows that the missing image of the second cheque
    // raised none.
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.at(0).title, QStringLiteral("View Cheque Images"));
    EXPECT_EQ(prompter.boxes.at(0).text,
        QStringLiteral("You have reached the ending point of scrolling."));
    // At the end the position and the image stay as they were, so the steps back start from the
    // third cheque.
    EXPECT_EQ(viewer->imageIndex(), 2);
    EXPECT_EQ(viewer->ImgEdit1->file(), listed(QStringLiteral("04032601000001F03.jpg")));

    viewer->cmdDownPrev->click();
    viewer->cmdDownPrev->click();
    EXPECT_EQ(viewer->imageIndex(), 0);
    EXPECT_EQ(viewer->ImgEdit1->file(), listed(QStringLiteral("04032601000001F01.jpg")));
    // Two steps led from index 2 to 0; this third one has nowhere to go and brings the second box.
    viewer->cmdDownPrev->click();
    ASSERT_EQ(prompter.boxes.size(), 2);
    EXPECT_EQ(prompter.boxes.at(1).text,
        QStringLiteral("You have reached the starting point of scrolling."));
    EXPECT_EQ(viewer->imageIndex(), 0);
}

TEST_F(ChequeImageSearchTest, FrontAndBackSwitchSidesOfTheCurrentCheque)
{
    threeChequeDeposit();
    reportView *viewer = searchImages(QStringLiteral("B"), QStringLiteral("123456789012"));
    ASSERT_TRUE(viewer);
    press(viewer, QStringLiteral("BACK"));
    // The row names R01.jpg, which is not on disk, so the TIFF of the same name is shown in its
    // place.
    EXPECT_EQ(viewer->ImgEdit1->file(), listed(QStringLiteral("04032601000001R01.tif")))
        << "the rear is kept as a TIFF only";
    // The description belongs to the cheque and not to the side, so it stays the same.
    EXPECT_EQ(viewer->lblImgDesc->text(), description());
    press(viewer, QStringLiteral("FRONT"));
    EXPECT_EQ(viewer->ImgEdit1->file(), listed(QStringLiteral("04032601000001F01.jpg")));
    viewer->cmdUpNext->click();
    viewer->cmdUpNext->click();
    press(viewer, QStringLiteral("BACK"));
    EXPECT_EQ(viewer->ImgEdit1->file(), listed(QStringLiteral("04032601000001R03.jpg")));
    // Switching sides does not move through the list.
    EXPECT_EQ(viewer->imageIndex(), 2);
}

TEST_F(ChequeImageSearchTest, ARearWithoutANameIsNotFound)
{
    deposit(1, "2026-03-04 09:15:00", 1, "123456789012", 1, 100000);
    image(QStringLiteral("F01.jpg"));
    // A null rear, unlike a recorded name whose file is missing.
    cheque(1, 1, recorded(QStringLiteral("F01.jpg")), QVariant());
    reportView *viewer = searchImages(QStringLiteral("B"), QStringLiteral("123456789012"));
    ASSERT_TRUE(viewer);
    press(viewer, QStringLiteral("BACK"));
    EXPECT_TRUE(viewer->ImgEdit1->file().isEmpty());
    // The two blanks are right: the file name between them is empty. The image folder must not
    // appear here as though it were the file.
    EXPECT_EQ(viewer->lblImgDesc->text(), QStringLiteral("Image file:  not found.") + ImageScrollHint);
}

TEST_F(ChequeImageSearchTest, ANameLeadingOutOfTheImageFolderIsRefused)
{
    deposit(1, "2026-03-04 09:15:00", 1, "123456789012", 1, 100000);
    // A real image beside the cheque image folder.
    const QString outside
        = QDir::cleanPath(gSettings.ChqImgPath + QStringLiteral("../outside.jpg"));
    // The file has to be a real image. If it did not exist, an empty view could also mean that
    // nothing was found, and the test would not show the refusal.
    ASSERT_TRUE(ScannerImageWriter::write(ScannerImageWriter::front("c", 1), outside));
    // Both names lead to that file: the front goes up from the day folder twice, the rear up from
    // the image folder once.
    cheque(1, 1, QStringLiteral("04Mar26\\..\\..\\outside.jpg"), QStringLiteral("..\\outside.jpg"));

    reportView *viewer = searchImages(QStringLiteral("B"), QStringLiteral("123456789012"));
    ASSERT_TRUE(viewer);
    // The cheque itself stays in the list; what is refused is opening its file.
    ASSERT_EQ(viewer->List1->count(), 1);
    EXPECT_TRUE(viewer->ImgEdit1->file().isEmpty());
    // The message gives the path as recorded, with the steps upwards still in it, so the faulty
    // row can be found by it.
    EXPECT_EQ(viewer->lblImgDesc->text(),
        QStringLiteral("Image file: ") + gSettings.ChqImgPath
            + QStringLiteral("04Mar26/../../outside.jpg is outside the cheque image folder.")
            + ImageScrollHint);
    press(viewer, QStringLiteral("BACK"));
    EXPECT_TRUE(viewer->ImgEdit1->file().isEmpty());
    EXPECT_TRUE(
        viewer->lblImgDesc->text().contains(QStringLiteral("is outside the cheque image folder.")));
    // Once for the front, tried when the search ended, and once for the rear after BACK.
    EXPECT_EQ(log.count(QStringLiteral("lies outside the cheque image folder")), 2);
}

TEST_F(ChequeImageSearchTest, ALinkOutOfTheImageFolderIsRefused)
{
    const QString outside
        = QDir::cleanPath(gSettings.ChqImgPath + QStringLiteral("../outside.jpg"));
    ASSERT_TRUE(ScannerImageWriter::write(ScannerImageWriter::front("c", 1), outside));
    const QString link = gSettings.ChqImgPath + QStringLiteral("04Mar26/link.jpg");
    // The link's own path lies inside the folder, so comparing the text of the paths would let it
    // through. The target has to be resolved to see that it is outside.
    ASSERT_TRUE(QFile::link(outside, link));
    EXPECT_FALSE(ChequeImagePath::inside(gSettings.ChqImgPath, link));
    // A path inside the folder comes back cleaned, with the backslash turned into a slash. No
    // a.jpg was written, so a missing file is not refused here; that it is missing is found later.
    EXPECT_EQ(ChequeImagePath::inside(
                  gSettings.ChqImgPath, gSettings.ChqImgPath + QStringLiteral("04Mar26\\a.jpg")),
        QDir::cleanPath(gSettings.ChqImgPath + QStringLiteral("04Mar26/a.jpg")));
    // The backslash must count as a separator in a step upwards too, even where the platform takes
    // it for part of a file name.
    EXPECT_FALSE(ChequeImagePath::inside(
        gSettings.ChqImgPath, gSettings.ChqImgPath + QStringLiteral("..\\x.jpg")));
    // An empty name is not taken for the folder itself.
    EXPECT_FALSE(ChequeImagePath::inside(gSettings.ChqImgPath, QString()));
}

TEST_F(ChequeImageSearchTest, AnImageThatCannotBeDecodedIsNamed)
{
    deposit(1, "2026-03-04 09:15:00", 1, "123456789012", 1, 100000);
    {
        // The block closes the file, and so writes it out, before the viewer reads it.
        QFile broken(gSettings.ChqImgPath + QStringLiteral("04Mar26/F01.jpg"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
    }
    cheque(1, 1, recorded(QStringLiteral("F01.jpg")), recorded(QStringLiteral("R01.jpg")));
    reportView *viewer = searchImages(QStringLiteral("B"), QStringLiteral("123456789012"));
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->ImgEdit1->file().isEmpty());
    // The file exists and has an allowed path, so the message differs from the one for a missing
    // file.
    EXPECT_EQ(viewer->lblImgDesc->text(),
        QStringLiteral("Image file: ") + listed(QStringLiteral("F01.jpg"))
            + QStringLiteral(" cannot be shown.") + ImageScrollHint);
    EXPECT_TRUE(log.contains(QStringLiteral("F01.jpg cannot be shown")));
}

TEST_F(ChequeImageSearchTest, EachModeFindsTheDeposit)
{
    threeChequeDeposit();
    deposit(2, "2026-03-04 11:00:00", 2, "999999999999", 1, 100000, "999");
    // The transaction references in mode D are looked up by the business date, so the deposit
    // needs one.
    businessDate(2, QStringLiteral("2026-03-04"));
    cheque(2, 1, recorded(QStringLiteral("04032601000002F01.jpg")), QVariant());
    // The same head id, number, account and reference at machine 0002. If the search left out the
    // machine, this deposit would match the first one's cheques as well and raise the counts
    // below.
    deposit(1, "2026-03-04 09:30:00", 1, "123456789012", 1, 100000, "4321", QStringLiteral("0002"));

    // Mode A takes a day, month and time and lists the cheques from then on: from 09:00 the 3 of
    // the first deposit and the 1 of the second, from 10:00 the second's alone. The year may be
    // left out or keyed with two or four digits. B takes the account, C the customer reference,
    // and D the date followed by the number in six digits.
    const struct
    {
        const char *mode;
        const char *keyed;
        int cheques;
    } cases[] = {
        { "A", "0403260900", 4 },
        { "A", "0403261000", 1 },
        { "A", "04030900", 4 },
        { "A", "040320260900", 4 },
        { "B", "123456789012", 3 },
        { "C", "4321", 3 },
        { "C", "999", 1 },
        { "D", "20260304000001", 3 },
        { "D", "20260304000002", 1 },
    };
    for (const auto &c : cases) {
        reportView *viewer
            = searchImages(QString::fromLatin1(c.mode), QString::fromLatin1(c.keyed));
        ASSERT_TRUE(viewer);
        EXPECT_EQ(viewer->List1->count(), c.cheques) << c.mode << " " << c.keyed;
        // Closed in each round, because the next search opens a viewer of its own.
        closeViewer(viewer);
    }
    // A search that finds nothing raises a box, so an empty list means that each case had a
    // result.
    EXPECT_TRUE(prompter.boxes.isEmpty());
}

// Deposit A at 09:15 is number 2 of its business date, deposit D at 17:45,
// after the cut-off, number 2 of the next one: both of 4 March.
TEST_F(ChequeImageSearchTest, TwoDepositsSharingDateAndNumberKeepTheirOwnCheques)
{
    deposit(1, "2026-03-04 09:15:00", 2, "123456789012", 1, 100000, "111");
    businessDate(1, QStringLiteral("2026-03-04"));
    cheque(1, 1, recorded(QStringLiteral("04032601000002F01.jpg")), QVariant());
    deposit(2, "2026-03-04 17:45:00", 2, "987654321098", 2, 200000, "222");
    // The deposit's date stays 4 March while its business date is the 5th, which makes date and
    // number equal for both deposits.
    businessDate(2, QStringLiteral("2026-03-05"));
    // The sequence numbers go on from the first deposit's 1, so no two of the three cheques share
    // date, number and sequence.
    cheque(2, 2, recorded(QStringLiteral("05032601000002F01.jpg")), QVariant());
    cheque(2, 3, recorded(QStringLiteral("05032601000002F02.jpg")), QVariant());

    // With cheques matched by date and number alone, each case would list three fronts instead of
    // the deposit's own one or two.
    const struct
    {
        const char *mode;
        const char *keyed;
        QStringList fronts;
    } cases[] = {
        { "B", "123456789012", { "04032601000002F01.jpg" } },
        { "C", "222", { "05032601000002F01.jpg", "05032601000002F02.jpg" } },
        // The transaction reference carries the business date it was made on.
        { "D", "20260304000002", { "04032601000002F01.jpg" } },
        { "D", "20260305000002", { "05032601000002F01.jpg", "05032601000002F02.jpg" } },
    };
    for (const auto &c : cases) {
        reportView *viewer = searchImages(QString::fromLatin1(c.mode), QString::fromLatin1(c.keyed));
        ASSERT_TRUE(viewer);
        QStringList fronts;
        // Takes the front, which is the part before the first bar, and from it the name after the
        // last slash.
        for (int row = 0; row < viewer->List1->count(); ++row)
            fronts << viewer->List1->item(row)->text().section(QLatin1Char('|'), 0, 0).section(QLatin1Char('/'), -1);
        EXPECT_EQ(fronts, c.fronts) << c.mode << " " << c.keyed;
        closeViewer(viewer);
    }
}

TEST_F(ChequeImageSearchTest, ACardIsFoundByItsWholeNumberNotByItsMaskedForm)
{
    // Two cards of one masked form, an account, and a card of that form whose
    // sealed number was changed.
    oneChequeDeposit(1, QStringLiteral("2026-03-04 09:00:00"), QStringLiteral("4921871234563210"));
    oneChequeDeposit(2, QStringLiteral("2026-03-04 10:00:00"), QStringLiteral("4921879999993210"));
    oneChequeDeposit(3, QStringLiteral("2026-03-04 11:00:00"), QStringLiteral("123456789012"));
    oneChequeDeposit(4, QStringLiteral("2026-03-04 12:00:00"), QStringLiteral("4921875555553210"));
    // Changed after the deposit was stored, so the masked form is still right but the whole number
    // can no longer be recovered from the row.
    exec(QStringLiteral("UPDATE TRANS_HEAD SET ACC_NO_SEALED = 'AAAA' WHERE HEAD_ID = 4"));

    // The cases without a result differ in their reason: a number that shares the masked form but
    // belongs to no deposit, the right number of the deposit whose sealed value was changed, and
    // the masked form itself, which must not work as a key.
    const struct
    {
        const char *keyed;
        // The deposit whose cheque is listed; 0 for none.
        int transNo;
        const char *account;
    } cases[] = {
        { "4921871234563210", 1, "492187******3210" },
        { "4921879999993210", 2, "492187******3210" },
        { "123456789012", 3, "123456789012" },
        { "4921870000003210", 0, "" },
        { "4921875555553210", 0, "" },
        { "492187******3210", 0, "" },
    };
    for (const auto &c : cases) {
        // The prompter keeps its boxes from one round to the next, so they are emptied to count
        // those of this search.
        prompter.boxes.clear();
        reportView *viewer = searchImages(QStringLiteral("B"), QString::fromLatin1(c.keyed));
        ASSERT_TRUE(viewer);
        // The expected entry is worked out from the number: deposit 2 was made at 8 + 2 = 10
        // o'clock, which gives F2.jpg, an empty rear between two bars, 00102, 04 Mar 2026 10:00:00
        // and the masked card number.
        if (c.transNo) {
            EXPECT_TRUE(prompter.boxes.isEmpty()) << c.keyed;
            EXPECT_EQ(viewer->List1->count(), 1) << c.keyed;
            // Listed with the account as the deposit keeps it.
            const QString line = QStringLiteral("F%1.jpg||0010%1|04 Mar 2026 %2:00:00|%3")
                                     .arg(c.transNo)
                                     .arg(8 + c.transNo, 2, 10, QLatin1Char('0'))
                                     .arg(QString::fromLatin1(c.account));
            // The EXPECT on the count does not stop the test, and item(0) of an empty list is a
            // null pointer.
            if (viewer->List1->count() > 0) {
                EXPECT_EQ(viewer->List1->item(0)->text(), listed(line)) << c.keyed;
            }
        } else {
            EXPECT_EQ(viewer->List1->count(), 0) << c.keyed;
            ASSERT_EQ(prompter.boxes.size(), 1) << c.keyed;
            // What the box says is pinned in NothingFoundEmptiesTheView; here it is enough that it
            // says something.
            EXPECT_NE(prompter.boxes.at(0).text, QString()) << c.keyed;
        }
        closeViewer(viewer);
    }
    // A row that cannot be unsealed is passed over with a log line that names the deposit, and the
    // searches for the other cards still work.
    EXPECT_TRUE(log.contains(QStringLiteral(
        "The card number of deposit 4 of 2026-03-04 12:00:00 cannot be unsealed with the site's card key")));
}

TEST_F(ChequeImageSearchTest, NothingFoundEmptiesTheView)
{
    threeChequeDeposit();
    // A first search with results, so that there is a list, an image and a description for the
    // second one to clear.
    reportView *viewer = searchImages(QStringLiteral("B"), QStringLiteral("123456789012"));
    ASSERT_TRUE(viewer);
    press(viewer, QStringLiteral("CLEAR"));
    type(viewer, QStringLiteral("111111111111"));
    press(viewer, QStringLiteral("ENTER"));
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.at(0).title, QStringLiteral("Search Criteria"));
    EXPECT_EQ(prompter.boxes.at(0).text, QStringLiteral("No record found.\r\nPlease retry."));
    EXPECT_EQ(prompter.boxes.at(0).icon, Prompter::Icon::Information);
    EXPECT_EQ(viewer->List1->count(), 0);
    EXPECT_TRUE(viewer->ImgEdit1->file().isEmpty());
    EXPECT_EQ(viewer->lblImgDesc->text(), QString());
    // With a list this would bring the next cheque or the box for the end of scrolling; with none,
    // neither may happen.
    viewer->cmdUpNext->click();
    EXPECT_EQ(prompter.boxes.size(), 1) << "Next with an empty list does nothing";
}

TEST_F(ChequeImageSearchTest, AFailedSearchIsReported)
{
    // The deposits can still be read, but the search needs the cheque rows and fails at ENTER.
    exec(QStringLiteral("DROP TABLE TRANS_DET"));
    reportView *viewer = searchImages(QStringLiteral("B"), QStringLiteral("123456789012"));
    ASSERT_TRUE(viewer);
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.at(0).title, QStringLiteral("Search Cheque Images"));
    // Compared up to the description, since the rest is the database's own wording.
    EXPECT_TRUE(prompter.boxes.at(0).text.startsWith(
        QStringLiteral("Searching cheque images failed.\r\nError Description: ")));
    EXPECT_TRUE(log.contains(QStringLiteral("Procedure: SearchChqImgEnterText")));
    // After a failed search the operator must be able to key another one, so neither frame may be
    // left disabled.
    EXPECT_TRUE(viewer->fraKeyPad->isEnabled());
    EXPECT_TRUE(viewer->fraButtons->isEnabled());
}

TEST(ChequeImageViewTest, TheImageFitsTheViewWithItsProportions)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("F01.tif"));
    QImage wide(800, 360, QImage::Format_RGB32);
    wide.fill(Qt::red);
    // Qt writes TIFF through an image format plugin; without it the save fails and the test stops
    // here, not at a colour further down.
    ASSERT_TRUE(wide.save(path, "TIFF"));

    ChequeImageView view;
    // Qt does not make a widget smaller than its minimum size, so a minimum above 400 would spoil
    // the numbers below.
    view.setMinimumSize(0, 0);
    view.resize(400, 400);
    ASSERT_TRUE(view.setFile(path));
    // grab paints the widget into a pixmap without showing it on a screen.
    const QImage shown = view.grab().toImage();
    // 800 x 360 into 400 x 400: 400 x 180, centred from row 110.
    EXPECT_EQ(shown.pixelColor(200, 200), QColor(Qt::red));
    // The image covers rows 110 to 289 at full width. This point is two rows below its upper edge
    // and near the left side, so a smaller or shifted image would miss it.
    EXPECT_EQ(shown.pixelColor(5, 112), QColor(Qt::red));
    // Rows 100 and 300 lie just above and below the image. Red there would mean that it was
    // stretched to fill the height.
    EXPECT_NE(shown.pixelColor(200, 100), QColor(Qt::red));
    EXPECT_NE(shown.pixelColor(200, 300), QColor(Qt::red));

    view.clear();
    // Clearing has to take the picture off the view as well as forget the file, so the centre is
    // painted and read again.
    EXPECT_NE(view.grab().toImage().pixelColor(200, 200), QColor(Qt::red));
}

} // namespace
