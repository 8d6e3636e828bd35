#include "platform/Prompter.h"

#include <cstdio>

namespace {
ConsolePrompter consolePrompter;
Prompter *currentPrompter = &consolePrompter;
} // namespace

Prompter &Prompter::instance()
{
    return *currentPrompter;
}

void Prompter::setInstance(Prompter *prompter)
{
    currentPrompter = prompter ? prompter : &consolePrompter;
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

Prompter::Button ConsolePrompter::ask(const Box &box)
{
    const QByteArray line = (box.title + QStringLiteral(" | ") + box.text).toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    return box.defaultButton;
}

QString ConsolePrompter::askText(const TextBox &box)
{
    const QByteArray line = (box.title + QStringLiteral(" | ") + box.prompt).toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    return box.defaultText;
}
