#pragma once

#include <QByteArray>
#include <QString>

// ICMP echo to one IPv4 host, the uploader's reachability test. Statuses use
// the IP status numbers the operators know from the log: 0 success,
// 11002 to 11005 destination net, host, protocol, port unreachable,
// 11013 time to live expired in transit, 11050 any other failure.
class Pinger
{
public:
    struct EchoReply
    {
        bool replied = false; // false: nothing came back within the time-out
        quint32 address = 0;  // who answered, host byte order
        int status = 0;
        int roundTripMs = 0;
        int dataSize = 0;
        int timeToLive = 0;
    };

    virtual ~Pinger() = default;

    // Makes the echo socket; false with the system's error number.
    virtual bool open(int *error) = 0;
    // The first IPv4 address of the name; false with the error number.
    virtual bool resolve(const QString &host, quint32 *address, int *error) = 0;
    virtual EchoReply echo(quint32 address, const QByteArray &data, int timeToLive, int timeoutMs) = 0;
    virtual void close() = 0;
};
