/*
 * Checks how the viewer's on-screen keypad, its entry boxes and the keyboard's Enter key work in
 * the different functions. The first part is a table: each row opens a function, arranges and
 * focuses a box, fills the boxes with known text, presses one key and compares the texts, the
 * prompt and the search mode. The focus decides which box the keypad types into, so the viewer has
 * to be the active window and the box visible before a key is pressed. The second part checks how
 * the journal and the cheque images are arranged on opening and how the journal is reached from
 * the menu.
 */
#include "ViewerFixture.h"

#include "kiosk/supervisor/ChequeImageView.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

namespace {

const char DateAndTimeHint[] = "Use the keypad to enter DDMMYYHHMM date and time format.";
const char TransactionRefHint[]
    = "Use the keypad to enter YYYYMMDDXXXXXX date and transaction number e.g. 20041231000001.";

// One key pressed in one function, and what the boxes, the prompt and the mode are after it.
struct KeyCase
{
    // Becomes the last part of the test's name, so it has to be unique and made of letters and
    // digits.
    const char *name;
    const char *code;
    // The journal is on show: the search box and its prompt are visible.
    bool journalShown;
    // The box the keypad types into: 1 the date box, 0 the search box.
    int target;
    // A caption as press() takes it, not the text on the key: FRONT is found by its place even
    // where the key is blank.
    const char *key;
    // With "05" in the box beforehand, a typed 7 gives "057", an ignored key leaves "05" and CLEAR
    // leaves nothing.
    const char *dateAfter;
    // A mode key empties this box even when the journal is not on show; the prompt and the mode
    // then stay as they were.
    const char *searchAfter;
    const char *messageAfter;
    // The trailing blank matters. "Free Text Search:" is the text the viewer starts with, while
    // "Free Text Search: " shows that key F has set it.
    const char *promptAfter;
    // Filled for the two searches whose format needs explaining: by transaction reference in both
    // functions, and by time among the images only.
    const char *hintAfter;
    // The search chosen by the letter keys: 0 free text (F), 1 time (A), 2 account (B), 3 customer
    // reference (C), 4 transaction reference (D), 5 exception code (E). The images take A to D and
    // ignore E and F.
    int modeAfter;
};

// Before each key: the date box holds "05", the search box "12", the message "old".
const KeyCase keyCases[] = {
    { "DigitDoesNothingInTotals", "01", false, 1, "7", "05", "12", "old", "Free Text Search:", "",
        0 },
    { "DigitTypesIntoTheDateOfMiFiles", "08", false, 1, "7", "057", "12", "old",
        "Free Text Search:", "", 0 },
    { "DigitTypesIntoTheDateOfLogBackup", "O09", false, 1, "3", "053", "12", "old",
        "Free Text Search:", "", 0 },
    { "DigitTypesIntoTheJournalDate", "11", false, 1, "0", "050", "12", "old",
        "Free Text Search:", "", 0 },
    { "DigitTypesIntoTheJournalSearch", "11", true, 0, "9", "05", "129", "old",
        "Free Text Search:", "", 0 },
    { "DigitTypesIntoTheImageSearch", "12", false, 0, "9", "05", "129", "old",
        "Search by date and time: ", DateAndTimeHint, 1 },
    { "ModeKeyBeforeAJournalOnlyEmptiesTheSearch", "11", false, 1, "B", "05", "", "old",
        "Free Text Search:", "", 0 },
    { "JournalTime", "11", true, 0, "A", "05", "", "old", "Search by Time: ", "", 1 },
    { "JournalAccount", "11", true, 0, "B", "05", "", "old", "Search by Account No: ", "", 2 },
    { "JournalCustomerRef", "11", true, 0, "C", "05", "", "old", "Search by Customer Ref. No: ", "",
        3 },
    { "JournalTransactionRef", "11", true, 0, "D", "05", "", "old",
        "Search by Transaction Ref. No: ", TransactionRefHint, 4 },
    { "JournalExceptionCode", "11", true, 0, "E", "05", "", "old", "Search by Exception Code: ", "",
        5 },
    { "JournalFreeText", "11", true, 0, "F", "05", "", "old", "Free Text Search: ", "", 0 },
    { "ImageTime", "12", false, 0, "A", "05", "", "old",
        "Search by date and time: ", DateAndTimeHint, 1 },
    { "ImageAccount", "12", false, 0, "B", "05", "", "old", "Search by Account No: ", "", 2 },
    { "ImageCustomerRef", "12", false, 0, "C", "05", "", "old", "Search by Customer Ref. No: ", "",
        3 },
    { "ImageTransactionRef", "12", false, 0, "D", "05", "", "old",
        "Search by Transaction Ref. No: ", TransactionRefHint, 4 },
    { "ImageExceptionCodeIsNotAKey", "12", false, 0, "E", "05", "12", "old",
        "Search by date and time: ", DateAndTimeHint, 1 },
    { "ImageFreeTextIsNotAKey", "12", false, 0, "F", "05", "12", "old",
        "Search by date and time: ", DateAndTimeHint, 1 },
    { "ClearEmptiesTheDateAndTheMessage", "11", false, 1, "CLEAR", "", "12", "",
        "Free Text Search:", "", 0 },
    { "ClearEmptiesOnlyTheSearch", "11", true, 0, "CLEAR", "05", "", "old", "Free Text Search:", "",
        0 },
    { "ClearInTotalsDoesNothing", "01", false, 1, "CLEAR", "05", "12", "old",
        "Free Text Search:", "", 0 },
    { "FrontWithoutAListDoesNothing", "12", false, 0, "FRONT", "05", "12", "old",
        "Search by date and time: ", DateAndTimeHint, 1 },
};

class ViewerKeypadTest : public ViewerTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(ViewerKeypadTest, KeyActsOnTheBoxesModeAndPrompt)
{
    const KeyCase &c = GetParam();
    reportView *viewer = openViewer(QString::fromLatin1(c.code));
    ASSERT_TRUE(viewer);
    // Puts the search box on show directly, so the row needs no journal file and no date typed
    // first.
    if (c.journalShown)
        viewer->ShowFraPreview(true, true, true, true, false, false);
    // The date entry as the functions that key a date show it.
    if (c.target == 1 && !viewer->txtDate->isVisible())
        viewer->ShowFraSubForm(true, true, true, true, true);
    (c.target == 1 ? viewer->txtDate : viewer->txtSearch)->setFocus();
    ASSERT_EQ(viewer->keypadTarget(), c.target) << "the target follows the focus";
    // Filled after the function has opened and been arranged, so that nothing done on opening can
    // overwrite the starting values.
    viewer->txtDate->setText(QStringLiteral("05"));
    viewer->txtSearch->setText(QStringLiteral("12"));
    // A marker: it stays unless the key clears or replaces the message.
    viewer->lblMsg->setText(QStringLiteral("old"));

    press(viewer, QString::fromLatin1(c.key));

    EXPECT_EQ(viewer->txtDate->text(), QString::fromLatin1(c.dateAfter));
    EXPECT_EQ(viewer->txtSearch->text(), QString::fromLatin1(c.searchAfter));
    EXPECT_EQ(viewer->lblMsg->text(), QString::fromLatin1(c.messageAfter));
    EXPECT_EQ(viewer->lblTextSearch->text(), QString::fromLatin1(c.promptAfter));
    EXPECT_EQ(viewer->lblImgDesc->text(), QString::fromLatin1(c.hintAfter));
    EXPECT_EQ(viewer->searchMode(), c.modeAfter);
    // None of the keys in the table may stop the operator with a message box.
    EXPECT_TRUE(prompter.boxes.isEmpty());
}

// Runs the test once for each row and names each run after its row, so a failure points straight
// to the key and the function.
INSTANTIATE_TEST_SUITE_P(Keys, ViewerKeypadTest, ::testing::ValuesIn(keyCases),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return info.param.name; });

// A suite of its own, because tests without a parameter cannot join the parameterised one.
class ViewerArrangementTest : public ViewerTest
{
};

TEST_F(ViewerArrangementTest, TheJournalStartsWithTheDateEntry)
{
    reportView *viewer = openViewer(QStringLiteral("11"));
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("S06 Display/Backup Journal"));
    EXPECT_TRUE(viewer->fraKeyPad->isVisible());
    EXPECT_TRUE(viewer->txtDate->isVisible());
    // The journal page stays hidden until a date has been entered, which is why the keypad starts
    // on the date box.
    EXPECT_FALSE(viewer->fraPreview->isVisible());
    EXPECT_FALSE(viewer->cmdPrint->isVisible());
    EXPECT_TRUE(viewer->cmdClose->isVisible());
    EXPECT_EQ(viewer->lblInstruction->text(),
        QStringLiteral("Please enter a date.\r\nUse the keypad to enter DDMMYY date format.\r\n"));
    EXPECT_EQ(viewer->keypadTarget(), 1) << "the keypad types the date";
    // Keys 0 to 15 are the digits and A to F, followed by FRONT, BACK, CLEAR and ENTER at 16 to
    // 19. FRONT has no use in the journal and shows no caption.
    EXPECT_EQ(viewer->cmdNumPad.at(16)->text(), QString());
    EXPECT_EQ(viewer->cmdNumPad.at(18)->text(), QStringLiteral("CLEAR"));
    EXPECT_EQ(viewer->cmdNumPad.at(19)->text(), QStringLiteral("ENTER"));
    // The keypad types into the box that has the focus. A key that took the focus when clicked
    // would lose its own target.
    for (QPushButton *key : viewer->cmdNumPad)
        EXPECT_EQ(key->focusPolicy(), Qt::NoFocus) << key->text().toStdString();
    EXPECT_TRUE(journal().contains("MIV 0001 Display/Backup Journal\r\n"));
}

TEST_F(ViewerArrangementTest, TheChequeImagesStartWithTheSearchByTime)
{
    reportView *viewer = openViewer(QStringLiteral("12"));
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("S12 Display Cheque Images"));
    // The same two buttons page through a report's text in other functions; here they step through
    // the images.
    EXPECT_EQ(viewer->cmdUpNext->text(), QStringLiteral("Next"));
    EXPECT_EQ(viewer->cmdDownPrev->text(), QStringLiteral("Previous"));
    EXPECT_TRUE(viewer->cmdUpNext->isVisible());
    EXPECT_FALSE(viewer->cmdPrint->isVisible());
    EXPECT_EQ(viewer->cmdNumPad.at(16)->text(), QStringLiteral("FRONT"));
    EXPECT_EQ(viewer->cmdNumPad.at(17)->text(), QStringLiteral("BACK"));
    EXPECT_TRUE(viewer->txtSearch->isVisible());
    EXPECT_TRUE(viewer->ImgEdit1->isVisible());
    EXPECT_FALSE(viewer->FileView->isVisible());
    EXPECT_EQ(viewer->lblTextSearch->text(), QStringLiteral("Search by date and time: "));
    EXPECT_EQ(viewer->lblImgDesc->text(), QString::fromLatin1(DateAndTimeHint));
    // The images open in the state that key A would set, so the operator can type a time at once.
    EXPECT_EQ(viewer->searchMode(), 1);
    EXPECT_EQ(viewer->keypadTarget(), 0);
    EXPECT_TRUE(journal().contains("MIV 0001 Display Cheque Images\r\n"));
}

TEST_F(ViewerArrangementTest, EnterOnTheKeyboardActsOnlyInAFilledBox)
{
    reportView *viewer = openViewer(QStringLiteral("11"));
    ASSERT_TRUE(viewer);
    viewer->txtDate->setFocus();
    QTest::keyClick(viewer->txtDate, Qt::Key_Return);
    EXPECT_EQ(viewer->lblMsg->text(), QString()) << "an empty date box does nothing";
    // Four digits where DDMMYY needs six, and 31 February besides, so the date is refused. The
    // message shows that Enter acted this time.
    viewer->txtDate->setText(QStringLiteral("3102"));
    QTest::keyClick(viewer->txtDate, Qt::Key_Return);
    EXPECT_EQ(viewer->lblMsg->text(), QStringLiteral("Invalid date entered. Please try again."));
}

TEST_F(ViewerArrangementTest, EnterOnTheKeyboardStartsNoImageSearch)
{
    reportView *viewer = openViewer(QStringLiteral("12"));
    ASSERT_TRUE(viewer);
    // The box is filled so that an empty one cannot be the reason why nothing happens, as it is in
    // the journal.
    viewer->txtSearch->setText(QStringLiteral("123456789012"));
    QTest::keyClick(viewer->txtSearch, Qt::Key_Return);
    EXPECT_TRUE(prompter.boxes.isEmpty());
    EXPECT_EQ(viewer->List1->count(), 0);
}

TEST_F(ViewerArrangementTest, TheJournalIsOnTheMenu)
{
    mainMenu *menu = mainMenu::showForSupervisor(host);
    EXPECT_TRUE(menu->CMD_BKUP_JRN->isEnabled());
    EXPECT_FALSE(menu->CMD_BKUP_CHQ_IMG->isVisible()) << "the cheque images stay off the menu";
    menu->CMD_BKUP_JRN->click();
    ASSERT_TRUE(menu->viewer());
    // The button has to lead to the same function as code 11 in the tests above.
    EXPECT_EQ(menu->viewer()->choice(), QStringLiteral("11"));
    // The menu gives way while its viewer is open.
    EXPECT_FALSE(menu->isVisible());
}

} // namespace
