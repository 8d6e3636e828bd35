#pragma once

#include <QFrame>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QString>

class QPushButton;

// The on-screen keypad of the maintenance windows: two rows of ten keys
// (digits, "A" to "F", two blank keys, CLEAR and ENTER) that type into the
// window's entry field. Each window says what each kind of key does there;
// the field typed into is the one of the window's entry fields that last
// had the focus, the first of them before any had it.
class OnScreenKeypad : public QFrame
{
    Q_OBJECT

public:
    // Where the digits begin: "1" to "9" then "0", or "0" to "9".
    enum class Layout { OneFirst, ZeroFirst };
    enum class Action {
        Ignore, // no text change and no focus change
        Append, // the key's caption goes after the field's text
        RemoveLast, // the field's last character goes
        Empty, // the field is emptied
        Enter, // enterPressed() is emitted; nothing is typed
    };
    // What each kind of key does in one window.
    struct Keys
    {
        Action digits = Action::Append;
        Action letters = Action::Ignore;
        Action blanks = Action::Ignore;
        Action clear = Action::RemoveLast;
        Action enter = Action::Ignore;
    };

    // The transport key windows' keys: digits and letters type, CLEAR
    // empties the field, ENTER runs the window's Ok.
    static Keys transportKeyKeys();

    static constexpr int KeyCount = 20;
    static constexpr int ClearKey = 18;
    static constexpr int EnterKey = 19;

    OnScreenKeypad(Layout layout, const Keys &keys, QWidget *parent = nullptr);

    // What the key of that index shows, and so types.
    static QString caption(Layout layout, int index);
    QPushButton *cmdNumPad(int index) const { return m_keys.value(index); }

    // An entry field the keys may type into; the first one added is the
    // target until another gets the focus.
    void addTarget(QLineEdit *field);
    QLineEdit *target() const { return m_target; }

    // A press of the key of that index.
    void press(int index);

signals:
    // An entry field got the focus and is now the target.
    void targetFocused(QLineEdit *field);
    void enterPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Action actionOf(int index) const;

    Layout m_layout;
    Keys m_actions;
    QList<QPushButton *> m_keys;
    QList<QLineEdit *> m_targets;
    QPointer<QLineEdit> m_target;
};
