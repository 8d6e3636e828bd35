/*
 * Checks the date and time entry first as a plain function, then through the system parameter
 * window, and last the enquiry window. The window tests set up the tables and the clock, open the
 * window, fill its fields and click cmdUpdate. They then look at what reached the clock setter,
 * the tables, the journal, the log and the message boxes. Tables and clock have to be prepared
 * before open(), because the window takes its first values from them. Unless a test changes it,
 * the clock stands at 5 March 2026 14:03:09, the six switches at 1, 1, 0, 1, 1, 0 and the two
 * time-outs at 15 and 5.
 */
#include "MaintenanceSite.h"

#include "kiosk/maintenance/DateTimeEntry.h"
#include "kiosk/maintenance/OnScreenKeypad.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

namespace {

TEST(DateTimeEntryCheck, TheChecksRunInOrderAndStopAtTheFirstFailure)
{
    struct Case
    {
        // Filled in the order day, month, year, hour, minute, second, as typed text.
        DateTimeEntry entry;
        bool ok;
        // Compared for refused entries; in the accepted rows Day just fills the place.
        DateTimeEntry::Field field;
        // Whether the window is to put the present value back into the field. It is false for a
        // date such as 31 April, where each number is in range by itself and no single field is to
        // blame.
        bool restore;
        const char *message;
        // The year text after the check. Two digits are completed to 20xx, but not before the
        // check gets as far as the year: "27" comes back as "2027", while "26" stays "26" when the
        // day or month has already failed.
        const char *year;
    };
    const char *const invalidDate = "The date entered is a not valid date. \r\nPlease verify.";
    const char *const yearRange = "Please enter a year value between 2000 and 9999.";
    // Most rows sit on a limit: 29 February in 2027 and in the leap year 2028, the year 1999 just
    // below the range, hour 24, minute 60 and second 60. Three digits, as in "202", are not
    // completed like two. The row with "32", "13" and "24" is wrong in three fields and must name
    // the day, the first in order.
    const Case cases[] = {
        { { "05", "03", "2026", "14", "03", "09" }, true, DateTimeEntry::Day, false, "", "2026" },
        { { "31", "4", "2026", "10", "0", "0" }, false, DateTimeEntry::Day, false, invalidDate,
            "2026" },
        { { "29", "2", "2027", "10", "0", "0" }, false, DateTimeEntry::Day, false, invalidDate,
            "2027" },
        { { "29", "2", "2028", "10", "0", "0" }, true, DateTimeEntry::Day, false, "", "2028" },
        { { "1", "1", "27", "0", "0", "0" }, true, DateTimeEntry::Day, false, "", "2027" },
        { { "1", "1", "202", "0", "0", "0" }, false, DateTimeEntry::Year, true, yearRange, "202" },
        { { "1", "1", "20271", "0", "0", "0" }, false, DateTimeEntry::Year, true, yearRange,
            "20271" },
        { { "1", "1", "1999", "0", "0", "0" }, false, DateTimeEntry::Year, true, yearRange,
            "1999" },
        { { "1", "1", "2026", "24", "0", "0" }, false, DateTimeEntry::Hour, true,
            "Please enter an hour value between 0 and 23.", "2026" },
        { { "1", "1", "2026", "23", "60", "0" }, false, DateTimeEntry::Minute, true,
            "Please enter a minute value between 0 and 59.", "2026" },
        { { "1", "1", "2026", "23", "59", "60" }, false, DateTimeEntry::Second, true,
            "Please enter a second value between 0 and 59.", "2026" },
        { { "", "1", "2026", "0", "0", "0" }, false, DateTimeEntry::Day, true,
            "Please enter a day value between 1 and 31.", "2026" },
        { { "32", "13", "26", "24", "0", "0" }, false, DateTimeEntry::Day, true,
            "Please enter a day value between 1 and 31.", "26" },
        { { "1", "13", "26", "0", "0", "0" }, false, DateTimeEntry::Month, true,
            "Please enter a month value between 1 and 12.", "26" },
    };
    for (const Case &c : cases) {
        const DateTimeCheck check = CheckDateTimeEntry(c.entry);
        // Shown when a check fails, to tell which row it was. Minute and second are left out.
        const std::string name
            = (c.entry.day + "/" + c.entry.month + "/" + c.entry.year + " " + c.entry.hour)
                  .toStdString();
        EXPECT_EQ(check.ok, c.ok) << name;
        EXPECT_EQ(check.year, QString::fromLatin1(c.year)) << name;
        // An accepted entry has no failing field and no message to compare.
        if (c.ok)
            continue;
        EXPECT_EQ(check.field, c.field) << name;
        EXPECT_EQ(check.restoreField, c.restore) << name;
        EXPECT_EQ(check.message, QString::fromLatin1(c.message)) << name;
    }
    // The completed year must reach the value as well as the text: 5/3/26 gives 5 March 2026, not
    // the year 26.
    EXPECT_EQ(CheckDateTimeEntry({ "5", "3", "26", "0", "0", "0" }).value,
        QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
}

class SystemParamTest : public MaintenanceSite
{
protected:
    frmSystemParam &open() { return SupervisorWindow<frmSystemParam>::show(); }
    // Needs six values: the first three go to the date fields, the next three to the time fields,
    // so values.at(3) is the hour. setText() does not move the focus, so the fields are filled
    // without being entered; a test that needs that calls focus().
    void typeDateTime(frmSystemParam &window, const QStringList &values)
    {
        for (int i = 0; i < 3; ++i) {
            window.txtDate[i]->setText(values.at(i));
            window.txtTime[i]->setText(values.at(i + 3));
        }
    }
    // The first three columns are the switches the window shows, the last three those it keeps
    // hidden. The order is the one the expected lists use. It takes the first row, so a test that
    // empties SYSTEM_PARAM cannot call it.
    QVariantList switches()
    {
        const Recordset rs = db().query(
            QStringLiteral("SELECT REENTER_AMT, CHQ_IMAGE, HKICL_ENDORSE, BANK_ENDORSE, "
                           "FRONT_CROSSING, SPLIT_DEP FROM SYSTEM_PARAM"));
        return rs ? rs.rows().first() : QVariantList();
    }
    // Code 100C belongs to txtFields[0] and 100D to txtFields[1]. The machine is not part of the
    // condition.
    QVariant seconds(const char *code)
    {
        return scalar(QStringLiteral("SELECT TIMER_SEC FROM SYSTEM_TIMER WHERE TIMER_CODE = ?"),
            { QString::fromLatin1(code) });
    }
};

TEST_F(SystemParamTest, TheWindowOpensWithTheClockTheSwitchesAndTheTimeouts)
{
    // Turns over two of the shown switches and makes a hidden one Null, so that the boxes below
    // cannot agree just because of their usual values.
    exec(QStringLiteral(
        "UPDATE SYSTEM_PARAM SET CHQ_IMAGE = 0, HKICL_ENDORSE = 1, SPLIT_DEP = NULL"));
    frmSystemParam &window = open();
    EXPECT_EQ(window.windowTitle(), QStringLiteral(" System Parameters"));
    EXPECT_EQ(window.machID, QStringLiteral("0001"));
    const QStringList shown { window.txtDate[0]->text(), window.txtDate[1]->text(),
        window.txtDate[2]->text(), window.txtTime[0]->text(), window.txtTime[1]->text(),
        window.txtTime[2]->text() };
    EXPECT_EQ(shown, (QStringList { "05", "03", "2026", "14", "03", "09" }));
    EXPECT_TRUE(window.chkReenterAmt->isChecked());
    EXPECT_FALSE(window.chkPrintChqImage->isChecked());
    EXPECT_TRUE(window.chkHKICLEndorseLine->isChecked());
    EXPECT_TRUE(window.chkBankEndorseLine->isChecked());
    // A Null switch leaves its box unchecked. The box is filled although the window does not show
    // it.
    EXPECT_FALSE(window.chkSplitDeposit->isChecked());
    for (QCheckBox *hidden :
        { window.chkBankEndorseLine, window.chkFrontCrossing, window.chkSplitDeposit })
        EXPECT_FALSE(hidden->isVisible());
    EXPECT_EQ(window.txtFields[0]->text(), QStringLiteral("15"));
    EXPECT_EQ(window.txtFields[1]->text(), QStringLiteral("5"));
    EXPECT_FALSE(window.cmdNext->isEnabled());

    // The date refresh stops once a date field is entered; the time goes on.
    focus(window.txtDate[0]);
    // tmrDate_Timer() writes the date fields, so if it went on it would replace a day while it is
    // being typed.
    EXPECT_FALSE(window.tmrDate->isActive());
    EXPECT_TRUE(window.tmrTime->isActive());
    // The handler is called directly, with no waiting for the timer: 14:03:09 and 60 seconds make
    // 14:04:09, so the minute field shows 04.
    clock.advanceSecs(60);
    window.tmrTime_Timer();
    EXPECT_EQ(window.txtTime[1]->text(), QStringLiteral("04"));
}

TEST_F(SystemParamTest, AnUpdateSetsTheClockAndWritesTheSwitchesAndTimeouts)
{
    frmSystemParam &window = open();
    typeDateTime(window, { "6", "3", "26", "9", "30", "0" });
    window.chkReenterAmt->setChecked(false);
    window.chkHKICLEndorseLine->setChecked(true);
    // Leading zeros are dropped on writing: "007" is stored as 7.
    window.txtFields[0]->setText(QStringLiteral("007"));
    window.txtFields[1]->setText(QStringLiteral("120"));
    // Taken just before the click, so that journalSince() gives what the update itself wrote.
    const qsizetype before = journal().size();
    window.cmdUpdate->click();

    ASSERT_EQ(
        clockSetter.settings, (QList<QDateTime> { QDateTime(QDate(2026, 3, 6), QTime(9, 30)) }));
    // The year typed as "26" is shown completed after the update.
    EXPECT_EQ(window.txtDate[2]->text(), QStringLiteral("2026"));
    // REENTER_AMT went from 1 to 0 and HKICL_ENDORSE from 0 to 1; the other four are as they were.
    EXPECT_EQ(switches(), (QVariantList { 0, 1, 1, 1, 1, 0 }));
    EXPECT_EQ(seconds("100C"), QVariant(7));
    EXPECT_EQ(seconds("100D"), QVariant(120));
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.at(0).title, QStringLiteral("Update Parameters"));
    EXPECT_EQ(
        prompter.boxes.at(0).text, QStringLiteral("System Parameters are successfully updated."));
    // The clock is set before the journal is written: even the first line carries the new time,
    // 09:30, and the old time appears just in its text.
    EXPECT_EQ(journalSince(before),
        QByteArray("06Mar2026 09:30 MIV 0001 Clock set from 05Mar2026 14:03:09 to "
                   "06Mar2026 09:30:00.\r\n"
                   "UPDATE SYSTEM PARAMETERS\r\n"
                   "06Mar2026 09:30 MIV 0001 System Parameters are successfully updated.\r\n"));
    // The update starts the date refresh again, and the window stays open.
    EXPECT_TRUE(window.tmrDate->isActive());
    EXPECT_TRUE(window.isVisible());
}

// Opened a little before midnight, a time-out changed and Update pressed
// after it: the date fields stood still since the day field took the focus,
// and the clock is not set from them.
TEST_F(SystemParamTest, AnUpdateWithTheDateAndTimeAsShownLeavesTheClock)
{
    clock.set(QDateTime(QDate(2026, 3, 5), QTime(23, 59, 50)));
    frmSystemParam &window = open();
    // Entering the day field stops the date refresh, so the window keeps showing 5 March after
    // midnight while the time goes on.
    focus(window.txtDate[0]);
    window.txtFields[0]->setText(QStringLiteral("30"));
    clock.set(QDateTime(QDate(2026, 3, 6), QTime(0, 0, 10)));
    // The window now shows 5 March with 00:00:10, exactly a day behind the clock. Setting the
    // clock from the fields would put it back by that day, so the update has to notice that nobody
    // typed a date or time.
    window.tmrTime_Timer();
    const qsizetype before = journal().size();
    window.cmdUpdate->click();
    EXPECT_TRUE(clockSetter.settings.isEmpty());
    EXPECT_EQ(clock.now(), QDateTime(QDate(2026, 3, 6), QTime(0, 0, 10)));
    EXPECT_EQ(seconds("100C"), QVariant(30));
    // No "Clock set" line: the time-out and the switches are written without the clock being
    // touched.
    EXPECT_EQ(journalSince(before),
        QByteArray("UPDATE SYSTEM PARAMETERS\r\n"
                   "06Mar2026 00:00 MIV 0001 System Parameters are successfully updated.\r\n"));

    // A typed time sets the clock to the date shown and the time typed. The
    // update started the date refresh again, which now shows the new day.
    window.tmrDate_Timer();
    EXPECT_EQ(window.txtDate[0]->text(), QStringLiteral("06"));
    window.txtTime[0]->setText(QStringLiteral("8"));
    window.txtTime[1]->setText(QStringLiteral("15"));
    window.txtTime[2]->setText(QStringLiteral("0"));
    window.cmdUpdate->click();
    // One entry in the list, the typed time: the first update has added none.
    EXPECT_EQ(clockSetter.settings, (QList<QDateTime> { QDateTime(QDate(2026, 3, 6), QTime(8, 15)) }));
}

// Opened a little before midnight, a part of the time typed and Update
// pressed after it: the clock takes the date the window shows, not the one
// the clock has come to meanwhile.
TEST_F(SystemParamTest, ATypedTimeTakesTheDateTheWindowShows)
{
    clock.set(QDateTime(QDate(2026, 3, 5), QTime(23, 59, 50)));
    frmSystemParam &window = open();
    focus(window.txtTime[0]);
    // The window shows 23:59:50 from its opening. Changing the hour alone gives 22:59:50, with
    // minute and second as shown and not as the clock has them by now.
    window.txtTime[0]->setText(QStringLiteral("22"));
    clock.set(QDateTime(QDate(2026, 3, 6), QTime(0, 0, 10)));
    const qsizetype before = journal().size();
    window.cmdUpdate->click();
    const QStringList shown { window.txtDate[0]->text(), window.txtDate[1]->text(),
        window.txtDate[2]->text(), window.txtTime[0]->text(), window.txtTime[1]->text(),
        window.txtTime[2]->text() };
    // The completed update has not moved the date on to 6 March: the clock itself now stands at 5
    // March again.
    EXPECT_EQ(shown, (QStringList { "05", "03", "2026", "22", "59", "50" }));
    EXPECT_EQ(clockSetter.settings,
        (QList<QDateTime> { QDateTime(QDate(2026, 3, 5), QTime(22, 59, 50)) }));
    // The line is stamped with the time just set, 22:59 on 5 March, and names the time the clock
    // was taken from, ten seconds past midnight on 6 March.
    EXPECT_TRUE(journalSince(before).startsWith(
        "05Mar2026 22:59 MIV 0001 Clock set from 06Mar2026 00:00:10 to 05Mar2026 22:59:50.\r\n"))
        << journalSince(before).toStdString();
}

// The switches the window never shows are in effect as stored, a Null one
// as set: an update leaves them as they are.
TEST_F(SystemParamTest, AnUpdateWritesOnlyTheSwitchesTheWindowShows)
{
    // Two Nulls and a 1 in the hidden switches. Writing their check boxes back would turn each
    // Null into a 0 or a 1, and the stored Null would be lost.
    exec(QStringLiteral("UPDATE SYSTEM_PARAM SET BANK_ENDORSE = NULL, FRONT_CROSSING = NULL, SPLIT_DEP = 1"));
    frmSystemParam &window = open();
    window.chkReenterAmt->setChecked(false);
    window.chkPrintChqImage->setChecked(false);
    window.chkHKICLEndorseLine->setChecked(true);
    window.cmdUpdate->click();
    EXPECT_EQ(prompter.boxes.last().text, QStringLiteral("System Parameters are successfully updated."));
    const QVariantList stored = switches();
    ASSERT_EQ(stored.size(), 6);
    // The three shown switches were 1, 1, 0 and have each been turned over, so each write can be
    // seen.
    EXPECT_EQ(stored.mid(0, 3), (QVariantList { 0, 0, 1 }));
    // Tested with isNull(), so that neither a written 0 nor a written 1 can pass for the Null.
    EXPECT_TRUE(stored.at(3).isNull()) << stored.at(3).toString().toStdString();
    EXPECT_TRUE(stored.at(4).isNull()) << stored.at(4).toString().toStdString();
    EXPECT_EQ(stored.at(5), QVariant(1));
}

TEST_F(SystemParamTest, AnInvalidDateSetsNothing)
{
    frmSystemParam &window = open();
    // April has 30 days, so each number is in range and the date as a whole is refused.
    typeDateTime(window, { "31", "4", "2026", "10", "00", "00" });
    window.cmdUpdate->click();
    // Two boxes for one click: the check's own message, then the general one titled "Date/Time
    // error".
    ASSERT_EQ(prompter.boxes.size(), 2);
    EXPECT_EQ(prompter.boxes.at(0).title, QStringLiteral("Date Validation"));
    EXPECT_EQ(prompter.boxes.at(0).text,
        QStringLiteral("The date entered is a not valid date. \r\nPlease verify."));
    EXPECT_EQ(prompter.boxes.at(1).title, QStringLiteral("Date/Time error"));
    EXPECT_EQ(window.txtDate[0]->text(), QStringLiteral("31")) << "what was typed stays";
    EXPECT_TRUE(clockSetter.settings.isEmpty());

    // An hour out of range shows the present hour again.
    prompter.boxes.clear();
    typeDateTime(window, { "30", "4", "2026", "24", "00", "00" });
    window.cmdUpdate->click();
    ASSERT_EQ(prompter.boxes.size(), 2);
    EXPECT_EQ(
        prompter.boxes.at(0).text, QStringLiteral("Please enter an hour value between 0 and 23."));
    // The range checks put the present value back, here hour 14 for the typed 24. The date of 31
    // April above was left as typed.
    EXPECT_EQ(window.txtTime[0]->text(), QStringLiteral("14"));
    EXPECT_TRUE(clockSetter.settings.isEmpty());
    // Neither of the two refused updates has written a switch.
    EXPECT_EQ(switches(), (QVariantList { 1, 1, 0, 1, 1, 0 }));
}

// A day is the number its field starts with: one out of range is refused,
// the present day shown again; trailing characters are not read.
TEST_F(SystemParamTest, TheUpdateChecksTheDayTheFieldStartsWith)
{
    struct Case
    {
        const char *day;
        bool refused;
    };
    // "X5" starts with no number and is refused just as "0" is; "5X" counts as 5.
    const Case cases[] = { { "32", true }, { "X5", true }, { "0", true }, { "5X", false } };
    frmSystemParam &window = open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.day);
        // One window serves all the cases, so boxes and clock settings of the case before have to
        // be cleared, or at(0) would show an old one.
        prompter.boxes.clear();
        clockSetter.settings.clear();
        typeDateTime(window, { QLatin1String(c.day), "3", "2026", "10", "00", "00" });
        window.cmdUpdate->click();
        ASSERT_FALSE(prompter.boxes.isEmpty());
        if (c.refused) {
            EXPECT_EQ(prompter.boxes.at(0).title, QStringLiteral("Date Validation"));
            EXPECT_EQ(prompter.boxes.at(0).text, QStringLiteral("Please enter a day value between 1 and 31."));
            EXPECT_EQ(prompter.boxes.at(0).icon, Prompter::Icon::Information);
            // The present day comes back with two digits, as the window shows it at opening.
            EXPECT_EQ(window.txtDate[0]->text(), QStringLiteral("05"));
            EXPECT_TRUE(clockSetter.settings.isEmpty());
        } else {
            EXPECT_EQ(prompter.boxes.at(0).title, QStringLiteral("Update Parameters"));
            // The accepted "5X" reaches the clock as 5 March, 10:00.
            EXPECT_EQ(clockSetter.settings, (QList<QDateTime> { QDateTime(QDate(2026, 3, 5), QTime(10, 0)) }));
        }
    }
}

TEST_F(SystemParamTest, ARefusedClockIsReportedAndNothingIsWritten)
{
    // From here the clock setter refuses each setting, though the entry itself is valid.
    clockSetter.accepting = false;
    frmSystemParam &window = open();
    typeDateTime(window, { "6", "3", "2026", "9", "30", "0" });
    window.chkReenterAmt->setChecked(false);
    const qsizetype before = journal().size();
    window.cmdUpdate->click();
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.at(0).text,
        QStringLiteral("System Parameters are not successfully updated."));
    EXPECT_EQ(prompter.boxes.at(0).icon, Prompter::Icon::Exclamation);
    // The stamp is still 14:03 on 5 March, as the clock did not move, and the "UPDATE SYSTEM
    // PARAMETERS" line is absent.
    EXPECT_EQ(journalSince(before),
        QByteArray("05Mar2026 14:03 MIV 0001 System Parameters are not successfully updated.\r\n"));
    // The message box gives no cause; the log keeps the time that was asked for and the handler it
    // failed in.
    EXPECT_TRUE(log.contains(QStringLiteral("The clock was not set to 06Mar2026 09:30:00")));
    EXPECT_TRUE(log.contains(QStringLiteral("cmdUpdate_Click")));
    // The box for REENTER_AMT was unchecked, yet its 1 is still stored: a refused clock ends the
    // update before the tables change.
    EXPECT_EQ(switches(), (QVariantList { 1, 1, 0, 1, 1, 0 }));
}

TEST_F(SystemParamTest, AFailingTimerUpdateLeavesTheSwitchesAsTheyWere)
{
    // The trigger refuses the row of 100D alone. The switches and 100C could be written, so
    // finding them unchanged shows that the update keeps all its writes or none.
    exec(QStringLiteral(
        "CREATE TRIGGER refuse_timer BEFORE UPDATE ON SYSTEM_TIMER WHEN NEW.TIMER_CODE = '100D' "
        "BEGIN SELECT RAISE(ABORT, 'timer locked'); END"));
    frmSystemParam &window = open();
    window.chkReenterAmt->setChecked(false);
    window.txtFields[0]->setText(QStringLiteral("30"));
    window.cmdUpdate->click();
    EXPECT_EQ(prompter.boxes.last().text,
        QStringLiteral("System Parameters are not successfully updated."));
    EXPECT_TRUE(log.contains(QStringLiteral("timer locked")));
    EXPECT_EQ(switches(), (QVariantList { 1, 1, 0, 1, 1, 0 }));
    // 30 was typed, but the stored 15 is still there: the failure on 100D undoes this time-out
    // too.
    EXPECT_EQ(seconds("100C"), QVariant(15));
}

TEST_F(SystemParamTest, WithoutASystemParameterRowOnlyFilledTimeoutsAreWritten)
{
    exec(QStringLiteral("DELETE FROM SYSTEM_PARAM"));
    frmSystemParam &window = open();
    // Without the row the window knows no machine, and so it shows no time-outs either, although
    // SYSTEM_TIMER still holds them.
    EXPECT_EQ(window.machID, QString());
    EXPECT_EQ(window.txtFields[0]->text(), QString());
    window.cmdUpdate->click();
    EXPECT_EQ(prompter.boxes.last().text,
        QStringLiteral("System Parameters are not successfully updated."));
    // The empty fields are not written as 0 or Null: the stored 15 stays, and the update is
    // reported as failed.
    EXPECT_EQ(seconds("100C"), QVariant(15));

    window.txtFields[0]->setText(QStringLiteral("20"));
    window.txtFields[1]->setText(QStringLiteral("8"));
    window.cmdUpdate->click();
    // With both time-outs filled in the same update succeeds, although there is still no
    // SYSTEM_PARAM row to hold the switches.
    EXPECT_EQ(
        prompter.boxes.last().text, QStringLiteral("System Parameters are successfully updated."));
    EXPECT_EQ(seconds("100C"), QVariant(20));
    EXPECT_EQ(seconds("100D"), QVariant(8));
}

TEST_F(SystemParamTest, TheEnquiryShowsTheTableAsItIsAtOpening)
{
    exec(QStringLiteral("UPDATE SYSTEM_PARAM SET PROGRAM_DATE = NULL"));
    frmParamEnq &window = SupervisorWindow<frmParamEnq>::show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Parameters Enquiry"));
    const QStringList shown { window.txtEnquiry[0]->text(), window.txtEnquiry[1]->text(),
        window.txtEnquiry[2]->text(), window.txtEnquiry[3]->text() };
    // The last field is PROGRAM_DATE, set to Null above and shown as empty text.
    EXPECT_EQ(shown, (QStringList { "001", "0001", "100", "" }));
    for (QLineEdit *field : window.txtEnquiry)
        EXPECT_TRUE(field->isReadOnly());
    EXPECT_FALSE(window.fraKeyPad->isVisible());

    // The first window is gone before the table is emptied, so the fields checked next belong to a
    // window opened on the empty table.
    delete &window;
    exec(QStringLiteral("DELETE FROM SYSTEM_PARAM"));
    frmParamEnq &empty = SupervisorWindow<frmParamEnq>::show();
    for (QLineEdit *field : empty.txtEnquiry)
        EXPECT_EQ(field->text(), QString());
    // A table without a row gives empty fields, not an error message.
    EXPECT_TRUE(prompter.boxes.isEmpty());
}

} // namespace
