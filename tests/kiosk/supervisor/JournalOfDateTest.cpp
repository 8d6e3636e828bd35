/*
 * Checks how a day's numbered log parts are joined into one journal file, and how the viewer then
 * shows, searches and prints it. Most of the path runs through the fixture: writePart lays down
 * the parts, showJournal opens function 11 and keys the date, and search presses a mode key,
 * enters the text and confirms it. Some tests call JournalOfDate::partFiles or
 * JournalOfDate::write directly to look at the joining alone. Parts and SP.intJournalRetention
 * have to be set before the date is keyed, because ENTER checks the date and builds the file.
 */
#include "tests/kiosk/reports/Golden.h"
#include "ViewerFixture.h"

#include "kiosk/foundation/Counters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/supervisor/ChequeImageView.h"
#include "kiosk/reports/JournalOfDate.h"
#include "platform/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

// Keyed as 040326 in the tests. It is the day before the 5 March 2026 that the retention cases
// take as today.
const QDate JournalDay(2026, 3, 4);
// Stands between two parts, so two parts give one such line and five parts give four.
const QByteArray JournalContinuesLine = "***************CONTINUES...***************\r\n";
// Closes the file once, after the last part, and is written even when the day has no parts.
const QByteArray JournalEndLine = "******************END******************\r\n";

// The journal of a day in the viewer: the day's parts joined, then searched.
class JournalOfDateTest : public ViewerTest
{
protected:
    // The base class sets up first, so that the retention set here holds whatever the base does.
    void SetUp() override
    {
        ViewerTest::SetUp();
        SP.intJournalRetention = 90;
    }

    // Part 1 of 4 March 2026 becomes Jn04032601.log. The file is closed when the function returns,
    // which flushes the bytes before the viewer reads them. A failed assertion leaves this helper
    // but not the calling test.
    void writePart(const QDate &day, int part, const QByteArray &bytes)
    {
        QFile file(gSettings.LogPath + JournalFileName(day, part));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // The joined file goes to the report folder, apart from the parts in the log folder.
    QString journalOfDate(const QDate &day) const
    {
        return JournalOfDate::fileName(gSettings.ReportPath, day);
    }

    // The viewer of function 11 with the journal of the keyed date (DDMMYY) on show.
    reportView *showJournal(const QString &date)
    {
        // A refused date still returns the viewer; null means that it did not open. Callers
        // therefore check the pointer first and then what is visible.
        reportView *viewer = openViewer(QStringLiteral("11"));
        if (!viewer)
            return nullptr;
        type(viewer, date);
        press(viewer, QStringLiteral("ENTER"));
        return viewer;
    }
    // A mode key, the keyed text (digits on the keypad, anything else typed
    // on a keyboard) and ENTER.
    void search(reportView *viewer, const QString &mode, const QString &keyed)
    {
        // The mode key has to come first, since it starts the search afresh.
        press(viewer, mode);
        // Setting the text directly also lets letters reach a number mode, which the case
        // LettersInANumberMode needs.
        if (IsAsciiDigits(keyed))
            type(viewer, keyed);
        else
            viewer->txtSearch->setText(keyed);
        press(viewer, QStringLiteral("ENTER"));
    }
    // A match is shown as the selection in FileView, so an empty string means that nothing is
    // selected. Qt returns line breaks in a selection as a paragraph separator, which does not
    // matter here because the expected matches lie within one line.
    static QString selected(reportView *viewer)
    {
        return viewer->FileView->textCursor().selectedText();
    }
};

TEST_F(JournalOfDateTest, TwoPartsAreJoinedToTheirExactBytes)
{
    const QByteArray first = "MIV 0001 PROGRAM REL- 1.0 RESTARTED\r\nCard taken\r\n";
    const QByteArray second = "04Mar2026 18:00:01 TRANSACTION END\r\nCAS PRINTED: Y\r\n";
    writePart(JournalDay, 1, first);
    writePart(JournalDay, 2, second);
    // A part of the day before, which must not get into the joined file.
    writePart(JournalDay.addDays(-1), 1, "another day\r\n");

    reportView *viewer = showJournal(QStringLiteral("040326"));
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(prompter.boxes.isEmpty());
    const QString name = gSettings.ReportPath + QStringLiteral("Journal 04Mar2026.txt");
    const QByteArray expected = first + JournalContinuesLine + second + JournalEndLine;
    EXPECT_EQ(JournalContinuesLine.size(), 44) << "42 characters and the line end";
    EXPECT_EQ(JournalEndLine.size(), 41) << "39 characters and the line end";
    EXPECT_EQ(fileBytes(name), expected);
    // The text widget gives line ends as a single line feed, so the expected bytes are converted
    // before comparing.
    EXPECT_EQ(viewer->FileView->toPlainText(),
        QString::fromLatin1(expected).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    // The viewer keeps the journal's path in a field of its own, apart from the menu's OutputFile.
    EXPECT_EQ(viewer->JournalOfDateFile, name);
    EXPECT_EQ(mainMenu::current()->OutputFile, gSettings.ReportPath + QStringLiteral("output.txt"))
        << "the report file stays the report file";
    EXPECT_FALSE(viewer->fraSubForm->isVisible());
    EXPECT_TRUE(viewer->FileView->isVisible());
    EXPECT_TRUE(viewer->cmdPrint->isVisible());
    EXPECT_TRUE(viewer->cmdUpNext->isVisible());
    EXPECT_FALSE(viewer->ImgEdit1->isVisible());
    EXPECT_EQ(viewer->lblTextSearch->text(), QStringLiteral("Search by Time: "));
    // Mode 1 is the search by time, in force before a mode key has been pressed.
    EXPECT_EQ(viewer->searchMode(), 1);
    // Target 0 is the search box; target 1 is the date entry, as the refused dates show.
    EXPECT_EQ(viewer->keypadTarget(), 0) << "the next digits go into the search box";
    type(viewer, QStringLiteral("10"));
    EXPECT_EQ(viewer->txtSearch->text(), QStringLiteral("10"));
}

TEST_F(JournalOfDateTest, PartsFollowTheirNumbers)
{
    // Written out of order and with gaps, so neither the order of creation nor an unbroken count
    // can give the right result.
    for (const int part : { 10, 2, 100, 9, 1 })
        writePart(JournalDay, part, QByteArray("part ") + QByteArray::number(part) + "\r\n");
    writePart(JournalDay.addDays(1), 3, "the next day\r\n");
    // Opening the file creates it empty. It has the right day but letters in place of the part
    // number, so it must not be taken for a part.
    QFile(gSettings.LogPath + QStringLiteral("Jn040326ab.log")).open(QIODevice::WriteOnly);

    QStringList names;
    for (const QString &path : JournalOfDate::partFiles(gSettings.LogPath, JournalDay))
        names << QFileInfo(path).fileName();
    // Part numbers are padded to two digits, so part 100 has a longer name than the others. The
    // order is by number: 1, 2, 9, 10, 100.
    EXPECT_EQ(names,
        (QStringList { "Jn04032601.log", "Jn04032602.log", "Jn04032609.log", "Jn04032610.log",
            "Jn040326100.log" }));

    const QString name = journalOfDate(JournalDay);
    ASSERT_TRUE(JournalOfDate::write(gSettings.LogPath, JournalDay, name).written);
    // The gap between parts 2 and 9 gets the same single line as neighbouring parts do; missing
    // numbers are not marked.
    EXPECT_EQ(fileBytes(name),
        "part 1\r\n" + JournalContinuesLine + "part 2\r\n" + JournalContinuesLine + "part 9\r\n" + JournalContinuesLine
            + "part 10\r\n" + JournalContinuesLine + "part 100\r\n" + JournalEndLine);
}

TEST_F(JournalOfDateTest, EveryLineEndsWithCrLf)
{
    // A lone feed and a lone return each become a pair, while the existing pair must not turn into
    // two line ends. The unended last line gets one too, or the end line would run on from it.
    writePart(JournalDay, 1, "lone feed\nlone return\rpair\r\nlast line unended");
    const QString name = journalOfDate(JournalDay);
    ASSERT_TRUE(JournalOfDate::write(gSettings.LogPath, JournalDay, name).written);
    EXPECT_EQ(fileBytes(name), "lone feed\r\nlone return\r\npair\r\nlast line unended\r\n" + JournalEndLine);
}

TEST_F(JournalOfDateTest, ADayWithoutPartsHoldsTheEndLineOnly)
{
    reportView *viewer = showJournal(QStringLiteral("040326"));
    ASSERT_TRUE(viewer);
    // A day without parts is not an error: the file is written and shown with its end line.
    EXPECT_EQ(fileBytes(journalOfDate(JournalDay)), JournalEndLine);
    EXPECT_TRUE(viewer->FileView->isVisible());
}

TEST_F(JournalOfDateTest, APartThatCannotBeReadIsNamedAndTheOthersShown)
{
    writePart(JournalDay, 1, "first\r\n");
    // A file that opens but cannot be read.
    ASSERT_TRUE(QFile::link(
        QStringLiteral("/proc/self/mem"), gSettings.LogPath + JournalFileName(JournalDay, 2)));
    // Part 3 comes after the unreadable one, which shows that joining goes on past a failure.
    writePart(JournalDay, 3, "third\r\n");

    reportView *viewer = showJournal(QStringLiteral("040326"));
    ASSERT_TRUE(viewer);
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.at(0).title, QStringLiteral("Display Journal"));
    EXPECT_EQ(prompter.boxes.at(0).text,
        QStringLiteral(
            "Journal part Jn04032602.log cannot be read.\r\nThe journal shown is incomplete."));
    EXPECT_TRUE(log.contains(QStringLiteral("Jn04032602.log")));
    // Two parts were read, so one continues line stands between them; the failed part leaves no
    // mark in the file. The message box is what tells the operator that something is missing.
    EXPECT_EQ(fileBytes(journalOfDate(JournalDay)), "first\r\n" + JournalContinuesLine + "third\r\n" + JournalEndLine);
    EXPECT_TRUE(viewer->FileView->isVisible());
}

// The folder that takes the journal's name holds another folder, x, so it cannot be removed as an
// empty folder to make way for the file.
TEST_F(JournalOfDateTest, AJournalThatCannotBeWrittenLeavesTheDateEntry)
{
    writePart(JournalDay, 1, "first\r\n");
    // A folder where the journal of the date would go.
    ASSERT_TRUE(QDir().mkpath(journalOfDate(JournalDay) + QStringLiteral("/x")));
    reportView *viewer = showJournal(QStringLiteral("040326"));
    ASSERT_TRUE(viewer);
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.at(0).title, QStringLiteral("Display Journal"));
    EXPECT_TRUE(viewer->txtDate->isVisible());
    EXPECT_FALSE(viewer->FileView->isVisible());
    // The path stays empty when writing fails, so the field does not name a journal that was never
    // shown.
    EXPECT_TRUE(viewer->JournalOfDateFile.isEmpty());
}

// A date as keyed and whether the viewer accepts it. The keyed forms are DDMM, DDMMYY and
// DDMMYYYY.
struct RetentionCase
{
    const char *name;
    const char *date;
    // False means the date is refused with a message and the date entry stays open.
    bool shown;
};

// Retention of 3 days on 5 March 2026 at 14:03:09.
const RetentionCase retentionCases[] = {
    { "Today", "050326", true },
    { "TwoDaysBack", "030326", true },
    { "ThreeDaysBack", "020326", false },
    { "Tomorrow", "060326", false },
    { "FourDigitsTakeThisYear", "0303", true },
    { "EightDigits", "03032026", true },
};

// Adds the table row to the journal fixture, so the cases can use showJournal.
class JournalRetentionTest : public JournalOfDateTest,
                             public ::testing::WithParamInterface<RetentionCase>
{
};

// Today counts as the first day of the period. With 3 days on 5 March, the 5th, 4th and 3rd are
// inside, the 2nd is already outside, and the 6th is refused as a day to come.
TEST_P(JournalRetentionTest, TheRetentionBounds)
{
    // Replaces the 90 days from SetUp, and has to do so before the date is keyed.
    SP.intJournalRetention = 3;
    reportView *viewer = showJournal(QString::fromLatin1(GetParam().date));
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->FileView->isVisible(), GetParam().shown);
    // Journal and date entry take turns: exactly one of them is visible after ENTER.
    EXPECT_EQ(viewer->txtDate->isVisible(), !GetParam().shown);
    if (GetParam().shown) {
        EXPECT_TRUE(prompter.boxes.isEmpty());
        return;
    }
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.at(0).title, QStringLiteral("Search Date and Time Error"));
    // The number of days in the text agrees with the retention set above.
    EXPECT_EQ(prompter.boxes.at(0).text,
        QStringLiteral("Please enter any date and time within 3 days of retention period."));
    EXPECT_EQ(prompter.boxes.at(0).icon, Prompter::Icon::Information);
    // A refusal shows up twice, in the box and in the viewer's own message label.
    EXPECT_EQ(viewer->lblMsg->text(),
        QStringLiteral("No Journals found with the date being searched.\r\nPlease try again."));
    // The keypad still writes to the date entry, so the operator can key another date at once.
    EXPECT_EQ(viewer->keypadTarget(), 1);
}

INSTANTIATE_TEST_SUITE_P(Days, JournalRetentionTest, ::testing::ValuesIn(retentionCases),
    [](const ::testing::TestParamInfo<RetentionCase> &info) { return info.param.name; });

TEST_F(JournalOfDateTest, ADateThatIsNoDateIsRefused)
{
    // 3102 would be 31 February, 05032 has five digits and fits no accepted form, and 311326 has
    // month 13.
    for (const char *date : { "3102", "05032", "311326" }) {
        // A new viewer for each date, so that the message of one refusal cannot pass for the next.
        reportView *viewer = openViewer(QStringLiteral("11"));
        ASSERT_TRUE(viewer);
        type(viewer, QString::fromLatin1(date));
        press(viewer, QStringLiteral("ENTER"));
        EXPECT_EQ(viewer->lblMsg->text(), QStringLiteral("Invalid date entered. Please try again."))
            << date;
        EXPECT_TRUE(viewer->txtDate->isVisible());
        closeViewer(viewer);
    }
    // A date that does not exist is reported in the label alone, unlike one outside the retention
    // period, which also brings up a box.
    EXPECT_TRUE(prompter.boxes.isEmpty());
}

// A day's journal as the kiosk writes it.
QByteArray searchedJournal()
{
    QByteArray text;
    // Ends each line with CR LF, so joining leaves the text unchanged and tests can expect
    // searchedJournal() followed by the end line.
    const auto line = [&text](const QString &item) { text += item.toUtf8() + "\r\n"; };
    line(QStringLiteral("04Mar2026 10:20:15                  0001"));
    // Each filler line takes 46 characters in the viewer, so the 20 lines put 920 characters ahead
    // of the deposit. The print test needs a match more than 600 characters from the top.
    for (int i = 0; i < 20; ++i)
        line(QStringLiteral("filler line %1 keeps the deposit further down")
                 .arg(i, 2, 10, QLatin1Char('0')));
    // Built with the kiosk's formatting function instead of a literal, so the search is tested
    // against what that function really yields. The ten digits come out filled up to twelve:
    // 001-234567-890.
    line(FormatAccNo2(QStringLiteral("1234567890"), 1) + QString(13, QLatin1Char(' '))
        + QStringLiteral("C"));
    line(FormatAccNo2(QStringLiteral("123456789012"), 2) + QString(13, QLatin1Char(' '))
        + QStringLiteral("C"));
    // The masked form keeps the first six and the last four digits, so a search for the full
    // number has to mask it in the same way.
    line(MaskCardNumber(QStringLiteral("4921871234563210")));
    line(QStringLiteral("CUSTOMER REF: 123456"));
    // Gives 202603040001000001: the date, then 0001, then the number in six digits.
    line(QStringLiteral("TRANSACTION REF: ")
        + MakeTransRef(QStringLiteral("0001"), QDate(2026, 3, 4), 1));
    line(QStringLiteral("2156 - CHEQUE JAM"));
    line(QStringLiteral("Card taken"));
    line(QStringLiteral("04Mar2026 10:20:47 TRANSACTION END"));
    return text;
}

// One search: the mode key, the text entered and what should be selected afterwards.
struct SearchCase
{
    const char *name;
    const char *mode;
    const char *keyed;
    // The text selected, or empty when the search is refused.
    const char *found;
};

// Digits are turned into the form the journal uses before searching: 1020 becomes 10:20. The
// transaction reference is keyed without the 0001 in its middle, so 20260304000001 has to find
// 202603040001000001. Refused cases cover wrong lengths, letters in a number mode and a code,
// 2157, that is simply not in the journal.
const SearchCase searchCases[] = {
    { "TimeOfFourDigits", "A", "1020", "10:20" },
    { "TimeOfSixDigits", "A", "102047", "10:20:47" },
    { "TimeOfThreeDigits", "A", "102", "" },
    { "TenDigitAccount", "B", "1234567890", "001-234567-890" },
    { "TwelveDigitAccount", "B", "123456789012", "123-456789-012" },
    { "CardNumberMasked", "B", "4921871234563210", "492187******3210" },
    { "ElevenDigitAccount", "B", "12345678901", "" },
    { "CustomerRef", "C", "123456", "CUSTOMER REF: 123456" },
    { "CustomerRefTooLong", "C", "1234567", "" },
    { "TransactionRef", "D", "20260304000001", "TRANSACTION REF: 202603040001000001" },
    { "TransactionRefTooShort", "D", "2026030400001", "" },
    { "ExceptionCode", "E", "2156", "2156 - " },
    { "ExceptionCodeNotInTheJournal", "E", "2157", "" },
    { "FreeTextOfAnyCase", "F", "card TAKEN", "Card taken" },
    { "LettersInANumberMode", "C", "12a", "" },
};

class JournalSearchTest : public JournalOfDateTest, public ::testing::WithParamInterface<SearchCase>
{
};

TEST_P(JournalSearchTest, FindsWhatTheKioskJournals)
{
    writePart(JournalDay, 1, searchedJournal());
    reportView *viewer = showJournal(QStringLiteral("040326"));
    ASSERT_TRUE(viewer);
    search(viewer, QString::fromLatin1(GetParam().mode), QString::fromLatin1(GetParam().keyed));
    const QString found = QString::fromLatin1(GetParam().found);
    if (!found.isEmpty()) {
        EXPECT_TRUE(prompter.boxes.isEmpty());
        // Compares the text as it stands in the journal, so "card TAKEN" selects "Card taken".
        EXPECT_EQ(selected(viewer), found);
        return;
    }
    // An entry of the wrong form and a text that is not there end in the same box.
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.at(0).title, QStringLiteral("Search Journal Log"));
    EXPECT_EQ(prompter.boxes.at(0).text,
        QStringLiteral("Searching item cannot be found.\r\nPlease try again."));
    EXPECT_EQ(prompter.boxes.at(0).icon, Prompter::Icon::Exclamation);
    // Keypad and buttons have to be usable again after a failed search, or the operator could not
    // try another one.
    EXPECT_TRUE(viewer->fraKeyPad->isEnabled());
    EXPECT_TRUE(viewer->fraButtons->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Modes, JournalSearchTest, ::testing::ValuesIn(searchCases),
    [](const ::testing::TestParamInfo<SearchCase> &info) { return info.param.name; });

TEST_F(JournalOfDateTest, EachEnterFindsTheNextMatchThenTheEndThenTheTop)
{
    writePart(JournalDay, 1, searchedJournal());
    reportView *viewer = showJournal(QStringLiteral("040326"));
    ASSERT_TRUE(viewer);
    const QString text = viewer->FileView->toPlainText();
    // The journal holds 10:20 twice, in 10:20:15 at the top and in 10:20:47 near the end. Starting
    // one character past the first match finds the second. These indexes can be compared with
    // cursor positions because both count a line end as one character.
    const int first = int(text.indexOf(QStringLiteral("10:20")));
    const int second = int(text.indexOf(QStringLiteral("10:20"), first + 1));

    search(viewer, QStringLiteral("A"), QStringLiteral("1020"));
    EXPECT_EQ(viewer->FileView->textCursor().selectionStart(), first);
    // ENTER with the same text goes on from the current match instead of finding it again.
    press(viewer, QStringLiteral("ENTER"));
    EXPECT_EQ(viewer->FileView->textCursor().selectionStart(), second);
    EXPECT_TRUE(prompter.boxes.isEmpty());

    // There is no third match, so this ENTER reports the end.
    press(viewer, QStringLiteral("ENTER"));
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.at(0).text,
        QStringLiteral("You have reached the end of searching.\r\nPlease restart your search."));

    press(viewer, QStringLiteral("ENTER"));
    // Still one box: the restart from the top happens without a further message.
    EXPECT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(viewer->FileView->textCursor().selectionStart(), first)
        << "the search starts again at the top";

    // A mode key starts the search afresh.
    search(viewer, QStringLiteral("A"), QStringLiteral("1020"));
    // The cursor was already on the first match, so a search that merely went on would have landed
    // on the second.
    EXPECT_EQ(viewer->FileView->textCursor().selectionStart(), first);
}

TEST_F(JournalOfDateTest, PrintStartsBeforeTheFoundText)
{
    writePart(JournalDay, 1, searchedJournal());
    reportView *viewer = showJournal(QStringLiteral("040326"));
    ASSERT_TRUE(viewer);
    search(viewer, QStringLiteral("C"), QStringLiteral("123456"));
    const int start = viewer->FileView->textCursor().selectionStart();
    // Makes sure there is text to leave out; at 600 or less the printout would begin at the top
    // and the test would prove nothing.
    ASSERT_GT(start, 600);

    viewer->cmdPrint->click();
    ASSERT_EQ(printer.printed.size(), 1);
    // The excerpt is written to output.txt, so printing does not touch the journal file itself.
    EXPECT_EQ(printer.printedPaths.at(0), gSettings.ReportPath + QStringLiteral("output.txt"));
    const QString shown = viewer->FileView->toPlainText();
    // Printing starts 600 characters before the match and runs to the end of the journal. The
    // distance is counted in characters, not lines: a match at 1000 would print from 400, even in
    // the middle of a line. The line feeds of the viewer go back to CR LF.
    EXPECT_EQ(QString::fromUtf8(printer.printed.at(0)),
        shown.mid(start - 600).replace(QStringLiteral("\n"), QStringLiteral("\r\n")));
    EXPECT_EQ(fileBytes(viewer->JournalOfDateFile), searchedJournal() + JournalEndLine)
        << "the journal stays whole";
}

// The report after a journal goes to its own file; the journal copies the
// viewer made go when it is loaded again, so that they do not pile up in the
// report folder. The management-information files stay.
TEST_F(JournalOfDateTest, AReportAfterAJournalGoesToItsOwnFileAndTheJournalCopiesGo)
{
    // A journal copy from another day, which this viewer did not make; it has to go as well. The
    // summary lies in the same folder but is not a journal copy.
    const QString earlier = journalOfDate(QDate(2026, 3, 1));
    const QString summary = gSettings.ReportPath + QStringLiteral("Summary 04Mar2026.txt");
    for (const QString &path : { earlier, summary }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept?");
    }
    writePart(JournalDay, 1, searchedJournal());
    reportView *viewer = showJournal(QStringLiteral("040326"));
    ASSERT_TRUE(viewer);
    // Taken before the viewer is closed, so that the viewer need not be used afterwards.
    const QString journalFile = viewer->JournalOfDateFile;
    EXPECT_EQ(fileBytes(journalFile), searchedJournal() + JournalEndLine);
    closeViewer(viewer);
    mainMenu *menu = mainMenu::current();
    ASSERT_TRUE(menu && menu->isVisible());

    menu->CMD_MIV_TOTAL->click();
    // The report may be printed after the click has returned, so the test waits for up to 5000
    // milliseconds.
    ASSERT_TRUE(waitUntil([this] { return !printer.printed.isEmpty(); }, 5000));
    EXPECT_EQ(printer.printedPaths.at(0), gSettings.ReportPath + QStringLiteral("output.txt"));
    EXPECT_TRUE(printer.printed.at(0).startsWith("Display MIV Total 0001"));
    // The journal shown just now and the earlier one are both gone, so clearing is not limited to
    // the last file shown.
    EXPECT_FALSE(QFile::exists(journalFile));
    EXPECT_FALSE(QFile::exists(earlier));
    // Comparing the bytes shows that the summary was neither removed nor written anew.
    EXPECT_EQ(fileBytes(summary), QByteArray("kept?"));
}

} // namespace
