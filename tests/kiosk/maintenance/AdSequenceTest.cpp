/*
 * Checks how a typed list of screen numbers becomes the stored promotional sequence. The table
 * tests call WalkAdSequence and message() directly, with filesOf in place of a file lookup. The
 * AdSequenceTest cases drive frmLoadMivSeq against a real PROMO_SEQ table and real files, then
 * compare the table, the field colours, the message label, the journal and the player's reload
 * count. Both levels rest on one rule: the first entry that yields no usable number and file ends
 * the sequence, and what follows it is stored as 00.
 */
#include "MaintenanceSite.h"

#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/maintenance/AdSequenceWalk.h"
#include "kiosk/maintenance/OnScreenKeypad.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Knows only 05 and 07, and an empty result means that the number has no file. It matches the
// two-digit form alone, so a typed "5" can only get 05K.jpg if the walk pads the number before it
// asks.
QString filesOf(const QString &number)
{
    if (number == QLatin1String("05"))
        return QStringLiteral("05K.jpg");
    if (number == QLatin1String("07"))
        return QStringLiteral("07K.avi");
    return QString();
}

TEST(AdSequenceWalkTable, TheSequenceEndsAtTheFirstGap)
{
    struct Case
    {
        QStringList typed;
        // The numbers, files and red lists need one entry for each typed field, as the loop reads
        // them all with the same index.
        QStringList numbers;
        QStringList files;
        QList<bool> red;
        bool notFound;
        bool notEntered;
    };
    // In the first row 05 is kept, the blank field ends the sequence and turns red, and 07 is
    // dropped to 00 without red although its file exists. A typed 00 or 0 also ends the sequence,
    // but as a wanted end: nothing is red and neither flag is set. Only the entry that stopped the
    // walk sets a flag, so "09" before a blank reports not found and a blank before "09" reports
    // not entered. " 7" is read as 07, while "x5" counts as not found.
    const Case cases[] = {
        { { "05", "", "07" }, { "05", "00", "00" }, { "05K.jpg", "", "" }, { false, true, false },
            false, true },
        { { "5", "7", "00", "05" }, { "05", "07", "00", "00" }, { "05K.jpg", "07K.avi", "", "" },
            { false, false, false, false }, false, false },
        { { "05", "09", "07" }, { "05", "00", "00" }, { "05K.jpg", "", "" }, { false, true, false },
            true, false },
        { { "09", "" }, { "00", "00" }, { "", "" }, { true, false }, true, false },
        { { "", "09" }, { "00", "00" }, { "", "" }, { true, false }, false, true },
        { { "00", "05" }, { "00", "00" }, { "", "" }, { false, false }, false, false },
        { { "0", "05" }, { "00", "00" }, { "", "" }, { false, false }, false, false },
        { { " 7", "x5" }, { "07", "00" }, { "07K.avi", "" }, { false, true }, true, false },
    };
    for (const Case &c : cases) {
        const AdSequenceWalk walk = WalkAdSequence(c.typed, filesOf);
        const std::string name = c.typed.join(QLatin1Char(',')).toStdString();
        // This has to stop the test on a mismatch, because at(i) below must not be called beyond
        // the end of the walk's fields.
        ASSERT_EQ(walk.fields.size(), c.typed.size()) << name;
        for (qsizetype i = 0; i < c.typed.size(); ++i) {
            EXPECT_EQ(walk.fields.at(i).screenNo, c.numbers.at(i)) << name << " field " << i;
            EXPECT_EQ(walk.fields.at(i).file, c.files.at(i)) << name << " field " << i;
            EXPECT_EQ(walk.fields.at(i).red, c.red.at(i)) << name << " field " << i;
        }
        EXPECT_EQ(walk.notFound, c.notFound) << name;
        EXPECT_EQ(walk.notEntered, c.notEntered) << name;
    }
}

TEST(AdSequenceWalkTable, TheMessageTellsWhatWasRefused)
{
    // A fresh walk has both flags clear, which is the success message. The steps below then pass
    // through the other three combinations: not entered alone, both, and not found alone. With
    // both set, the wording speaks of red text and names both causes.
    AdSequenceWalk walk;
    EXPECT_EQ(walk.message(), QStringLiteral("All fields have been updated successfully."));
    walk.notEntered = true;
    EXPECT_EQ(walk.message(),
        QStringLiteral(
            "As shown with text in blank, there is one or more fields not updated due to "
            "field not entered."));
    walk.notFound = true;
    EXPECT_EQ(walk.message(),
        QStringLiteral(
            "As shown with text in red color, there is one or more fields not updated due "
            "to either file not found or field not entered."));
    walk.notEntered = false;
    EXPECT_EQ(walk.message(),
        QStringLiteral(
            "As shown with text in red color, there is one or more fields not updated due "
            "to file not found."));
}

class AdSequenceTest : public MaintenanceSite
{
protected:
    void SetUp() override
    {
        // The base set-up goes first because the settings path and the database are used straight
        // after it.
        MaintenanceSite::SetUp();
        QDir().mkpath(gSettings.AdsPath);
        for (const char *name : { "05K.jpg", "07K.avi" }) {
            // The files stay empty, since the sequence needs only their names. The name is
            // appended directly to AdsPath, so that path must end with a separator.
            QFile file(gSettings.AdsPath + QString::fromLatin1(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // Rows 1 to 5 get 03K.gif, a file that is not created here. The stored sequence is
        // therefore shown without its files being there, and old rows remain that a shorter new
        // sequence has to clear. INDEX is quoted because it is an SQL keyword.
        exec(QStringLiteral(
            "UPDATE PROMO_SEQ SET SCREEN_NO = '03', PROMO_PATH = '03K.gif' WHERE \"INDEX\" <= 5"));
    }
    frmLoadMivSeq &open() { return SupervisorWindow<frmLoadMivSeq>::show(host); }
    // Gives each row as number, bar and file name in INDEX order, for example "05|05K.jpg"; an
    // emptied row reads "00|", which is what emptyRows() repeats.
    QStringList rows()
    {
        QStringList result;
        const Recordset rs = db().query(
            QStringLiteral("SELECT SCREEN_NO, PROMO_PATH FROM PROMO_SEQ ORDER BY \"INDEX\""));
        for (const QVariantList &row : rs.rows())
            result << row.at(0).toString() + QLatin1Char('|') + row.at(1).toString();
        return result;
    }
    static QStringList emptyRows(int count) { return QStringList(count, QStringLiteral("00|")); }
};

TEST_F(AdSequenceTest, TheWindowShowsTheStoredSequence)
{
    frmLoadMivSeq &window = open();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("MIV Promotional Screens Definition"));
    EXPECT_EQ(window.txtScrnNo[0]->text(), QStringLiteral("03"));
    // Fields count from 0 and rows from 1, so field 14 shows row 15, the last one and outside the
    // five rows filled in SetUp.
    EXPECT_EQ(window.txtScrnNo[14]->text(), QStringLiteral("00"));
    EXPECT_FALSE(window.lblMsg->isVisible());
}

TEST_F(AdSequenceTest, OkStoresTheSequenceUpToTheFirstGapAndReloadsThePlayer)
{
    frmLoadMivSeq &window = open();
    window.txtScrnNo[0]->setText(QStringLiteral("05"));
    window.txtScrnNo[1]->clear();
    window.txtScrnNo[2]->setText(QStringLiteral("07"));
    // The journal's length is taken just before the click, so that the later comparison covers
    // exactly what the save wrote.
    const qsizetype before = journal().size();
    window.cmdOk->click();

    // One row is kept and the other 14 are emptied, including rows 4 and 5, whose fields still
    // showed the old 03 when OK was pressed.
    EXPECT_EQ(rows(), QStringList { "05|05K.jpg" } + emptyRows(14));
    EXPECT_EQ(window.txtScrnNo[1]->text(), QStringLiteral("00"));
    EXPECT_TRUE(window.isRed(1));
    EXPECT_FALSE(window.isRed(0));
    EXPECT_FALSE(window.isRed(2));
    EXPECT_EQ(window.txtScrnNo[2]->text(), QStringLiteral("00"));
    EXPECT_EQ(window.lblMsg->text(),
        QStringLiteral("As shown with text in blank, there is one or more fields not updated "
                       "due to field not entered."));
    EXPECT_TRUE(window.lblMsg->isVisible());
    EXPECT_TRUE(window.Timer1->isActive());
    EXPECT_EQ(host.reloads, 1);
    // After a save OK stays disabled until a field gets the focus again, which the end of this
    // test checks.
    EXPECT_FALSE(window.cmdOk->isEnabled());
    EXPECT_EQ(window.cmdCancel->text(), QStringLiteral("Close"));
    EXPECT_EQ(journalSince(before),
        QByteArray("05Mar2026 14:03 MIV 0001 Promotional Advertisement Screen Nos. Sequence "
                   "are successfully defined.\r\n"));
    EXPECT_TRUE(prompter.boxes.isEmpty());

    // Back in a field, the supervisor may save again.
    focus(window.txtScrnNo[1]);
    EXPECT_TRUE(window.cmdOk->isEnabled());
    EXPECT_EQ(window.cmdCancel->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(window.lblMsg->isVisible());
}

// Leaving a field for another control with no number in it asks for one
// and gives the field the focus back; the window losing the focus does not.
TEST_F(AdSequenceTest, AFieldLeftWithoutANumberAsksForOne)
{
    frmLoadMivSeq &window = open();
    QLineEdit *field = window.txtScrnNo[3];
    struct Case
    {
        const char *text;
        Qt::FocusReason reason;
        bool asked;
    };
    // The whole text must be a number: "x5" and "5-" are both asked about although they contain a
    // digit, while the leading space in " 7" is accepted. The last row repeats the refused "x5"
    // with the reason that stands for the window losing the focus, and there nothing may be asked.
    const Case cases[] = {
        { "x5", Qt::TabFocusReason, true },
        { "", Qt::MouseFocusReason, true },
        { " 7", Qt::BacktabFocusReason, false },
        { "5-", Qt::OtherFocusReason, true },
        { "07", Qt::TabFocusReason, false },
        { "x5", Qt::ActiveWindowFocusReason, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" reason " << int(c.reason));
        // A valid number and the focus on another field undo the previous case. Its message has to
        // be gone by now, because a case that is not asked expects an empty label.
        field->setText(QStringLiteral("07"));
        window.txtScrnNo[0]->setFocus();
        QCoreApplication::processEvents();
        field->setText(QLatin1String(c.text));
        // The event is sent by hand while field 0 holds the focus. If the field has the focus
        // afterwards, only its own handling can have taken it back.
        QFocusEvent leaving(QEvent::FocusOut, c.reason);
        QCoreApplication::sendEvent(field, &leaving);
        EXPECT_EQ(window.lblMsg->text(), c.asked ? QStringLiteral("Please enter a numeric value.") : QString());
        // The message is expected at once, but the focus is checked only after the pending events
        // have run, so it may be given back through the event loop.
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget() == field, c.asked);
    }
}

TEST_F(AdSequenceTest, ANumberWithoutItsFileEndsTheSequenceInRed)
{
    frmLoadMivSeq &window = open();
    focus(window.txtScrnNo[0]);
    window.txtScrnNo[0]->clear();
    window.cmdNumPad_Click(4); // "5"
    focus(window.txtScrnNo[1]);
    window.txtScrnNo[1]->clear();
    window.cmdNumPad_Click(6); // "7"
    window.cmdNumPad_Click(OnScreenKeypad::EnterKey);
    focus(window.txtScrnNo[2]);
    // 09 has no file and ends the sequence. The 05 in the next field does have one, but it is
    // dropped to 00 without turning red because the walk never judged it.
    window.txtScrnNo[2]->setText(QStringLiteral("09"));
    window.txtScrnNo[3]->setText(QStringLiteral("05"));
    window.cmdOk->click();

    EXPECT_EQ(rows(), QStringList({ "05|05K.jpg", "07|07K.avi" }) + emptyRows(13));
    EXPECT_EQ(window.txtScrnNo[2]->text(), QStringLiteral("00"));
    EXPECT_TRUE(window.isRed(2));
    EXPECT_FALSE(window.isRed(3));
    EXPECT_EQ(window.lblMsg->text(),
        QStringLiteral("As shown with text in red color, there is one or more fields not "
                       "updated due to file not found."));

    // Typing into a red field takes the red away.
    window.txtScrnNo[2]->setText(QStringLiteral("0"));
    EXPECT_FALSE(window.isRed(2));
}

TEST_F(AdSequenceTest, AllZerosEmptyTheSequence)
{
    frmLoadMivSeq &window = open();
    for (QLineEdit *field : window.txtScrnNo) {
        field->clear();
        // An asterisk in an empty field fills in 00. With every field at 00 the sequence ends at
        // once without a refusal, so the save counts as a full success.
        QTest::keyClick(field, Qt::Key_Asterisk);
    }
    EXPECT_EQ(window.txtScrnNo[0]->text(), QStringLiteral("00"));
    window.cmdOk->click();
    EXPECT_EQ(rows(), emptyRows(15));
    EXPECT_EQ(window.lblMsg->text(), QStringLiteral("All fields have been updated successfully."));
}

TEST_F(AdSequenceTest, AFailedSaveLeavesTheTableAndThePlayerAsTheyWere)
{
    // Row 9 lies in the middle of the table. ABORT undoes only the failing statement, so rows
    // written before it keep their new values unless the save as a whole is rolled back.
    exec(QStringLiteral(
        "CREATE TRIGGER refuse_sequence BEFORE UPDATE ON PROMO_SEQ WHEN NEW.\"INDEX\" = 9 "
        "BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    const QStringList stored = rows();
    frmLoadMivSeq &window = open();
    window.txtScrnNo[0]->setText(QStringLiteral("05"));
    const qsizetype before = journal().size();
    window.cmdOk->click();
    EXPECT_EQ(rows(), stored);
    // The player may reload only after a successful save, and OK stays enabled so that the
    // supervisor can try again.
    EXPECT_EQ(host.reloads, 0);
    EXPECT_TRUE(window.cmdOk->isEnabled());
    EXPECT_EQ(journalSince(before),
        QByteArray("05Mar2026 14:03 MIV 0001 Promotional Advertisement Screen Nos. Sequence "
                   "are not successfully defined.\r\n"));
    EXPECT_TRUE(log.contains(QStringLiteral("frmLoadMivSeq_cmdOk_Click")));
    EXPECT_TRUE(prompter.boxes.isEmpty());
}

} // namespace
