#pragma once

#include "uploader/Pinger.h"

#include <QString>

#include <functional>

// The uploader's reachability test of the Jox host: four echoes, what came
// back written to the uploader's log. It decides nothing. Its failure texts
// outlive one test: a test with no failure of its own logs the last one, and
// after an error reply the next reply that comes is not logged.
class HostReachability
{
public:
    static constexpr int EchoCount = 4;
    static constexpr int EchoDataSize = 32;
    static constexpr int EchoTimeToLive = 255;

    // yield lets the program's events run between echoes.
    HostReachability(Pinger &pinger, std::function<void()> yield, int echoTimeoutMs = 2700);

    void setHost(const QString &host) { m_host = host; }

    void PerformPing();

    // The text of a reply status; empty for a status without one.
    static QString replyStatusText(int status);

    QString statusText() const { return m_statusText; }

private:
    void vbWSAStartup();
    void vbGetHostByName();
    void vbIcmpSendEcho();
    void GetRCode(const Pinger::EchoReply &reply);

    Pinger &m_pinger;
    std::function<void()> m_yield;
    int m_echoTimeoutMs;
    QString m_host;
    QByteArray m_echoData;
    quint32 m_destination = 0;
    bool m_stop = false;
    bool m_failure = false;
    QString m_statusText;
};
