#pragma once

#include "sim/hosts/HostSimServer.h"
#include "sim/hosts/JoxScenario.h"

#include <QList>

#include <mutex>

// The simulated Jox host: parameter file downloads, the link test, and
// uploads answered with an acknowledgement.
class JoxSim : public HostSimServer
{
public:
    struct Upload
    {
        QByteArray path;     // before the first "?", as sent
        QByteArray rawQuery;
        QString fileName; // the "filename" of the query
        qint64 size = 0;
        QByteArray body;  // empty when bodies are not kept
    };

    explicit JoxSim(JoxScenario scenario = {});
    ~JoxSim() override;

    void setScenario(const JoxScenario &scenario);
    // Long runs (the benchmark) keep only the sizes.
    void setKeepUploadBodies(bool keep);

    QList<Upload> uploads() const;
    QList<HostRequest> downloads() const;

protected:
    HostReplyStep reply(const HostRequest &request) override;

private:
    HostReplyStep download(const HostRequest &request, const QString &fileName);
    HostReplyStep upload(const HostRequest &request);
    HostReplyStep nextStep(const QList<HostReplyStep> &steps, int &next) const;

    mutable std::mutex m_mutex;
    JoxScenario m_scenario;
    bool m_keepBodies = true;
    int m_nextLinkTest = 0;
    int m_nextUpload = 0;
    QList<Upload> m_uploads;
    QList<HostRequest> m_downloads;
};
