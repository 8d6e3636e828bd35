/*
 * Shows the journal of a chosen date and searches within it. ShowJournalOfDate() reads the date
 * box, has BuildJournalOfDate() write the journal to a file under the report path, loads that file
 * into the viewer and switches the form from date entry to searching. SearchJrlEnterText() then
 * turns the search text into a pattern and lets FindInFileView() select the next match.
 * lngSearchPos remembers where the next search starts and intMatchCount how many matches were
 * found, so repeated searches walk down the text.
 */
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/reports/JournalOfDate.h"
#include "kiosk/reports/JournalSearchPattern.h"
#include "kiosk/reports/RetentionPeriod.h"
#include "kiosk/reports/ViewerSearchMode.h"
#include "kiosk/supervisor/reportView.h"
#include "kiosk/widgets/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

const QString JournalSearchTitle = QStringLiteral("Search Journal Log");
const QString JournalDisplayTitle = QStringLiteral("Display Journal");
const QString ItemNotFound = QStringLiteral("Searching item cannot be found.\r\nPlease try again.");

void refuseJournalSearch(const QString &text)
{
    showMessage(JournalSearchTitle, text, Prompter::Icon::Exclamation);
}

// A journal of a date that cannot be offered: logged with its reason.
void reportJournalFailure(const QString &fileName, const QString &reason)
{
    frmLogger::instance().Error(QStringLiteral("The journal of date ") + fileName
        + QStringLiteral(" cannot be shown: ") + reason);
    showMessage(JournalDisplayTitle,
        QStringLiteral("The journal of the date cannot be shown.\r\n"
                       "Please consult with your System Administrator for further action."),
        Prompter::Icon::Exclamation);
}

} // namespace

void reportView::ShowJournalOfDate()
{
    // An empty result from ParseDateEntry() means that the entry is refused; otherwise the text is
    // read back as "dd MMM yyyy".
    const QString entered = ParseDateEntry(txtDate->text());
    if (entered.trimmed().isEmpty()) {
        lblMsg->setText(QStringLiteral("Invalid date entered. Please try again."));
        focusDateBox();
        return;
    }
    const QDate day = QDate::fromString(entered, QStringLiteral("dd MMM yyyy"));
    const QString name = JournalOfDate::fileName(gSettings.ReportPath, day);
    // Removes the file of an earlier request first, so that an old journal is not taken for the
    // new one.
    if (QFile::exists(name))
        QFile::remove(name);

    bool shown = BuildJournalOfDate(day, name);
    if (shown && !loadTextFile(name)) {
        reportJournalFailure(name, QStringLiteral("the file cannot be read back"));
        shown = false;
    }
    // The date entry form is put back, so the operator can try another date at once.
    if (!shown) {
        ShowFraSubForm(true, true, true, true, true);
        lblMsg->setText(
            QStringLiteral("No Journals found with the date being searched.\r\nPlease try again."));
        focusDateBox();
        return;
    }

    // Set only after the file was built and loaded, so a failed request leaves the earlier name in
    // place.
    JournalOfDateFile = name;
    ShowFraButtons(true, true, true, true, true, true);
    ShowFraSubForm(false, false, false, false, false);
    ShowFraPreview(true, true, true, true, false, false);
    lblTextSearch->setText(QStringLiteral("Search by Time: "));
    // The mode has to match the "Search by Time" label set above.
    lngSearchMode = SearchByTime;
    focusSearchBox();
}

// Returns true once a file is written, even if some journal parts were left out; the operator is
// then warned that it is incomplete. Each false return has already shown its own message.
bool reportView::BuildJournalOfDate(const QDate &day, const QString &fileName)
{
    const int retention = SP.intJournalRetention;
    // The day is tested by its first moment, 00:00.
    if (!IsWithinRetention(QDateTime(day, QTime(0, 0)), Clock::instance().now(), retention)) {
        showMessage(QStringLiteral("Search Date and Time Error"), RetentionMessage(retention),
            Prompter::Icon::Information);
        return false;
    }
    const JournalOfDate::Outcome outcome = JournalOfDate::write(gSettings.LogPath, day, fileName);
    if (!outcome.written) {
        reportJournalFailure(fileName, outcome.error);
        return false;
    }
    if (!outcome.unreadableParts.isEmpty()) {
        const QString parts = outcome.unreadableParts.join(QStringLiteral(", "));
        frmLogger::instance().Error(
            QStringLiteral("Journal parts that cannot be read are left out of ") + fileName
            + QStringLiteral(": ") + parts);
        showMessage(JournalDisplayTitle,
            QStringLiteral("Journal part ") + parts
                + QStringLiteral(" cannot be read.\r\nThe journal shown is incomplete."),
            Prompter::Icon::Exclamation);
    }
    return true;
}

// Finds one match per call. A search that yields no pattern ends before the position and the match
// count are touched.
void reportView::SearchJrlEnterText(const QString &text, int mode)
{
    BusyCursor busy { fraButtons, fraKeyPad };
    try {
        const std::optional<QString> pattern = JournalSearchPattern(text, mode, SP.strMachID);
        if (!pattern) {
            refuseJournalSearch(ItemNotFound);
            return;
        }
        const int found = FindInFileView(*pattern, lngSearchPos, FileView);
        if (found > 0) {
            lngSearchPos = found;
            ++intMatchCount;
            return;
        }
        // The count tells a text that does not occur from one whose last match has been passed.
        // FindInFileView() has already put the position back to 1, so the next search starts from
        // the top.
        refuseJournalSearch(intMatchCount < 1
                ? ItemNotFound
                : QStringLiteral(
                    "You have reached the end of searching.\r\nPlease restart your search."));
        intMatchCount = 0;
    } catch (const std::exception &e) {
        refuseJournalSearch(QStringLiteral("Searching journal log failed.\r\nError Description: ")
            + QString::fromUtf8(e.what())
            + QStringLiteral(
                "\r\nPlease consult with your System Administrator for further action."));
        logException(e, QStringLiteral("SearchJrlEnterText"));
    }
}

// Positions count from 1, which leaves 0 free to mean "not found". With text "ab12ab" and pattern
// "ab", a search from 1 selects the first pair and returns 3; a search from 3 selects the last
// pair and returns 7.
int reportView::FindInFileView(const QString &pattern, int &position, QPlainTextEdit *view)
{
    const QString text = view->toPlainText();
    // A position left over from a longer text, or one past the last match, starts again at the
    // top.
    if (position < 1 || position >= text.size())
        position = 1;
    // An empty pattern counts as not found, since indexOf() would otherwise match it at once.
    const qsizetype at
        = pattern.isEmpty() ? -1 : text.indexOf(pattern, position - 1, Qt::CaseInsensitive);
    if (at < 0) {
        position = 1;
        lngSearchPos = 1;
        return 0;
    }
    // Focus moves to the text, but lngKeypadTarget keeps its value, because eventFilter() reacts
    // only to the two entry boxes.
    view->setFocus();
    QTextCursor cursor = view->textCursor();
    // The anchor goes to the start of the match and the cursor to its end, which selects the
    // match.
    cursor.setPosition(int(at));
    cursor.setPosition(int(at + pattern.size()), QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
    position = int(at + pattern.size()) + 1;
    return position;
}
