/*
 * Stands in for the customer at the screen, driven by a CustomerScenario. Each label shown by
 * TGotoLabel starts a delayed call to answer, which takes the label's next answer, touches or
 * fills files, sets variables and emits FSCommand as a real movie would. A real movie can be
 * attached to show the screens: it gets the same loads, labels and variables, while GetVariable
 * reads from the copy kept here.
 */
#include "sim/customer/ScriptedCustomer.h"

#include <QByteArray>
#include <QFile>
#include <QTimer>

#include <cstdio>

ScriptedCustomer::ScriptedCustomer(CustomerScenario scenario, QObject *parent)
    : CustomerMovie(parent), m_scenario(std::move(scenario))
{
}

// Null has two meanings: with the scenario variable unset or empty, error is left alone; when the
// scenario cannot be loaded, error holds the reason. The customer returned has no parent, so the
// caller must take care of its lifetime.
ScriptedCustomer *ScriptedCustomer::fromEnvironment(QString *error)
{
    const QString fileName = qEnvironmentVariable("ZARN_CUSTOMER_SCENARIO");
    if (fileName.isEmpty())
        return nullptr;
    CustomerScenario scenario;
    if (!scenario.load(fileName, error))
        return nullptr;
    auto *customer = new ScriptedCustomer(std::move(scenario));
    bool ok = false;
    const int delay = qEnvironmentVariableIntValue("ZARN_CUSTOMER_DELAY_MS", &ok);
    // A delay that is missing, not a number, 0 or negative leaves the default in place.
    if (ok && delay > 0)
        customer->setAnswerDelay(delay);
    customer->setNarrating(true);
    customer->setKeepingHistory(false);
    return customer;
}

void ScriptedCustomer::setShownMovie(CustomerMovie *movie)
{
    m_shown = movie;
    // Ties the movie's lifetime to this object, which deletes it as its child.
    if (movie)
        movie->setParent(this);
}

QWidget *ScriptedCustomer::widget()
{
    return m_shown ? m_shown->widget() : nullptr;
}

bool ScriptedCustomer::LoadMovie(const QString &fileName)
{
    // A newly loaded movie starts with empty variables, as a real one does.
    m_file = fileName;
    m_variables.clear();
    if (m_keepingHistory)
        m_moviesLoaded << fileName;
    if (m_shown)
        m_shown->LoadMovie(fileName);
    return true;
}

void ScriptedCustomer::TGotoLabel(const QString &target, const QString &label)
{
    m_label = label;
    if (m_keepingHistory)
        m_labelsShown << label;
    if (m_narrating)
        std::fprintf(stderr, "customer: sees screen %s\n", qPrintable(label));
    if (m_shown)
        m_shown->TGotoLabel(target, label);
    // Answers from the event loop, after the caller has finished showing the screen. The label is
    // copied for the check in answer, and with this as context the call is dropped if the customer
    // is deleted first.
    QTimer::singleShot(m_answerDelayMs, this, [this, label] { answer(label); });
}

void ScriptedCustomer::answer(const QString &label)
{
    // The screen moved on before the customer answered.
    if (m_label != label)
        return;
    // Taken after the label check, so a screen left before the delay is over uses up no answer.
    const CustomerScenario::Answer reply = m_scenario.next(label);
    if (!reply.touch.isEmpty()) {
        QFile signal(reply.touch);
        // Opening for writing is enough to create the file, which stays empty; it closes at the
        // end of this block.
        if (!signal.open(QIODevice::WriteOnly))
            qWarning("Scripted customer cannot write %s", qPrintable(reply.touch));
        if (m_keepingHistory)
            m_touched << reply.touch;
        if (m_narrating)
            std::fprintf(stderr, "customer: card into the slot\n");
    }
    if (!reply.fill.isEmpty())
        fillDisk(reply.fill);
    if (reply.command.isEmpty())
        return;
    // Variables go in before FSCommand is emitted, because a receiver may read them back through
    // GetVariable while it handles the command.
    for (const auto &[name, value] : reply.set) {
        m_variables.insert(name, value);
        if (m_shown)
            m_shown->SetVariable(name, value);
    }
    if (m_keepingHistory)
        m_commandsSent << reply.command + QLatin1Char(' ') + reply.args;
    if (m_narrating) {
        QStringList typed;
        for (const auto &[name, value] : reply.set)
            typed << name + QStringLiteral("=\"") + value + QLatin1Char('"');
        std::fprintf(stderr, "customer: %s%s %s\n", typed.isEmpty() ? "" : qPrintable(typed.join(QLatin1Char(' ')) + QStringLiteral(", ")),
                     qPrintable(reply.command), qPrintable(reply.args));
    }
    emit FSCommand(reply.command, reply.args);
}

void ScriptedCustomer::fillDisk(const QString &fileName)
{
    QFile filler(fileName);
    // Unbuffered, so the result of each write comes from the file system and not from a buffer
    // that still has room.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        qWarning("Scripted customer cannot write %s", qPrintable(fileName));
        return;
    }
    // Large pieces, then single bytes for what the last one left.
    const QByteArray piece(64 * 1024, '\0');
    // Each loop ends at the first short or failed write. With 100 KiB free, one piece fits and the
    // second falls short; the single bytes then use what may be left.
    while (filler.write(piece) == piece.size()) { }
    while (filler.write(piece.constData(), 1) == 1) { }
    if (m_narrating)
        std::fprintf(stderr, "customer: the disk is full now\n");
}

void ScriptedCustomer::SetVariable(const QString &name, const QString &value)
{
    m_variables.insert(name, value);
    if (m_shown)
        m_shown->SetVariable(name, value);
}

QString ScriptedCustomer::GetVariable(const QString &name) const
{
    return m_variables.value(name);
}
