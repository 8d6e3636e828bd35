#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>

class QCalendarWidget;
class QGroupBox;
class QListWidget;
class QPushButton;

// The public holidays of table HOLIDAY, which make business dates skip a
// day: the supervisor adds the calendar's date, deletes a listed one, and
// prints the list of the shown year on the receipt printer.
class frmHoliday : public QWidget
{
    Q_OBJECT

public:
    // outputFile: the report menu's report file, which the print rewrites.
    explicit frmHoliday(const QString &outputFile, QWidget *parent = nullptr);

    // The year whose holidays are listed.
    int intHolidayYear = 0;

    QGroupBox *Frame1 = nullptr;
    QCalendarWidget *holidayCalendar = nullptr;
    QListWidget *holidayList = nullptr;
    QPushButton *addHolidayBtn = nullptr;
    QPushButton *deleteHolidayBtn = nullptr;
    QPushButton *printHolidayBtn = nullptr;
    QPushButton *closeHolidayBtn = nullptr;

    // Fills the list with the holidays of intHolidayYear; false (with the
    // error entry written) when they could not be read.
    bool getHolidayRecords();
    void enableDeleteBtn();

    void addHolidayBtn_Click();
    void deleteHolidayBtn_Click();
    void printHolidayBtn_Click();
    void closeHolidayBtn_Click();

    // A list item: five blanks and the date as "dd/MMM/yyyy".
    static QString listItemText(const QDate &date);
    // The print file's lines, each ending CR LF, for the list items shown.
    static QByteArray printout(int year, const QStringList &items);

private:
    void createControls();
    void Form_Load();
    void calendarPageChanged(int year, int month);

    QString m_outputFile;
};
