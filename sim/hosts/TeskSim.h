#pragma once

#include "sim/hosts/HostSimServer.h"
#include "sim/hosts/TeskScenario.h"

#include <QByteArrayList>
#include <QMap>

#include <mutex>

// The simulated Tesk host: the request text is the query of the request;
// the reply text is the body.
class TeskSim : public HostSimServer
{
public:
    explicit TeskSim(TeskScenario scenario = {});
    ~TeskSim() override;

    void setScenario(const TeskScenario &scenario);
    // The request texts received so far, decoded, oldest first.
    QByteArrayList messages() const;

protected:
    HostReplyStep reply(const HostRequest &request) override;

private:
    mutable std::mutex m_mutex;
    TeskScenario m_scenario;
    QMap<QString, int> m_nextStep;
    QByteArrayList m_messages;
};
