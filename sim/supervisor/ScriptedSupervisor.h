#pragma once

#include "sim/supervisor/SupervisorScenario.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QAbstractButton;

// A supervisor standing at the kiosk's supervisor windows: it looks at the
// windows on show every moment and, step by step, presses the button its
// scenario names once that button can be pressed (window shown, button shown
// and enabled) and still can be a moment later, as a person would after the
// window has settled. Modal dialogs are answered too: the button is pressed
// from the event loop, not from inside the look.
//
// Used only by the end-to-end tests; the program places one when
// the environment names a scenario (ZARN_SUPERVISOR_SCENARIO).
class ScriptedSupervisor : public QObject
{
    Q_OBJECT

public:
    static constexpr int LookIntervalMs = 250;

    explicit ScriptedSupervisor(SupervisorScenario scenario, QObject *parent = nullptr);

    // The supervisor of ZARN_SUPERVISOR_SCENARIO; nullptr without one;
    // nullptr and a reason when the file is no scenario.
    static ScriptedSupervisor *fromEnvironment(QString *error);

    // Tells on standard error what the supervisor presses.
    void setNarrating(bool on) { m_narrating = on; }

    // Every press so far, as "window: caption".
    const QStringList &pressed() const { return m_pressed; }
    bool finished() const { return m_next >= m_scenario.steps().size(); }

private:
    void look();
    QAbstractButton *pressableButton(const SupervisorScenario::Step &step) const;

    SupervisorScenario m_scenario;
    qsizetype m_next = 0;
    QTimer m_look;
    QPointer<QAbstractButton> m_seen;
    bool m_narrating = false;
    QStringList m_pressed;
};
