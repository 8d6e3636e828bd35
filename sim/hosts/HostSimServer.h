#pragma once

#include "sim/hosts/HostReplyStep.h"
#include "sim/hosts/HostRequest.h"

#include <QString>

#include <memory>

// An HTTPS server on loopback that answers like one of the bank's hosts. It
// presents the host certificate of a test certificate folder
// (tools/certs/TestCertificates.h) and refuses every client without a
// machine certificate signed by that folder's CA. Requests are answered on
// the server's own threads; the answer comes from reply().
class HostSimServer
{
public:
    HostSimServer();
    virtual ~HostSimServer();
    HostSimServer(const HostSimServer &) = delete;
    HostSimServer &operator=(const HostSimServer &) = delete;

    // Port 0 takes a free port; port() tells which.
    bool start(const QString &certFolder, quint16 port = 0, QString *error = nullptr);
    // A host of an older kind, for the next start: it speaks TLS up to this
    // OpenSSL protocol version (TLS1_1_VERSION...) and no later one, with the
    // weaker settings such a version needs. 0, the default: what OpenSSL
    // offers.
    void setHighestTlsVersion(int version);
    void stop();
    bool isRunning() const;
    quint16 port() const;

protected:
    // The answer to one request; runs on a server thread.
    virtual HostReplyStep reply(const HostRequest &request) = 0;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
