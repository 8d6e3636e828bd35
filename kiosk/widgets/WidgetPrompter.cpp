/*
 * Turns the program's own prompts into Qt message and input boxes, and the button pressed back
 * into the program's value. Both methods test unattended before they create a widget, because
 * widgets need a QApplication, and pass the prompt to ConsolePrompter when it says so.
 */
#include "kiosk/widgets/WidgetPrompter.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace {

QMessageBox::Icon toQtIcon(Prompter::Icon icon)
{
    // No default case, so a compiler can warn when an enumerator is added; None leaves the switch
    // and gets NoIcon below.
    switch (icon) {
    case Prompter::Icon::Information: return QMessageBox::Information;
    case Prompter::Icon::Exclamation: return QMessageBox::Warning;
    case Prompter::Icon::Critical: return QMessageBox::Critical;
    case Prompter::Icon::Question: return QMessageBox::Question;
    case Prompter::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toQtButtons(Prompter::Buttons buttons)
{
    switch (buttons) {
    case Prompter::Buttons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Prompter::Buttons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Prompter::Buttons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case Prompter::Buttons::RetryCancel: return QMessageBox::Retry | QMessageBox::Cancel;
    case Prompter::Buttons::Ok: break;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton toQtButton(Prompter::Button button)
{
    switch (button) {
    case Prompter::Cancel: return QMessageBox::Cancel;
    case Prompter::Retry: return QMessageBox::Retry;
    case Prompter::Yes: return QMessageBox::Yes;
    case Prompter::No: return QMessageBox::No;
    case Prompter::Ok: break;
    }
    return QMessageBox::Ok;
}

// Takes an int because QMessageBox::exec returns one; a value not listed, QMessageBox::Ok among
// them, becomes Ok.
Prompter::Button fromQtButton(int button)
{
    switch (button) {
    case QMessageBox::Cancel: return Prompter::Cancel;
    case QMessageBox::Retry: return Prompter::Retry;
    case QMessageBox::Yes: return Prompter::Yes;
    case QMessageBox::No: return Prompter::No;
    default: return Prompter::Ok;
    }
}

// Without any application object the cast of a null pointer gives null, so that case counts as
// unattended too.
bool unattended()
{
    return qEnvironmentVariableIntValue("ZARN_AUTOANSWER") == 1 || !qobject_cast<QApplication *>(QCoreApplication::instance());
}

} // namespace

Prompter::Button WidgetPrompter::ask(const Box &box)
{
    if (unattended())
        return ConsolePrompter().ask(box);
    QMessageBox message(toQtIcon(box.icon), box.title, box.text, toQtButtons(box.buttons));
    message.setDefaultButton(toQtButton(box.defaultButton));
    if (box.systemModal)
        message.setWindowModality(Qt::ApplicationModal);
    return fromQtButton(message.exec());
}

// Cancelling returns a null QString, even when the box offered a default text.
QString WidgetPrompter::askText(const TextBox &box)
{
    if (unattended())
        return ConsolePrompter().askText(box);
    bool ok = false;
    const QString text = QInputDialog::getText(nullptr, box.title, box.prompt,
                                               box.masked ? QLineEdit::Password : QLineEdit::Normal, box.defaultText, &ok);
    return ok ? text : QString();
}
