/*
 * Lays out twenty buttons and turns each click into an edit of one line edit or into a signal. A
 * key is known only by its index: caption() and actionOf() split the same index ranges, one for
 * what the key shows and types, the other for what it does. An event filter on the fields given to
 * addTarget() follows the focus and so picks the target that press() edits.
 */
#include "kiosk/maintenance/OnScreenKeypad.h"

#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int KeysPerRow = 10;
// Keys 10 to 15 are the letters, 16 and 17 the blanks, followed by ClearKey and EnterKey.
// caption() and actionOf() both depend on these ranges, so a moved key must be changed in both.
constexpr int FirstLetterKey = 10;
constexpr int FirstBlankKey = 16;

} // namespace

OnScreenKeypad::OnScreenKeypad(Layout layout, const Keys &keys, QWidget *parent)
    : QFrame(parent)
    , m_layout(layout)
    , m_actions(keys)
{
    auto *grid = new QGridLayout(this);
    for (int index = 0; index < KeyCount; ++index) {
        auto *key = new QPushButton(caption(layout, index), this);
        // A key leaves the focus where it is, in the field being typed into.
        key->setFocusPolicy(Qt::NoFocus);
        connect(key, &QPushButton::clicked, this, [this, index] { press(index); });
        // Ten keys to a row: index 13, the letter D, lands in row 1, column 3.
        grid->addWidget(key, index / KeysPerRow, index % KeysPerRow);
        m_keys.append(key);
    }
}

OnScreenKeypad::Keys OnScreenKeypad::transportKeyKeys()
{
    Keys keys;
    keys.digits = Action::Append;
    keys.letters = Action::Append;
    keys.blanks = Action::Ignore;
    keys.clear = Action::Empty;
    keys.enter = Action::Enter;
    return keys;
}

QString OnScreenKeypad::caption(Layout layout, int index)
{
    if (index >= 0 && index <= 9) {
        // With OneFirst, index 0 gives 1 and index 9 gives 10 % 10, which is 0.
        const int digit = layout == Layout::OneFirst ? (index + 1) % 10 : index;
        return QString::number(digit);
    }
    if (index >= FirstLetterKey && index < FirstBlankKey)
        return QString(QChar(QLatin1Char(char('A' + index - FirstLetterKey))));
    // The caption is also what Append types, so a blank key set to Append adds a space with
    // ZeroFirst and nothing with OneFirst.
    if (index == FirstBlankKey || index == FirstBlankKey + 1)
        return layout == Layout::OneFirst ? QString() : QStringLiteral(" ");
    if (index == ClearKey)
        return QStringLiteral("CLEAR");
    if (index == EnterKey)
        return QStringLiteral("ENTER");
    return QString();
}

// The keypad does not own the field. The filter installed here is what lets a later focus change
// move the target.
void OnScreenKeypad::addTarget(QLineEdit *field)
{
    m_targets.append(field);
    field->installEventFilter(this);
    if (!m_target)
        m_target = field;
}

OnScreenKeypad::Action OnScreenKeypad::actionOf(int index) const
{
    if (index >= 0 && index <= 9)
        return m_actions.digits;
    if (index >= FirstLetterKey && index < FirstBlankKey)
        return m_actions.letters;
    if (index == FirstBlankKey || index == FirstBlankKey + 1)
        return m_actions.blanks;
    if (index == ClearKey)
        return m_actions.clear;
    if (index == EnterKey)
        return m_actions.enter;
    // An index outside 0 to 19 ends here, so press() does nothing for it.
    return Action::Ignore;
}

void OnScreenKeypad::press(int index)
{
    const Action action = actionOf(index);
    if (action == Action::Ignore)
        return;
    // Handled before the target is looked up, so ENTER works even when no field has been added.
    if (action == Action::Enter) {
        emit enterPressed();
        return;
    }
    // Null before the first addTarget(), and also once the target field is deleted, since QPointer
    // clears itself.
    QLineEdit *field = m_target;
    if (!field)
        return;
    switch (action) {
    case Action::Append:
        // setText keeps to the field's typing limit.
        field->setText(field->text() + caption(m_layout, index));
        break;
    case Action::RemoveLast:
        // chopped() must not be asked for more characters than the text has, so an empty field is
        // left alone.
        if (!field->text().isEmpty())
            field->setText(field->text().chopped(1));
        break;
    case Action::Empty:
        field->clear();
        break;
    case Action::Ignore:
    case Action::Enter:
        break;
    }
    // Edits work on the end of the text wherever the cursor stood, so the cursor is moved there
    // before the field takes the focus.
    field->setCursorPosition(int(field->text().size()));
    field->setFocus();
}

bool OnScreenKeypad::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        auto *field = qobject_cast<QLineEdit *>(watched);
        if (field && m_targets.contains(field)) {
            m_target = field;
            field->setCursorPosition(int(field->text().size()));
            emit targetFocused(field);
        }
    }
    // The event is passed on rather than consumed, so the field still does its own focus handling.
    return QFrame::eventFilter(watched, event);
}
