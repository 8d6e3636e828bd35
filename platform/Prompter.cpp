#include "platform/Prompter.h"

#include <QRegularExpression>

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
    // A carriage return alone parts a box's lines, as a message box shows
    // it; on a console it would send the rest back over the first line.
    static const QRegularExpression loneReturn(QStringLiteral("\r(?!\n)"));
    QString text = box.text;
    text.replace(loneReturn, QStringLiteral("\n"));
    const QByteArray line = (box.title + QStringLiteral(" | ") + text).toUtf8();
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
