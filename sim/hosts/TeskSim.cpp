/*
 * Answers each request with the next scripted step for its message type, which is the first four
 * bytes of the decoded query. One mutex guards the scenario, the step counters and the message
 * log.
 */
#include "sim/hosts/TeskSim.h"

TeskSim::TeskSim(TeskScenario scenario) : m_scenario(std::move(scenario)) { }

TeskSim::~TeskSim()
{
    // Must stop here: the members reply() uses are destroyed before the base class destructor
    // runs.
    stop();
}

void TeskSim::setScenario(const TeskScenario &scenario)
{
    std::lock_guard lock(m_mutex);
    m_scenario = scenario;
    m_nextStep.clear();
}

QByteArrayList TeskSim::messages() const
{
    std::lock_guard lock(m_mutex);
    return m_messages;
}

HostReplyStep TeskSim::reply(const HostRequest &request)
{
    const QByteArray message = request.decodedQuery();
    const QByteArray type = message.left(4);

    std::lock_guard lock(m_mutex);
    m_messages << message;
    QString key = QString::fromLatin1(type);
    if (!m_scenario.replies.contains(key))
        key = QStringLiteral("*");

    HostReplyStep step;
    const QList<HostReplyStep> steps = m_scenario.replies.value(key);
    if (!steps.isEmpty()) {
        int &next = m_nextStep[key];
        // The last step repeats: two steps are served as 0, 1, 1, 1.
        step = steps.at(std::min<qsizetype>(next, steps.size() - 1));
        ++next;
    }
    const QByteArray text = step.hasText ? step.text : TeskScenario::builtInReply(type);
    step.text = TeskScenario::fillPlaceholders(text, message);
    return step;
}
