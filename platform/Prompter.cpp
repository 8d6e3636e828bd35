#include "platform/Prompter.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace {
WidgetPrompter widgetPrompter;
Prompter *currentPrompter = &widgetPrompter;

QMessageBox::Icon toQtIcon(Prompter::Icon icon)
{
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
} // namespace

Prompter &Prompter::instance()
{
    return *currentPrompter;
}

void Prompter::setInstance(Prompter *prompter)
{
    currentPrompter = prompter ? prompter : &widgetPrompter;
}

void showMessage(const QString &title, const QString &text, Prompter::Icon icon, bool systemModal)
{
    Prompter::Box box;
    box.title = title;
    box.text = text;
    box.icon = icon;
    box.systemModal = systemModal;
    Prompter::instance().ask(box);
}

Prompter::Button WidgetPrompter::ask(const Box &box)
{
    if (qEnvironmentVariableIntValue("ZARN_AUTOANSWER") == 1 || !qobject_cast<QApplication *>(QCoreApplication::instance())) {
        const QByteArray line = (box.title + QStringLiteral(" | ") + box.text).toUtf8();
        std::fprintf(stderr, "%s\n", line.constData());
        std::fflush(stderr);
        return box.defaultButton;
    }
    QMessageBox message(toQtIcon(box.icon), box.title, box.text, toQtButtons(box.buttons));
    message.setDefaultButton(toQtButton(box.defaultButton));
    if (box.systemModal)
        message.setWindowModality(Qt::ApplicationModal);
    return fromQtButton(message.exec());
}
