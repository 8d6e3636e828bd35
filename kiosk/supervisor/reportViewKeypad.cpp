/*
 * Runs the on-screen keypad and the entry boxes it types into. createKeypad() connects the buttons
 * to cmdNumPad_Click(), which acts on the key index together with the function in m_choice: digits
 * are typed, letters choose a search mode, and ENTER starts the date or search action.
 * lngKeypadTarget says which box receives the keys, 1 for the date and 0 for the search text; the
 * focus helpers and eventFilter() keep it in step with the focus. createKeypad() has to run before
 * the arrange methods, which use its buttons.
 */
#include "kiosk/supervisor/ChequeImageView.h"
#include "kiosk/reports/ViewerSearchMode.h"
#include "kiosk/supervisor/reportView.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace {

// The keys of the keypad by index.
constexpr int KeyCount = 20;
// The key tests in cmdNumPad_Click() rely on this order: digits below FirstModeKey, then the
// letters, then the four command keys.
constexpr int FirstModeKey = 10; // "A" .. "F" are 10 .. 15
constexpr int LastModeKey = 15;
constexpr int FrontKey = 16;
constexpr int BackKey = 17;
constexpr int ClearKey = 18;
constexpr int EnterKey = 19;
// Key 12, for example, lands in row 2, column 2, both counted from 0.
constexpr int KeysPerRow = 5;

const QString JournalCode = QStringLiteral("11");
const QString ChequeImagesCode = QStringLiteral("12");

// The functions whose keypad types and clears.
bool typesOnKeypad(const QString &code)
{
    return code == QLatin1String("08") || code == JournalCode || code == ChequeImagesCode
        || code == QLatin1String("O09");
}

// Ties a letter key to its search mode and to the prompt shown beside the search box.
struct SearchModeRow
{
    QChar letter;
    int mode;
    const char *prompt;
};

const SearchModeRow searchModeRows[] = {
    { QLatin1Char('A'), SearchByTime, "Search by Time: " },
    { QLatin1Char('B'), SearchByAccount, "Search by Account No: " },
    { QLatin1Char('C'), SearchByCustomerRef, "Search by Customer Ref. No: " },
    { QLatin1Char('D'), SearchByTransactionRef, "Search by Transaction Ref. No: " },
    { QLatin1Char('E'), SearchByExceptionCode, "Search by Exception Code: " },
    { QLatin1Char('F'), SearchByFreeText, "Free Text Search: " },
};

const QString ImageTimePrompt = QStringLiteral("Search by date and time: ");
const QString ImageTimeHint
    = QStringLiteral("Use the keypad to enter DDMMYYHHMM date and time format.");
const QString TransactionRefHint = QStringLiteral(
    "Use the keypad to enter YYYYMMDDXXXXXX date and transaction number e.g. 20041231000001.");

} // namespace

void reportView::createKeypad()
{
    fraKeyPad = new QGroupBox(this);
    auto *keyLayout = new QGridLayout(fraKeyPad);
    // FRONT and BACK get no caption here; arrangeChequeImages() names them. The loop adds the
    // buttons in index order, so cmdNumPad.at(key) is the button of that key.
    for (int key = 0; key < KeyCount; ++key) {
        QString caption;
        if (key < FirstModeKey)
            caption = QString::number(key);
        else if (key <= LastModeKey)
            caption = QChar(QLatin1Char('A').unicode() + (key - FirstModeKey));
        else if (key == ClearKey)
            caption = QStringLiteral("CLEAR");
        else if (key == EnterKey)
            caption = QStringLiteral("ENTER");
        auto *button = new QPushButton(caption, fraKeyPad);
        // A key leaves the focus, and so the keypad's target, where it was.
        button->setFocusPolicy(Qt::NoFocus);
        keyLayout->addWidget(button, key / KeysPerRow, key % KeysPerRow);
        connect(button, &QPushButton::clicked, this, [this, key] { cmdNumPad_Click(key); });
        cmdNumPad << button;
    }

    txtDate->installEventFilter(this);
    txtSearch->installEventFilter(this);
    connect(txtDate, &QLineEdit::returnPressed, this, &reportView::txtDate_KeyPress);
    connect(txtSearch, &QLineEdit::returnPressed, this, &reportView::txtSearch_KeyPress);
    // A changed search text is a new search, so its first miss reads as "cannot be found" and not
    // as the end of searching.
    connect(txtSearch, &QLineEdit::textChanged, this, [this] { intMatchCount = 0; });
}

// Prepares the date entry step; the preview and its search box come up once ShowJournalOfDate()
// succeeds.
void reportView::arrangeJournalOfDate()
{
    ShowFraButtons(true, false, false, false, false, true);
    cmdUpNext->setText(QStringLiteral("Page Up"));
    cmdUpNext->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    cmdDownPrev->setText(QStringLiteral("Page Down"));
    cmdDownPrev->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    ShowFraPreview(false, false, false, false, false, false);
    ShowFraSubForm(true, true, true, true, true);
    fraKeyPad->show();
    lblInstruction->setText(
        QStringLiteral("Please enter a date.\r\nUse the keypad to enter DDMMYY date format.\r\n"));
    lblMsg->clear();
    focusDateBox();
}

// Starts in time mode, so the prompt, the hint and lngSearchMode are set together; SetSearchMode()
// changes them later.
void reportView::arrangeChequeImages()
{
    ShowFraButtons(true, true, true, true, false, true);
    cmdUpNext->setText(QStringLiteral("Next"));
    cmdUpNext->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    cmdDownPrev->setText(QStringLiteral("Previous"));
    cmdDownPrev->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    cmdNumPad.at(FrontKey)->setText(QStringLiteral("FRONT"));
    cmdNumPad.at(BackKey)->setText(QStringLiteral("BACK"));
    fraKeyPad->show();
    ShowFraPreview(true, false, true, true, true, true);
    ImgEdit1->clear();
    lblTextSearch->setText(ImageTimePrompt);
    lblImgDesc->setText(ImageTimeHint);
    lngSearchMode = SearchByTime;
    focusSearchBox();
}

// Handles one key by its index in cmdNumPad. Return in an entry box also comes here, as EnterKey.
// Functions outside typesOnKeypad() and indexes out of range are ignored.
void reportView::cmdNumPad_Click(int Index)
{
    const QString code = m_choice;
    if (!typesOnKeypad(code) || Index < 0 || Index >= KeyCount)
        return;
    const QString caption = cmdNumPad.at(Index)->text();

    if (Index < FirstModeKey) {
        QLineEdit *box = lngKeypadTarget == 1 ? txtDate : txtSearch;
        // The caption of a digit key is the digit itself, so it is appended as text.
        box->setText(box->text() + caption);
        return;
    }

    if (Index <= LastModeKey) {
        // A new mode starts a new search from the top of the journal, with an empty box.
        if (code == JournalCode) {
            intMatchCount = 0;
            lngSearchPos = 1;
            txtSearch->clear();
            // The search box is hidden while a date is being entered, and a letter must not change
            // the mode then.
            if (txtSearch->isVisibleTo(this))
                SetSearchMode(caption, code);
        } else if (code == ChequeImagesCode && Index - FirstModeKey < 4
            && txtSearch->isVisibleTo(this)) {
            // Reached for A to D only (10 to 13); E and F have no effect on cheque images. Old
            // results go, since they belong to the previous mode.
            ImgEdit1->clear();
            List1->clear();
            txtSearch->clear();
            SetSearchMode(caption, code);
        }
        return;
    }

    if (Index == FrontKey || Index == BackKey) {
        // Without entries there is no image whose side could be turned.
        if (code == ChequeImagesCode && List1->count() > 0)
            showChequeImage(Index == BackKey);
        return;
    }

    if (Index == ClearKey) {
        // Only the box being typed into is cleared; the other keeps its text.
        if (lngKeypadTarget == 0) {
            txtSearch->clear();
            focusSearchBox();
        } else {
            txtDate->clear();
            lblMsg->clear();
            focusDateBox();
        }
        return;
    }

    // ENTER.
    if (code == JournalCode) {
        // The same key opens a journal or searches it, depending on which box is the target.
        if (lngKeypadTarget == 1 && txtDate->isVisibleTo(this))
            ShowJournalOfDate();
        else if (lngKeypadTarget == 0 && txtSearch->isVisibleTo(this))
            SearchJrlEnterText(txtSearch->text(), lngSearchMode);
    } else if (code == ChequeImagesCode && txtSearch->isVisibleTo(this)) {
        // Clears the last results first, so a refused search does not leave old images to page
        // through.
        ImgEdit1->clear();
        lblImgDesc->clear();
        List1->clear();
        SearchChqImgEnterText(txtSearch->text(), lngSearchMode);
    } else if (code == QLatin1String("08") && txtDate->isVisibleTo(this)) {
        enterMIDate();
    } else if (code == QLatin1String("O09") && lngKeypadTarget == 1 && txtDate->isVisibleTo(this)) {
        BackupLogs(txtDate->text());
    }
}

// Applies the row whose letter matches; an unknown letter leaves mode and prompt as they were.
// Time searches outside the journal get the longer prompt and a hint on the DDMMYYHHMM format.
void reportView::SetSearchMode(const QString &letter, const QString &functionCode)
{
    lblImgDesc->clear();
    for (const SearchModeRow &row : searchModeRows) {
        if (letter != QString(row.letter))
            continue;
        lngSearchMode = row.mode;
        if (row.mode == SearchByTime && functionCode != JournalCode) {
            lblTextSearch->setText(ImageTimePrompt);
            lblImgDesc->setText(ImageTimeHint);
        } else {
            lblTextSearch->setText(QString::fromLatin1(row.prompt));
        }
        if (row.mode == SearchByTransactionRef)
            lblImgDesc->setText(TransactionRefHint);
        break;
    }
    focusSearchBox();
}

// Follows focus gained by touch, mouse or Tab. The event is passed on, so the boxes handle it as
// usual.
bool reportView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == txtDate)
            lngKeypadTarget = 1;
        else if (watched == txtSearch)
            lngKeypadTarget = 0;
    }
    return QWidget::eventFilter(watched, event);
}

void reportView::focusDateBox()
{
    txtDate->setFocus();
    // Set directly as well, because setFocus() sends no FocusIn event when the box already has the
    // focus or its window is not active.
    lngKeypadTarget = 1;
}

void reportView::focusSearchBox()
{
    txtSearch->setFocus();
    lngKeypadTarget = 0;
}

void reportView::txtDate_KeyPress()
{
    if (!txtDate->text().isEmpty())
        cmdNumPad_Click(EnterKey);
}

void reportView::txtSearch_KeyPress()
{
    if (m_choice == JournalCode) {
        // The date box still holds the date of the journal on show.
        if (!txtDate->text().isEmpty())
            cmdNumPad_Click(EnterKey);
        return;
    }
    if (txtSearch->text().isEmpty())
        return;
    // Functions other than the journal search the text on show directly, and a miss gives no
    // message.
    const int found = FindInFileView(txtSearch->text(), lngSearchPos, FileView);
    if (found != 0)
        lngSearchPos = found;
}
