/*
 * Drives the holiday window through its own widgets and compares what it shows with what the
 * HOLIDAY table, the journal, the message boxes and the printer received. A test puts its rows
 * into the table before it calls open(), because the window reads the shown year's rows when it
 * loads. Checks on the table go through a separate query, so a list that is out of step with the
 * table is noticed. Failures are provoked from outside the window, by SQL triggers, a dropped
 * table or the fake printer's flags.
 */
#include "MaintenanceSite.h"

#include "tests/kiosk/reports/Golden.h"

#include <QCalendarWidget>
#include <QListWidget>
#include <QPushButton>

namespace {

class HolidayTest : public MaintenanceSite
{
protected:
    void SetUp() override
    {
        // The table is emptied after the base set-up, so a test starts with no holidays but those
        // it inserts itself.
        MaintenanceSite::SetUp();
        exec(QStringLiteral("DELETE FROM HOLIDAY"));
    }
    // Shows the window with output.txt in the report folder as its print file; the print test
    // expects the same path to reach the printer.
    frmHoliday &open()
    {
        return SupervisorWindow<frmHoliday>::show(
            gSettings.ReportPath + QStringLiteral("output.txt"));
    }
    // Takes the date as ISO text, such as "2026-12-25". In this form the order of the text is also
    // the order of the dates, which the sorting in holidays() relies on.
    void holiday(const char *date)
    {
        exec(QStringLiteral("INSERT INTO HOLIDAY VALUES (?)"), { QString::fromLatin1(date) });
    }
    QStringList holidays()
    {
        QStringList dates;
        const Recordset rs
            = db().query(QStringLiteral("SELECT pHolidayDate FROM HOLIDAY ORDER BY pHolidayDate"));
        for (const QVariantList &row : rs.rows())
            dates << row.at(0).toString();
        return dates;
    }
    // Returns the list's texts as displayed, so an expected value must include the five leading
    // blanks and the day/month/year form.
    static QStringList shown(const frmHoliday &window)
    {
        QStringList items;
        for (int i = 0; i < window.holidayList->count(); ++i)
            items << window.holidayList->item(i)->text();
        return items;
    }
};

TEST_F(HolidayTest, TheListHoldsTheShownYearsHolidaysInOrder)
{
    holiday("2026-12-25");
    holiday("2026-01-01");
    // The last day of 2025 and the first of 2027 lie directly outside the shown year, so a year
    // limit that is off by one day would let one of them in. December is inserted before January
    // to show that the list is sorted and not left in the order of insertion.
    holiday("2025-12-31");
    holiday("2027-01-01");
    frmHoliday &window = open();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Holiday Handling"));
    EXPECT_EQ(window.holidayCalendar->selectedDate(), QDate(2026, 3, 5));
    EXPECT_EQ(window.intHolidayYear, 2026);
    EXPECT_EQ(shown(window), (QStringList { "     01/Jan/2026", "     25/Dec/2026" }));
    // The item carries the ISO date beside its display text, in the form the table uses.
    EXPECT_EQ(
        window.holidayList->item(1)->data(Qt::UserRole).toString(), QStringLiteral("2026-12-25"));
    // Nothing is selected after loading, so there is nothing to delete yet.
    EXPECT_FALSE(window.deleteHolidayBtn->isEnabled());

    // Another month of the year keeps the list; another year reloads it.
    window.holidayCalendar->setCurrentPage(2026, 12);
    EXPECT_EQ(shown(window).size(), 2);
    window.holidayCalendar->setCurrentPage(2027, 1);
    EXPECT_EQ(window.intHolidayYear, 2027);
    // Turning to another year also moves the selected date: day 5 is kept and the month and year
    // follow the page, so 5 March 2026 becomes 5 January 2027.
    EXPECT_EQ(window.holidayCalendar->selectedDate(), QDate(2027, 1, 5));
    EXPECT_EQ(shown(window), (QStringList { "     01/Jan/2027" }));
}

TEST_F(HolidayTest, ADateIsAddedOnceAndADuplicateIsRefused)
{
    frmHoliday &window = open();
    window.holidayCalendar->setSelectedDate(QDate(2026, 12, 25));
    // Taken before the click, so journalSince() returns only what the click itself wrote.
    const qsizetype before = journal().size();
    window.addHolidayBtn->click();
    EXPECT_EQ(holidays(), (QStringList { "2026-12-25" }));
    EXPECT_EQ(prompter.boxes.last().text, QStringLiteral("Record successfully added."));
    EXPECT_EQ(shown(window), (QStringList { "     25/Dec/2026" }));
    EXPECT_FALSE(window.deleteHolidayBtn->isEnabled());
    EXPECT_EQ(journalSince(before),
        QByteArray("05Mar2026 14:03 MIV 0001 Public holiday 25/12/2026 added.\r\n"));

    // The calendar still stands on 25 December, so this second click tries the same date again.
    window.addHolidayBtn->click();
    EXPECT_EQ(prompter.boxes.last().text,
        QStringLiteral("Unable to add record. The record already existed."));
    EXPECT_EQ(holidays(), (QStringList { "2026-12-25" }));
    // The count still covers both clicks: one line from the successful add and none from the
    // refused one.
    EXPECT_EQ(journalSince(before).count('\n'), 1);
}

TEST_F(HolidayTest, ASelectedDateIsDeletedAfterTheSupervisorConfirms)
{
    holiday("2026-01-01");
    holiday("2026-05-01");
    frmHoliday &window = open();
    // The list is sorted by date, so row 1 is 1 May and 1 January must survive the deletion.
    window.holidayList->setCurrentRow(1);
    EXPECT_TRUE(window.deleteHolidayBtn->isEnabled());
    // Answers the first question only. The second click finds no queued answer, and the prompter's
    // default lets the deletion go ahead.
    prompter.answers << Prompter::No;
    window.deleteHolidayBtn->click();
    EXPECT_EQ(holidays().size(), 2);
    const qsizetype before = journal().size();
    window.deleteHolidayBtn->click();
    // The three boxes are the question answered with No, the question asked again and the success
    // message. A refusal therefore shows no message of its own.
    ASSERT_EQ(prompter.boxes.size(), 3);
    EXPECT_EQ(prompter.boxes.at(1).text, QStringLiteral("Confirm delete record?"));
    EXPECT_EQ(prompter.boxes.at(1).buttons, Prompter::Buttons::YesNo);
    EXPECT_EQ(prompter.boxes.at(2).text, QStringLiteral("Record successfully deleted."));
    EXPECT_EQ(holidays(), (QStringList { "2026-01-01" }));
    EXPECT_EQ(shown(window), (QStringList { "     01/Jan/2026" }));
    EXPECT_FALSE(window.deleteHolidayBtn->isEnabled());
    EXPECT_EQ(journalSince(before),
        QByteArray("05Mar2026 14:03 MIV 0001 Public holiday 01/05/2026 deleted.\r\n"));
}

TEST_F(HolidayTest, AFailedAddOrDeleteSaysSoAndKeepsTheTable)
{
    holiday("2026-01-01");
    frmHoliday &window = open();
    // The triggers are created after the test row is inserted and the window has loaded.
    // RAISE(ABORT) makes the statement fail and undoes its changes, while reading the table still
    // works.
    exec(QStringLiteral("CREATE TRIGGER refuse_holiday_add BEFORE INSERT ON HOLIDAY BEGIN SELECT "
                        "RAISE(ABORT, 'no'); END"));
    exec(QStringLiteral("CREATE TRIGGER refuse_holiday_delete BEFORE DELETE ON HOLIDAY BEGIN "
                        "SELECT RAISE(ABORT, 'no'); END"));
    window.holidayCalendar->setSelectedDate(QDate(2026, 6, 1));
    window.addHolidayBtn->click();
    EXPECT_EQ(prompter.boxes.last().text,
        QStringLiteral("Error! Unable to add record. Kindly contact the software developer."));
    EXPECT_EQ(prompter.boxes.last().icon, Prompter::Icon::Critical);
    EXPECT_TRUE(log.contains(QStringLiteral("HolidayAddButton")));

    // Reloading is not hindered by the triggers, and it leaves the stored holiday at row 0 for the
    // delete attempt.
    window.getHolidayRecords();
    window.holidayList->setCurrentRow(0);
    window.deleteHolidayBtn->click();
    EXPECT_EQ(prompter.boxes.last().text,
        QStringLiteral("Error! Unable to delete record. Kindly contact the software developer."));
    EXPECT_EQ(holidays(), (QStringList { "2026-01-01" }));
}

TEST_F(HolidayTest, AnUnreadableTableIsReportedAtLoad)
{
    // With the table gone the load query itself fails, which the window must tell apart from a
    // year that merely has no holidays.
    exec(QStringLiteral("DROP TABLE HOLIDAY"));
    frmHoliday &window = open();
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.at(0).text,
        QStringLiteral(
            "Error in loading public holiday(s)! Kindly contact the software developer."));
    EXPECT_FALSE(window.addHolidayBtn->isEnabled());
    EXPECT_FALSE(window.printHolidayBtn->isEnabled());
    EXPECT_EQ(window.holidayList->count(), 0);
}

TEST_F(HolidayTest, TheListIsPrintedOnTheReceiptPrinter)
{
    // Stores the 10th of each month from January to November, eleven rows in all. The temporary
    // byte array behind constData() lives until the end of the full expression, so the pointer is
    // valid throughout the call.
    for (int month = 1; month <= 11; ++month)
        holiday(QDate(2026, month, 10).toString(Qt::ISODate).toLatin1().constData());
    frmHoliday &window = open();
    printer.isWorking = true;
    window.printHolidayBtn->click();
    ASSERT_EQ(printer.printed.size(), 1);
    EXPECT_EQ(printer.printedPaths.at(0), gSettings.ReportPath + QStringLiteral("output.txt"));
    EXPECT_EQ(printer.printed.at(0),
        goldenFile(QStringLiteral("holidays-2026.txt"), printer.printed.at(0)));
    EXPECT_EQ(printer.closes, 1);
    // A successful print is silent; only a failure brings up a box.
    EXPECT_TRUE(prompter.boxes.isEmpty());

    // A year without holidays, on a serial printer that fails.
    window.holidayCalendar->setCurrentPage(2030, 1);
    printer.usb = false;
    printer.printerReady = false;
    window.printHolidayBtn->click();
    // The fake printer records the text even though the print fails, so the wording for an empty
    // year can be checked here as second entry, after the successful print.
    EXPECT_EQ(printer.printed.at(1),
        QByteArray("   List Of Inserted Public Holiday(s) of 2030\r\n"
                   "   ------------------------------------------\r\n"
                   "\r\n"
                   "    No record(s) found.\r\n"));
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.at(0).title, QStringLiteral("Print Log File"));
    // Neither print waited for delivery, and the serial one did not because the printer was not
    // ready. The next test has a working serial printer and expects one wait.
    EXPECT_EQ(printer.deliveryWaits, 0);
}

TEST_F(HolidayTest, TheSerialPrinterFinishesBeforeItIsClosed)
{
    holiday("2026-01-01");
    frmHoliday &window = open();
    printer.usb = false;
    printer.isWorking = true;
    window.printHolidayBtn->click();
    EXPECT_EQ(printer.deliveryWaits, 1);
    EXPECT_EQ(printer.closes, 1);
}

TEST_F(HolidayTest, APrintThatIsNotDeliveredIsReportedAsNotPrinted)
{
    holiday("2026-01-01");
    frmHoliday &window = open();
    // The same window prints on both kinds of printer. Boxes and withdrawals add up in the fakes,
    // so they are reset for each round; otherwise the second round would count the first one's as
    // well.
    for (const bool usb : { false, true }) {
        SCOPED_TRACE(usb ? "USB printer" : "serial printer");
        prompter.boxes.clear();
        printer.usb = usb;
        printer.isWorking = true;
        // The printer reports that it works, so the failure can come only from the delivery.
        printer.delivers = false;
        printer.releaseWithdrawals = 0;
        window.printHolidayBtn->click();
        ASSERT_EQ(prompter.boxes.size(), 1);
        EXPECT_EQ(prompter.boxes.at(0).title, QStringLiteral("Print Log File"));
        EXPECT_EQ(prompter.boxes.at(0).text,
            QStringLiteral("Log File of Public Holiday(s) is not successfully printed.\r\n"
                           "Please check whether the printer is working or \r\n"
                           "the CAS thermal paper roll is still available."));
        // What was not printed is not left to print later.
        EXPECT_EQ(printer.releaseWithdrawals, 1);
    }
}

} // namespace
