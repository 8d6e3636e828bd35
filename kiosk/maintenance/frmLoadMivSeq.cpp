/*
 * Shows the fifteen advertisement positions held in the database, lets the supervisor retype them
 * and saves them together. Form_Load fills the fields from PromoSequenceStore; OK hands the typed
 * texts to WalkAdSequence, writes the outcome through the same store, shows it in the fields and
 * then has the host reload. A refusal is kept as a property on its field and is cleared by an
 * edit, while the outcome blinks in lblMsg until a number field takes the focus again. Exceptions
 * while loading or saving are logged here and do not leave the window.
 */
#include "kiosk/maintenance/frmLoadMivSeq.h"

#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/FileFunctions.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/maintenance/AdSequenceWalk.h"
#include "kiosk/maintenance/DigitKeys.h"
#include "kiosk/maintenance/MaintenanceHost.h"
#include "kiosk/maintenance/OnScreenKeypad.h"
#include "kiosk/maintenance/PromoSequenceStore.h"
#include "kiosk/maintenance/SupervisorJournal.h"
#include "kiosk/widgets/BusyCursor.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The colour changes once per interval, so the text shows for 100 ms and is gone for the next 100
// ms.
constexpr int BlinkIntervalMs = 100;
// The dynamic property that setRed writes and isRed reads, so the refused state need not be worked
// out from the palette.
const char *const RedProperty = "zarnRefused";

// A field left without a number takes the focus back, as the supervisor is
// to finish it first.
class NumberRequired : public QObject
{
public:
    // The field is the parent and deletes the filter with itself. The label is only watched
    // through a QPointer, as it may be destroyed before the field.
    NumberRequired(QLineEdit *field, QLabel *message)
        : QObject(field)
        , m_message(message)
    { }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *field = qobject_cast<QLineEdit *>(watched);
        if (field && event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            // Other reasons, such as a popup or another window becoming active, do not count as
            // leaving the field.
            const bool toAnotherControl = reason == Qt::MouseFocusReason
                || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
                || reason == Qt::OtherFocusReason;
            if (toAnotherControl && !IsAsciiDigits(field->text().trimmed())) {
                if (m_message)
                    m_message->setText(QStringLiteral("Please enter a numeric value."));
                QPointer<QLineEdit> again(field);
                // The focus change is still under way inside this event, so giving the focus back
                // waits for the next turn of the event loop. The window may be closed by then,
                // hence the visibility test.
                QTimer::singleShot(0, field, [again] {
                    // OK may have filled the field meanwhile.
                    if (again && again->isVisible() && !IsAsciiDigits(again->text().trimmed()))
                        again->setFocus();
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QLabel> m_message;
};

} // namespace

frmLoadMivSeq::frmLoadMivSeq(MaintenanceHost &host, QWidget *parent)
    : QWidget(parent)
    , m_host(host)
{
    createControls();
    Form_Load();
}

void frmLoadMivSeq::createControls()
{
    setWindowTitle(QStringLiteral("MIV Promotional Screens Definition"));
    auto *heading = new QLabel(QStringLiteral("Define MIV AD Screen Number"), this);
    auto *frame = new QGroupBox(QStringLiteral("Promotional Screens Definition"), this);
    auto *grid = new QGridLayout(frame);
    OnScreenKeypad::Keys keys;
    keys.digits = OnScreenKeypad::Action::Append;
    keys.clear = OnScreenKeypad::Action::RemoveLast;
    fraKeyPad = new OnScreenKeypad(OnScreenKeypad::Layout::OneFirst, keys, this);
    for (int i = 0; i < FieldCount; ++i) {
        auto *label = new QLabel(QString::number(i + 1), frame);
        label->setObjectName(QStringLiteral("lblIndex%1").arg(i + 1));
        txtScrnNo[i] = new QLineEdit(frame);
        txtScrnNo[i]->setMaxLength(2);
        setRed(txtScrnNo[i], false);
        DigitKeys::install(txtScrnNo[i]);
        fraKeyPad->addTarget(txtScrnNo[i]);
        // The numbers run down the columns, five to each. For i = 7 the row is 2, the label "8"
        // stands in column 2 and its field in column 3.
        grid->addWidget(label, i % 5, (i / 5) * 2);
        grid->addWidget(txtScrnNo[i], i % 5, (i / 5) * 2 + 1);
        connect(txtScrnNo[i], &QLineEdit::textChanged, this,
            [this, i] { setRed(txtScrnNo[i], false); });
    }
    connect(fraKeyPad, &OnScreenKeypad::targetFocused, this, &frmLoadMivSeq::fieldFocused);

    lblMsg = new QLabel(this);
    lblMsg->setAutoFillBackground(true);
    lblMsg->setWordWrap(true);
    for (QLineEdit *field : txtScrnNo)
        field->installEventFilter(new NumberRequired(field, lblMsg));
    Timer1 = new QTimer(this);
    Timer1->setInterval(BlinkIntervalMs);
    connect(Timer1, &QTimer::timeout, this, &frmLoadMivSeq::Timer1_Timer);

    cmdOk = new QPushButton(QStringLiteral("Ok"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cmdOk, &QPushButton::clicked, this, &frmLoadMivSeq::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLoadMivSeq::cmdCancel_Click);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(frame);
    layout->addWidget(lblMsg);
    layout->addWidget(fraKeyPad);
    layout->addLayout(buttons);
}

void frmLoadMivSeq::Form_Load()
{
    ShowMessage(false);
    try {
        for (const PromoSequenceStore::Position &position : PromoSequenceStore(gSettings.database()).positions()) {
            const int index = position.index.toInt();
            // Stored positions count from 1 and the array from 0: position 1 fills txtScrnNo[0],
            // 15 fills txtScrnNo[14], and 0 or 16 is logged and skipped. When a position occurs
            // twice, the later row stays in the field.
            if (index < 1 || index > FieldCount) {
                frmLogger::instance().Warn(
                    QStringLiteral("Advertisement position out of range skipped: ")
                    + position.index.toString());
                continue;
            }
            txtScrnNo[index - 1]->setText(position.screenNo);
        }
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("frmLoadMivSeq_Form_Load"));
    }
}

void frmLoadMivSeq::setRed(QLineEdit *field, bool red)
{
    field->setProperty(RedProperty, red);
    QPalette palette = field->palette();
    // A number that is not refused takes the palette's highlight colour, not its ordinary text
    // colour.
    palette.setColor(QPalette::Text, red ? QColor(Qt::red) : palette.color(QPalette::Highlight));
    field->setPalette(palette);
}

bool frmLoadMivSeq::isRed(int index) const
{
    return txtScrnNo[index]->property(RedProperty).toBool();
}

// Entering any number field ends the state that a successful save leaves behind: the message goes,
// OK can be pressed again and the second button is "Cancel" once more.
void frmLoadMivSeq::fieldFocused(QLineEdit *field)
{
    Q_UNUSED(field)
    ShowMessage(false);
    cmdOk->setEnabled(true);
    cmdCancel->setText(QStringLiteral("Cancel"));
}

// Hiding also clears the text, so the text must be set before showing, as UpdateSequence does for
// cmdOk_Click.
void frmLoadMivSeq::ShowMessage(bool show)
{
    if (!show)
        lblMsg->clear();
    lblMsg->setVisible(show);
    if (show)
        Timer1->start();
    else
        Timer1->stop();
}

void frmLoadMivSeq::Timer1_Timer()
{
    QPalette palette = lblMsg->palette();
    const QColor background = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    // Blinks by painting the text in the background colour and, at the next tick, in black; the
    // label keeps its place in the layout.
    palette.setColor(QPalette::WindowText, text == background ? QColor(Qt::black) : background);
    lblMsg->setPalette(palette);
}

void frmLoadMivSeq::cmdNumPad_Click(int Index)
{
    fraKeyPad->press(Index);
}

void frmLoadMivSeq::UpdateSequence()
{
    QStringList typed;
    for (const QLineEdit *field : txtScrnNo)
        typed << field->text();
    const AdSequenceWalk walk = WalkAdSequence(typed, FindAdFile);

    // Every position is written, or none.
    QList<PromoSequenceStore::Entry> entries;
    // Both loops read entries 0 to 14, so the walk has to return a field for every typed text,
    // empty ones included.
    for (int i = 0; i < FieldCount; ++i)
        entries.append({ walk.fields.at(i).screenNo, walk.fields.at(i).file.trimmed() });
    // The store is written before the fields change: if this throws, the supervisor still sees
    // what was typed.
    PromoSequenceStore(gSettings.database()).write(entries);

    for (int i = 0; i < FieldCount; ++i) {
        const AdSequenceWalk::Field &field = walk.fields.at(i);
        // The text goes in before the colour, because a changed text fires textChanged, which
        // takes the red away.
        txtScrnNo[i]->setText(field.screenNo);
        setRed(txtScrnNo[i], field.red);
    }
    lblMsg->setText(walk.message());
}

void frmLoadMivSeq::cmdOk_Click()
{
    try {
        BusyCursor busy;
        UpdateSequence();
        // The reload comes after the write, so that the new rows are there to be read.
        m_host.reloadAdvertisements();
        cmdOk->setEnabled(false);
        cmdCancel->setText(QStringLiteral("Close"));
        ShowMessage(true);
        WriteEditorJournal(QStringLiteral(
            "Promotional Advertisement Screen Nos. Sequence are successfully defined."));
    } catch (const std::exception &e) {
        WriteEditorJournal(QStringLiteral(
            "Promotional Advertisement Screen Nos. Sequence are not successfully defined."));
        logException(e, QStringLiteral("frmLoadMivSeq_cmdOk_Click"));
    }
}

void frmLoadMivSeq::cmdCancel_Click()
{
    close();
}
