#include "sim/customer/ScriptedCustomer.h"

#include <QTimer>

ScriptedCustomer::ScriptedCustomer(CustomerScenario scenario, QObject *parent)
    : CustomerMovie(parent), m_scenario(std::move(scenario))
{
}

bool ScriptedCustomer::LoadMovie(const QString &fileName)
{
    // A newly loaded movie starts with empty variables, as a real one does.
    m_file = fileName;
    m_variables.clear();
    m_moviesLoaded << fileName;
    return true;
}

void ScriptedCustomer::TGotoLabel(const QString &, const QString &label)
{
    m_label = label;
    m_labelsShown << label;
    QTimer::singleShot(0, this, [this, label] { answer(label); });
}

void ScriptedCustomer::answer(const QString &label)
{
    // The screen moved on before the customer answered.
    if (m_label != label)
        return;
    const CustomerScenario::Answer reply = m_scenario.next(label);
    if (reply.command.isEmpty())
        return;
    for (const auto &[name, value] : reply.set)
        m_variables.insert(name, value);
    m_commandsSent << reply.command + QLatin1Char(' ') + reply.args;
    emit FSCommand(reply.command, reply.args);
}

void ScriptedCustomer::SetVariable(const QString &name, const QString &value)
{
    m_variables.insert(name, value);
}

QString ScriptedCustomer::GetVariable(const QString &name) const
{
    return m_variables.value(name);
}
