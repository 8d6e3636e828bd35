#pragma once

#include <QString>

// Every message box of the programs goes through one prompter, so tests can
// answer them and an unattended run can take the default button.
class Prompter
{
public:
    enum class Icon { None, Information, Exclamation, Critical, Question };
    enum Button { Ok = 1, Cancel = 2, Retry = 4, Yes = 6, No = 7 };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };

    struct Box
    {
        QString title;
        QString text;
        Icon icon = Icon::None;
        Buttons buttons = Buttons::Ok;
        Button defaultButton = Ok;
        bool systemModal = false;
    };

    // An input box: a prompt and a line to type into, its text hidden while
    // typed when masked.
    struct TextBox
    {
        QString title;
        QString prompt;
        QString defaultText;
        bool masked = false;
    };

    virtual ~Prompter() = default;
    virtual Button ask(const Box &box) = 0;
    // The text typed into the input box; empty when it was cancelled. An
    // unattended prompter answers the default text.
    virtual QString askText(const TextBox &box) { return box.defaultText; }

    static Prompter &instance();
    // Installs a prompter for the whole program; nullptr restores the default.
    static void setInstance(Prompter *prompter);
};

// Shows a message box with an OK button only.
void showMessage(const QString &title, const QString &text,
                 Prompter::Icon icon = Prompter::Icon::None, bool systemModal = false);

// Writes "title | text" (an input box: "title | prompt") to standard error and
// takes the default button or text: the
// prompter of programs without windows, and the default until a program with
// windows installs the one that shows message boxes (kiosk/widgets/WidgetPrompter.h).
class ConsolePrompter : public Prompter
{
public:
    Button ask(const Box &box) override;
    QString askText(const TextBox &box) override;
};
