#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What a scripted supervisor presses, in order. A scenario is a JSON list of
// steps; each names the window (its class or its title) and the caption of
// the button to press there:
//
//   [
//     { "window": "mainMenu",     "press": "07 - Reconcile Totals" },
//     { "window": "reportView",   "press": "Reset" },
//     { "window": "dlgReconcile", "press": "Yes" },
//     { "window": "mainMenu",     "press": "00 - Exit" }
//   ]
class SupervisorScenario
{
public:
    struct Step
    {
        QString window;
        QString press;
    };

    // false and a reason for text that is not a scenario.
    bool parse(const QByteArray &json, QString *error = nullptr);
    bool load(const QString &fileName, QString *error = nullptr);

    const QList<Step> &steps() const { return m_steps; }

private:
    QList<Step> m_steps;
};
