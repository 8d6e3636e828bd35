#include "sim/supervisor/ScriptedSupervisor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>

#include <cstdio>

namespace {

// A caption as the supervisor reads it: without its shortcut marker.
QString readCaption(const QAbstractButton *button)
{
    QString caption = button->text();
    caption.remove(QLatin1Char('&'));
    return caption;
}

bool isWindowNamed(const QWidget *window, const QString &name)
{
    return QLatin1String(window->metaObject()->className()) == name || window->windowTitle() == name;
}

} // namespace

ScriptedSupervisor::ScriptedSupervisor(SupervisorScenario scenario, QObject *parent)
    : QObject(parent), m_scenario(std::move(scenario))
{
    m_look.setInterval(LookIntervalMs);
    connect(&m_look, &QTimer::timeout, this, &ScriptedSupervisor::look);
    if (!finished())
        m_look.start();
}

ScriptedSupervisor *ScriptedSupervisor::fromEnvironment(QString *error)
{
    const QString fileName = qEnvironmentVariable("ZARN_SUPERVISOR_SCENARIO");
    if (fileName.isEmpty())
        return nullptr;
    SupervisorScenario scenario;
    if (!scenario.load(fileName, error))
        return nullptr;
    auto *supervisor = new ScriptedSupervisor(std::move(scenario));
    supervisor->setNarrating(true);
    return supervisor;
}

QAbstractButton *ScriptedSupervisor::pressableButton(const SupervisorScenario::Step &step) const
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !isWindowNamed(window, step.window))
            continue;
        for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
            if (button->isVisible() && button->isEnabled() && readCaption(button) == step.press)
                return button;
        }
    }
    return nullptr;
}

void ScriptedSupervisor::look()
{
    if (finished()) {
        m_look.stop();
        return;
    }
    const SupervisorScenario::Step &step = m_scenario.steps().at(m_next);
    QAbstractButton *button = pressableButton(step);
    // Pressed only when it could be pressed at the last look as well: the
    // window has settled (a report being built disables its window).
    if (!button || button != m_seen) {
        m_seen = button;
        return;
    }
    m_seen = nullptr;
    ++m_next;
    const QString press = step.window + QStringLiteral(": ") + step.press;
    m_pressed << press;
    if (m_narrating) {
        std::fprintf(stderr, "supervisor: presses %s\n", qPrintable(press));
        std::fflush(stderr);
    }
    // From the event loop: a press that opens a modal dialog must not hold
    // this look, or the dialog's own button would never be pressed.
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
    if (finished())
        m_look.stop();
}
