/*
 * Keeps the public holidays of one year at a time in a list that the supervisor can add to, delete
 * from and print. The calendar supplies the date that an add takes and, through the page it shows,
 * the year whose records fill the list. Adds and deletes go to HolidayStore first and to the
 * journal next; the list is then read again from the table instead of being patched. A print is
 * written to the report file, which the receipt printer is then given by its path. The handlers
 * that work on the table or the printer catch exceptions themselves and log them.
 */
#include "kiosk/maintenance/frmHoliday.h"

#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/ProgramStartup.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/maintenance/HolidayStore.h"
#include "kiosk/maintenance/MaintenancePrinter.h"
#include "kiosk/maintenance/SupervisorJournal.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinters.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

#include <QCalendarWidget>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The printer prints what it was given while the window waits.
constexpr int HolidayPrintWaitMs = 300000;

// Pads to at least two digits and never cuts: 7 gives "07", 12 stays "12" and a hundredth list
// entry still prints as "100".
QString twoDigitNumber(int number)
{
    return QString::number(number).rightJustified(2, QLatin1Char('0'));
}

// "dd/MM/yyyy", as the journal and the log show a holiday.
QString dayText(const QDate &date)
{
    return twoDigitNumber(date.day()) + QLatin1Char('/') + twoDigitNumber(date.month())
        + QLatin1Char('/') + QString::number(date.year());
}

void criticalBox(const QString &text)
{
    showMessage(ApplicationTitle, text, Prompter::Icon::Critical);
}

} // namespace

// The controls have to exist and be connected before Form_Load, which sets the calendar's date and
// fills the list.
frmHoliday::frmHoliday(const QString &outputFile, QWidget *parent)
    : QWidget(parent)
    , m_outputFile(outputFile)
{
    createControls();
    Form_Load();
}

void frmHoliday::createControls()
{
    setWindowTitle(QStringLiteral("Holiday Handling"));
    Frame1 = new QGroupBox(QStringLiteral("Holiday Handling"), this);
    holidayCalendar = new QCalendarWidget(Frame1);
    // Month names are English on every machine.
    holidayCalendar->setLocale(QLocale::c());
    holidayList = new QListWidget(Frame1);
    addHolidayBtn = new QPushButton(QStringLiteral("Add"), Frame1);
    deleteHolidayBtn = new QPushButton(QStringLiteral("Delete"), Frame1);
    printHolidayBtn = new QPushButton(QStringLiteral("Print"), Frame1);
    closeHolidayBtn = new QPushButton(QStringLiteral("Close"), Frame1);

    auto *grid = new QGridLayout(Frame1);
    grid->addWidget(new QLabel(QStringLiteral("Holiday Date"), Frame1), 0, 0);
    grid->addWidget(holidayCalendar, 1, 0);
    grid->addWidget(
        new QLabel(QStringLiteral("List Of Inserted Public Holiday(s) :"), Frame1), 0, 1);
    grid->addWidget(holidayList, 1, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button :
        { addHolidayBtn, deleteHolidayBtn, printHolidayBtn, closeHolidayBtn })
        buttons->addWidget(button);
    grid->addLayout(buttons, 2, 0, 1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);

    connect(addHolidayBtn, &QPushButton::clicked, this, &frmHoliday::addHolidayBtn_Click);
    connect(deleteHolidayBtn, &QPushButton::clicked, this, &frmHoliday::deleteHolidayBtn_Click);
    connect(printHolidayBtn, &QPushButton::clicked, this, &frmHoliday::printHolidayBtn_Click);
    connect(closeHolidayBtn, &QPushButton::clicked, this, &frmHoliday::closeHolidayBtn_Click);
    // The Delete button follows the selection through this signal. The code that refills the list
    // calls enableDeleteBtn itself as well, because clearing a list resets its selection without
    // this signal.
    connect(holidayList, &QListWidget::itemSelectionChanged, this, &frmHoliday::enableDeleteBtn);
    connect(holidayCalendar, &QCalendarWidget::currentPageChanged, this,
        &frmHoliday::calendarPageChanged);
}

// A failed load does not leave the constructor: the window still opens, with an empty list and
// only Close left enabled among its buttons.
void frmHoliday::Form_Load()
{
    try {
        holidayCalendar->setSelectedDate(Clock::instance().today());
        // Has to be set before getHolidayRecords, which takes the year to read from this member.
        intHolidayYear = holidayCalendar->selectedDate().year();
        // getHolidayRecords reports failure by its result; turning that into an exception lets one
        // handler below deal with everything that can go wrong here.
        if (!getHolidayRecords())
            throw ZarnError(
                0, QStringLiteral("frmHoliday"), QStringLiteral("The holidays could not be read"));
        enableDeleteBtn();
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("HolidayFormLoad"));
        criticalBox(QStringLiteral(
            "Error in loading public holiday(s)! Kindly contact the software developer."));
        holidayList->clear();
        for (QPushButton *button : { addHolidayBtn, deleteHolidayBtn, printHolidayBtn })
            button->setEnabled(false);
    }
}

// Only for display: nothing reads a date back from this text, since a delete uses the stored value
// kept in the item. The leading blanks are an indent, which printout trims off again.
QString frmHoliday::listItemText(const QDate &date)
{
    return QStringLiteral("     ") + twoDigitNumber(date.day()) + QLatin1Char('/')
        + ShortMonthName(date.month()) + QLatin1Char('/') + QString::number(date.year());
}

bool frmHoliday::getHolidayRecords()
{
    try {
        holidayList->clear();
        for (const QString &stored : HolidayStore(gSettings.database()).holidaysOf(intHolidayYear)) {
            // Only the first ten characters are parsed, so a stored value with a time behind the
            // date, such as "2024-05-01 00:00:00", still gives 1 May 2024.
            const QDate date = QDate::fromString(stored.left(10), Qt::ISODate);
            if (!date.isValid()) {
                // One unreadable record costs only its own line: it is logged and left out, and
                // the rest of the year is still listed.
                frmLogger::instance().Warn(
                    QStringLiteral("Holiday that is no date skipped: ") + stored);
                continue;
            }
            // The list shows the date; the item keeps it as the table has it,
            // which is what a delete looks for.
            auto *item = new QListWidgetItem(listItemText(date), holidayList);
            item->setData(Qt::UserRole, stored);
        }
        return true;
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("getHolidayRecords"));
        return false;
    }
}

// Without a selected item there is nothing to delete, so an empty list also switches the button
// off.
void frmHoliday::enableDeleteBtn()
{
    deleteHolidayBtn->setEnabled(!holidayList->selectedItems().isEmpty());
}

// Runs when the calendar turns to another month. The selection moves along at each turn, but the
// table is read again only when the year changes.
void frmHoliday::calendarPageChanged(int year, int month)
{
    // The selected date follows the shown month, as the supervisor sees it.
    const QDate selected = holidayCalendar->selectedDate();
    // Serves only to ask for the length of the month. With 31 January selected, a turn to February
    // 2024 gives qMin(31, 29), so 29 February is selected; without the limit the date would be
    // invalid.
    const QDate firstOfMonth(year, month, 1);
    holidayCalendar->setSelectedDate(
        QDate(year, month, qMin(selected.day(), firstOfMonth.daysInMonth())));
    if (year == intHolidayYear)
        return;
    // The year changes before the read, because getHolidayRecords lists the holidays of
    // intHolidayYear.
    intHolidayYear = year;
    getHolidayRecords();
    enableDeleteBtn();
}

void frmHoliday::addHolidayBtn_Click()
{
    try {
        const QDate date = holidayCalendar->selectedDate();
        HolidayStore holidays(gSettings.database());
        // A date is stored once: a second add of it ends here, with nothing written to the table
        // or the journal.
        if (holidays.contains(date)) {
            showMessage(ApplicationTitle,
                QStringLiteral("Unable to add record. The record already existed."));
            return;
        }
        holidays.add(date);
        WriteEditorJournal(
            QStringLiteral("Public holiday ") + dayText(date) + QStringLiteral(" added."));
        showMessage(ApplicationTitle, QStringLiteral("Record successfully added."));
        // Read again from the table, so that the new item carries the date in its stored form,
        // which a later delete needs.
        getHolidayRecords();
        enableDeleteBtn();
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("HolidayAddButton"));
        holidayList->clear();
        criticalBox(
            QStringLiteral("Error! Unable to add record. Kindly contact the software developer."));
    }
}

void frmHoliday::deleteHolidayBtn_Click()
{
    try {
        const QList<QListWidgetItem *> selected = holidayList->selectedItems();
        // Checked again here although the button is off without a selection, because first() on an
        // empty list is not allowed.
        if (selected.isEmpty())
            return;
        Prompter::Box box;
        box.title = ApplicationTitle;
        box.text = QStringLiteral("Confirm delete record?");
        box.buttons = Prompter::Buttons::YesNo;
        box.defaultButton = Prompter::Yes;
        if (Prompter::instance().ask(box) != Prompter::Yes)
            return;
        // Copied out of the item before the list is refilled: getHolidayRecords clears the list,
        // which deletes its items and leaves the pointers in "selected" dangling.
        const QString stored = selected.first()->data(Qt::UserRole).toString();
        HolidayStore(gSettings.database()).remove(stored);
        WriteEditorJournal(QStringLiteral("Public holiday ")
            + dayText(QDate::fromString(stored.left(10), Qt::ISODate))
            + QStringLiteral(" deleted."));
        showMessage(ApplicationTitle, QStringLiteral("Record successfully deleted."));
        getHolidayRecords();
        enableDeleteBtn();
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("HolidayDeleteButton"));
        criticalBox(QStringLiteral(
            "Error! Unable to delete record. Kindly contact the software developer."));
    }
}

// Builds the text without touching the window or the file. A first item "     05/Jan/2024" becomes
// "    01. 05/Jan/2024": its own indent is trimmed and the number put in front.
QByteArray frmHoliday::printout(int year, const QStringList &items)
{
    QStringList lines { QStringLiteral("   List Of Inserted Public Holiday(s) of ")
            + QString::number(year),
        QStringLiteral("   ") + QString(42, QLatin1Char('-')), QString() };
    // An empty year still gives a complete printout, with this line in place of the entries.
    if (items.isEmpty())
        lines << QStringLiteral("    No record(s) found.");
    for (qsizetype i = 0; i < items.size(); ++i)
        lines << QStringLiteral("    ") + twoDigitNumber(int(i + 1)) + QStringLiteral(". ")
                + items.at(i).trimmed();
    QByteArray text;
    for (const QString &line : std::as_const(lines))
        text += line.toLatin1() + "\r\n";
    return text;
}

void frmHoliday::printHolidayBtn_Click()
{
    try {
        // The printout takes the lines as the list shows them, without reading the table again, so
        // paper and screen agree.
        QStringList items;
        for (int i = 0; i < holidayList->count(); ++i)
            items << holidayList->item(i)->text();
        QFile file(m_outputFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw ZarnError(75, QStringLiteral("frmHoliday"),
                QStringLiteral("Path/File access error: ") + m_outputFile);
        const QByteArray text = printout(intHolidayYear, items);
        // A short write counts as a failure, so that a cut list never goes to the printer.
        if (file.write(text) != text.size())
            throw ZarnError(61, QStringLiteral("frmHoliday"),
                QStringLiteral("The report file could not be written"));
        // Closing writes out what QFile still buffers; the printer is given the path and would
        // otherwise find the file incomplete.
        file.close();
        holidayList->setAccessibleDescription(QString::fromLatin1(text));

        ReceiptPrinter &printer = ReceiptPrinters::instance().inUse();
        // Closing a printer at once would drop what it still has to print; a
        // print that never arrives is no print.
        const bool printed = printer.printFile(m_outputFile) && MaintenancePrinter::awaitDelivery(HolidayPrintWaitMs);
        // Runs after a failed print too. The close comes only after the wait for delivery has
        // ended, and before the message box, so the printer is not held open while the supervisor
        // reads it.
        if (printer.working())
            printer.close();
        if (!printed) {
            showMessage(QStringLiteral("Print Log File"),
                QStringLiteral("Log File of Public Holiday(s) is not successfully printed.\r\n"
                               "Please check whether the printer is working or \r\n"
                               "the CAS thermal paper roll is still available."),
                Prompter::Icon::Exclamation);
        }
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("HolidayPrintButton"));
    }
}

void frmHoliday::closeHolidayBtn_Click()
{
    close();
}
