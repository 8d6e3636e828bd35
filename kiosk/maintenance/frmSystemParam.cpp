/*
 * Builds the system parameters window, fills it from the clock and the database, and writes the
 * changes back when Update is pressed. The date and the time each follow the clock through their
 * own one-second timer until a field of that half takes the focus. Each refresh also records what
 * it put in the fields, and Update compares against that record to decide whether the clock is to
 * be set at all. Update then runs in a fixed order: check the six fields, set the clock if
 * something was typed, restart the timers, and store the switches and time-outs in one
 * transaction.
 */
#include "kiosk/maintenance/frmSystemParam.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/maintenance/DateTimeEntry.h"
#include "kiosk/maintenance/DigitKeys.h"
#include "kiosk/maintenance/MaintenanceStatements.h"
#include "kiosk/maintenance/OnScreenKeypad.h"
#include "kiosk/maintenance/SupervisorJournal.h"
#include "kiosk/maintenance/SystemParamStore.h"
#include "kiosk/maintenance/SystemTimerStore.h"
#include "platform/Clock.h"
#include "platform/ClockSetter.h"
#include "platform/Prompter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

// One second, the smallest unit the time fields show, so a running clock moves on with each tick.
constexpr int RefreshIntervalMs = 1000;

// The date and time fields' patterns: what a field shows of the present.
const char *const datePatterns[3] = { "dd", "MM", "yyyy" };
// The entries stand in the same order as txtDate and txtTime, so one index picks both field and
// pattern. Case matters to Qt here: "MM" is the month and "mm" the minute.
const char *const timePatterns[3] = { "HH", "mm", "ss" };

// Makes a centred entry field of limited length with the digit key handling installed. The parent
// owns the field, so nothing has to delete it.
QLineEdit *numberField(int typingLimit, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setMaxLength(typingLimit);
    field->setAlignment(Qt::AlignCenter);
    DigitKeys::install(field);
    return field;
}

// The seconds of a time-out field, which holds a whole number once typed in.
int timeoutSeconds(const QLineEdit *field)
{
    // Four digits at most keep toInt far inside the range of int. Other text is thrown as an
    // error, which cmdUpdate_Click catches and reports as a failed update.
    const QString text = field->text().trimmed();
    if (!IsAsciiDigits(text) || text.size() > 4)
        throw ZarnError(13, QStringLiteral("ZarnKiosk"),
            QStringLiteral("Type mismatch: \"") + text + QLatin1Char('"'));
    return text.toInt();
}

} // namespace

// The controls must exist before Form_Load, which writes into them through their pointers. The
// timers started by createControls cannot fire in between, as they need the event loop.
frmSystemParam::frmSystemParam(QWidget *parent)
    : QWidget(parent)
{
    createControls();
    Form_Load();
}

// Creates the controls, wires their signals and starts both refresh timers. Form_Load fills in the
// values afterwards, so the handlers connected here already run for the loaded time-outs.
void frmSystemParam::createControls()
{
    setWindowTitle(QStringLiteral(" System Parameters"));
    auto *heading = new QLabel(QStringLiteral("Update System Parameters"), this);

    auto *dateTimeFrame = new QGroupBox(QStringLiteral("Current date/time:"), this);
    auto *dateTimeGrid = new QGridLayout(dateTimeFrame);
    const char *const dateLabels[3] = { "DD", "MM", "YY/YYYY" };
    const char *const timeLabels[3] = { "HH", "MM", "SS" };
    // The year field takes four characters so that either form on its label, YY or YYYY, can be
    // typed.
    const int dateLimits[3] = { 2, 2, 4 };
    // Fields take the even grid columns 0, 2 and 4, and the separators the odd columns 1 and 3.
    // The date uses rows 0 and 1 and the time rows 2 and 3. For i = 1 the month and the minute
    // land in column 2, with "/" and ":" after them in column 3.
    for (int i = 0; i < 3; ++i) {
        txtDate[i] = numberField(dateLimits[i], dateTimeFrame);
        txtTime[i] = numberField(2, dateTimeFrame);
        dateTimeGrid->addWidget(
            new QLabel(QString::fromLatin1(dateLabels[i]), dateTimeFrame), 0, i * 2);
        dateTimeGrid->addWidget(txtDate[i], 1, i * 2);
        dateTimeGrid->addWidget(
            new QLabel(QString::fromLatin1(timeLabels[i]), dateTimeFrame), 2, i * 2);
        dateTimeGrid->addWidget(txtTime[i], 3, i * 2);
        if (i < 2) {
            dateTimeGrid->addWidget(new QLabel(QStringLiteral("/"), dateTimeFrame), 1, i * 2 + 1);
            dateTimeGrid->addWidget(new QLabel(QStringLiteral(":"), dateTimeFrame), 3, i * 2 + 1);
        }
    }
    dateTimeGrid->addWidget(new QLabel(QStringLiteral("(24 Hours)"), dateTimeFrame), 3, 6);

    auto *chequeFrame = new QGroupBox(QStringLiteral("Cheque Options:"), this);
    auto *chequeLayout = new QVBoxLayout(chequeFrame);
    chkReenterAmt = new QCheckBox(QStringLiteral("Re-enter Amount"), chequeFrame);
    chkPrintChqImage = new QCheckBox(QStringLiteral("Print cheque image"), chequeFrame);
    chkHKICLEndorseLine = new QCheckBox(QStringLiteral("Back endorsement line"), chequeFrame);
    chkBankEndorseLine = new QCheckBox(QStringLiteral("Bank endorsement line"), chequeFrame);
    chkFrontCrossing = new QCheckBox(QStringLiteral("Front Crossing"), chequeFrame);
    chkSplitDeposit = new QCheckBox(QStringLiteral("Split Deposit"), chequeFrame);
    for (QCheckBox *box : { chkReenterAmt, chkPrintChqImage, chkHKICLEndorseLine,
             chkBankEndorseLine, chkFrontCrossing, chkSplitDeposit })
        chequeLayout->addWidget(box);
    // Read with the others, never offered nor written.
    for (QCheckBox *hidden : { chkBankEndorseLine, chkFrontCrossing, chkSplitDeposit })
        hidden->hide();

    auto *timeoutFrame = new QGroupBox(QStringLiteral("Timeout:"), this);
    auto *timeoutGrid = new QGridLayout(timeoutFrame);
    txtFields[0] = numberField(3, timeoutFrame);
    txtFields[1] = numberField(3, timeoutFrame);
    timeoutGrid->addWidget(
        new QLabel(QStringLiteral("Remove cheque from output slot (sec):"), timeoutFrame), 0, 0);
    timeoutGrid->addWidget(txtFields[0], 0, 1);
    timeoutGrid->addWidget(
        new QLabel(QStringLiteral("Remove cheque from feeder  (sec):"), timeoutFrame), 1, 0);
    timeoutGrid->addWidget(txtFields[1], 1, 1);
    timeoutGrid->addWidget(
        new QLabel(QStringLiteral("(cheque with staple or double cheque)"), timeoutFrame), 2, 0);
    // The index is captured by value because the loop variable is gone by the time the signal
    // arrives.
    for (int i = 0; i < 2; ++i)
        connect(txtFields[i], &QLineEdit::textChanged, this, [this, i] { txtFields_Change(i); });

    auto *parameterFrame = new QGroupBox(QStringLiteral("Parameters:"), this);
    auto *parameterLayout = new QVBoxLayout(parameterFrame);
    parameterLayout->addWidget(dateTimeFrame);
    parameterLayout->addWidget(chequeFrame);
    parameterLayout->addWidget(timeoutFrame);

    cmdUpdate = new QPushButton(QStringLiteral("Update"), this);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    cmdNext = new QPushButton(QStringLiteral("CutOff Time >>"), this);
    cmdNext->setEnabled(false);
    connect(cmdUpdate, &QPushButton::clicked, this, &frmSystemParam::cmdUpdate_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmSystemParam::cmdClose_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmSystemParam::cmdNext_Click);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdNext);
    buttons->addStretch();
    buttons->addWidget(cmdUpdate);
    buttons->addWidget(cmdClose);

    // Digits are added to the field's text, and the clear key takes away one character at a time
    // rather than emptying the field.
    OnScreenKeypad::Keys keys;
    keys.digits = OnScreenKeypad::Action::Append;
    keys.clear = OnScreenKeypad::Action::RemoveLast;
    fraKeyPad = new OnScreenKeypad(OnScreenKeypad::Layout::OneFirst, keys, this);
    // The time-out fields are the keypad's first group.
    for (QLineEdit *field : { txtFields[0], txtFields[1], txtDate[0], txtDate[1], txtDate[2],
             txtTime[0], txtTime[1], txtTime[2] })
        fraKeyPad->addTarget(field);
    // The refresh stops through this signal, so a date or time field has to be a keypad target for
    // its value to stand still while it is edited.
    connect(fraKeyPad, &OnScreenKeypad::targetFocused, this, &frmSystemParam::fieldFocused);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(parameterFrame);
    layout->addWidget(fraKeyPad);
    layout->addLayout(buttons);

    // Each entry is linked to the one before it, so the array order is the tab order. The three
    // hidden boxes are left out.
    QWidget *tabOrder[] = { txtDate[0], txtDate[1], txtDate[2], txtTime[0], txtTime[1], txtTime[2],
        chkReenterAmt, chkPrintChqImage, chkHKICLEndorseLine, txtFields[0], txtFields[1], cmdUpdate,
        cmdClose };
    for (size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    // Qt gives the focus once the window becomes active. The day field is then the first to be
    // focused, and fieldFocused stops the date refresh while the time runs on.
    txtDate[0]->setFocus();

    // Two timers rather than one, so that editing the date leaves the time running and the other
    // way round.
    tmrDate = new QTimer(this);
    tmrDate->setInterval(RefreshIntervalMs);
    connect(tmrDate, &QTimer::timeout, this, &frmSystemParam::tmrDate_Timer);
    tmrTime = new QTimer(this);
    tmrTime->setInterval(RefreshIntervalMs);
    connect(tmrTime, &QTimer::timeout, this, &frmSystemParam::tmrTime_Timer);
    tmrDate->start();
    tmrTime->start();
}

void frmSystemParam::Form_Load()
{
    // A failure is logged and not shown. The window still opens, with whatever was filled in
    // before the error.
    try {
        // Called directly so that the fields and their recorded values are filled at once instead
        // of after the first tick.
        tmrDate_Timer();
        tmrTime_Timer();
        Database &conn = gSettings.database();
        SystemParamStore params(conn);
        // Without a parameter row machID stays empty, and the boxes and time-outs keep their
        // initial state.
        if (!params.load())
            return;
        // Has to be set before the time-outs are read below, since they are looked up by this id.
        // writeParameters uses it again.
        machID = params.machineId();
        using Switch = SystemParamStore::Switch;
        const QList<QPair<Switch, QCheckBox *>> switches
            = { { Switch::HkiclEndorse, chkHKICLEndorseLine }, { Switch::ReenterAmount, chkReenterAmt },
                  { Switch::BankEndorse, chkBankEndorseLine }, { Switch::ChequeImage, chkPrintChqImage },
                  { Switch::FrontCrossing, chkFrontCrossing }, { Switch::SplitDeposit, chkSplitDeposit } };
        // A switch without a stored value leaves its box as created, which is clear.
        for (const auto &[which, box] : switches) {
            if (const std::optional<bool> set = params.switchValue(which))
                box->setChecked(*set);
        }
        // Code 100C goes to the output slot field and any other code to the feeder field. Setting
        // the text also runs txtFields_Change, which tidies the stored value.
        for (const auto &[code, seconds] : SystemTimerStore(conn).scannerTimeouts(machID))
            txtFields[code == QLatin1String("100C") ? 0 : 1]->setText(seconds);
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("SystemParam_Form_Load"));
    }
}

void frmSystemParam::tmrDate_Timer()
{
    // Read once for all three fields, so that midnight cannot split them between two days.
    const QDate today = Clock::instance().today();
    for (int i = 0; i < 3; ++i) {
        // The recorded text and the field must stay equal: a difference is what cmdUpdate_Click
        // takes as typing. The 7th of March gives "07" and "03", leading zeros included.
        m_shownDate[i] = today.toString(QString::fromLatin1(datePatterns[i]));
        txtDate[i]->setText(m_shownDate[i]);
    }
}

void frmSystemParam::tmrTime_Timer()
{
    // One reading serves all three fields. With separate readings, the step from 09:59:59 to
    // 10:00:00 could show as 09:00:00.
    const QTime now = Clock::instance().now().time();
    for (int i = 0; i < 3; ++i) {
        m_shownTime[i] = now.toString(QString::fromLatin1(timePatterns[i]));
        txtTime[i]->setText(m_shownTime[i]);
    }
}

// Focus in one field stops the refresh of its whole half, as day, month and year belong together.
// Leaving the field does not start it again; cmdUpdate_Click does.
void frmSystemParam::fieldFocused(QLineEdit *field)
{
    // The value being edited is no longer overwritten by the refresh.
    if (std::find(std::begin(txtDate), std::end(txtDate), field) != std::end(txtDate))
        tmrDate->stop();
    if (std::find(std::begin(txtTime), std::end(txtTime), field) != std::end(txtTime))
        tmrTime->stop();
}

void frmSystemParam::cmdNumPad_Click(int Index)
{
    fraKeyPad->press(Index);
}

// Keeps a time-out field a plain number while it is edited. Removing the last digit of "7" leaves
// nothing, which becomes "0"; typing 5 then gives "05", which becomes "5".
void frmSystemParam::txtFields_Change(int Index)
{
    QLineEdit *field = txtFields[Index];
    const QString text = field->text();
    const QString number
        = text.trimmed().isEmpty() ? QStringLiteral("0") : QString::number(LeadingNumber(text));
    // setText emits textChanged and so enters this method again. The second pass finds the text
    // already in its final form, and this comparison ends the recursion.
    if (number != text)
        field->setText(number);
    // The cursor goes to the end so that the next typed digit is appended.
    field->setCursorPosition(int(field->text().size()));
}

// Checks the six fields as one entry and leaves the result in m_newDateTime, which is meaningful
// to the caller only when this returns true. On failure it shows the reason and moves the focus to
// the field at fault.
bool frmSystemParam::ValidateDateTime()
{
    const DateTimeEntry entry { txtDate[0]->text(), txtDate[1]->text(), txtDate[2]->text(),
        txtTime[0]->text(), txtTime[1]->text(), txtTime[2]->text() };
    const DateTimeCheck check = CheckDateTimeEntry(entry);
    // The year is written back whether or not the check passed, so the field shows the year as the
    // check returned it.
    txtDate[2]->setText(check.year);
    m_newDateTime = check.value;
    if (check.ok)
        return true;
    showMessage(QStringLiteral("Date Validation"), check.message, Prompter::Icon::Information);
    QLineEdit *const fields[]
        = { txtDate[0], txtDate[1], txtDate[2], txtTime[0], txtTime[1], txtTime[2] };
    // The check's field number is used as an index, so this array must keep its order: day, month,
    // year, hour, minute, second.
    QLineEdit *failed = fields[check.field];
    // When asked for, the rejected value is replaced by the present one. Field 4 is the minute: 4
    // - 3 = 1 selects "mm" from the time patterns.
    if (check.restoreField) {
        const QDateTime now = Clock::instance().now();
        const int index = int(check.field);
        failed->setText(index < 3
                ? now.date().toString(QString::fromLatin1(datePatterns[index]))
                : now.time().toString(QString::fromLatin1(timePatterns[index - 3])));
    }
    failed->setFocus();
    return false;
}

QDateTime frmSystemParam::typedDateTime(bool timeTyped) const
{
    // The date is the one the window shows, typed or not: the clock may have
    // passed midnight since the date fields stood still.
    const QDateTime now = Clock::instance().now();
    // Drops the milliseconds, so 14:05:09.730 becomes 14:05:09. This time is used when none was
    // typed, because the time fields may have stood still since they were focused: shown 14:05:09,
    // updated at 14:07:30, the clock keeps 14:07:30.
    const QTime nowToTheSecond(now.time().hour(), now.time().minute(), now.time().second());
    return QDateTime(m_newDateTime.date(), timeTyped ? m_newDateTime.time() : nowToTheSecond);
}

void frmSystemParam::cmdUpdate_Click()
{
    // The fields stop following the clock once they take the focus: only a
    // field typed in says what the clock should be.
    bool dateTyped = false;
    // These comparisons must come before ValidateDateTime, which may rewrite the year or restore a
    // rejected field and so hide what was typed.
    bool timeTyped = false;
    for (int i = 0; i < 3; ++i) {
        dateTyped = dateTyped || txtDate[i]->text() != m_shownDate[i];
        timeTyped = timeTyped || txtTime[i]->text() != m_shownTime[i];
    }
    if (!ValidateDateTime()) {
        showMessage(QStringLiteral("Date/Time error"),
            QStringLiteral("Invalid date or time.\r\nPlease try to set again."),
            Prompter::Icon::Exclamation);
        return;
    }
    try {
        // Business dates and the cut-off follow the clock: a refused setting
        // stops the update, and a change is on record.
        if (dateTyped || timeTyped) {
            // Taken before the clock is set, since the journal line names both the old and the new
            // time.
            const QDateTime before = Clock::instance().now();
            const QDateTime wanted = typedDateTime(timeTyped);
            // A refusal is thrown to the handler below, so neither the journal line nor the
            // parameters are written.
            if (!ClockSetter::instance().setDateTime(wanted))
                throw ZarnError(0, QStringLiteral("ClockSetter"),
                    QStringLiteral("The clock was not set to ") + FormatJournalDateTime(wanted));
            WriteEditorJournal(QStringLiteral("Clock set from ") + FormatJournalDateTime(before)
                + QStringLiteral(" to ") + FormatJournalDateTime(wanted) + QLatin1Char('.'));
        }
        // Reached only when the clock step succeeded or was not needed. The next ticks replace the
        // typed values and their records, so a later Update does not set the same time again.
        tmrTime->start();
        tmrDate->start();
        // Follows the clock step, so a failure here leaves a newly set clock as it is.
        writeParameters();
        WriteJournal(QStringLiteral("UPDATE SYSTEM PARAMETERS"));
        showMessage(QStringLiteral("Update Parameters"),
            QStringLiteral("System Parameters are successfully updated."),
            Prompter::Icon::Information);
        WriteEditorJournal(QStringLiteral("System Parameters are successfully updated."));
    } catch (const std::exception &e) {
        showMessage(QStringLiteral("Update Parameters"),
            QStringLiteral("System Parameters are not successfully updated."),
            Prompter::Icon::Exclamation);
        WriteEditorJournal(QStringLiteral("System Parameters are not successfully updated."));
        logException(e, QStringLiteral("cmdUpdate_Click"));
    }
}

// The switches the window shows and both time-outs, all or none. The
// switches it never shows (bank endorsement, front crossing, split deposit)
// keep what is stored: a Null one is in effect as set, while its box shows
// it clear, and the supervisor cannot see what an update would write.
void frmSystemParam::writeParameters()
{
    Database &conn = gSettings.database();
    // Both time-outs are converted before the transaction opens, so a field that is not a number
    // stops the update with nothing written.
    const int outputSlot = timeoutSeconds(txtFields[0]);
    const int feeder = timeoutSeconds(txtFields[1]);
    WriteTransaction transaction(conn);
    SystemParamStore(conn).writeSwitches(machID, chkReenterAmt->isChecked(), chkPrintChqImage->isChecked(),
        chkHKICLEndorseLine->isChecked());
    SystemTimerStore timers(conn);
    // The codes pair with the fields as in Form_Load: 100C with field 0 and 100D with field 1.
    // Change both places together.
    timers.setSeconds(QStringLiteral("100C"), outputSlot);
    timers.setSeconds(QStringLiteral("100D"), feeder);
    // The commit comes after the switches and both time-outs, as an error in any of these writes
    // must keep all of them out.
    transaction.commit();
}

void frmSystemParam::cmdClose_Click()
{
    // Nothing is saved on closing; values typed since the last Update are dropped.
    close();
}
