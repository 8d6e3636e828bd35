#pragma once

#include "uploader/Pinger.h"

// Echo through an unprivileged ICMP datagram socket: the kernel fills the
// echo identifier and checksum, and reports ICMP errors on the socket's error
// queue. The machine must let the program's group use such sockets
// (net.ipv4.ping_group_range); otherwise open() fails and the test logs it.
class IcmpPinger : public Pinger
{
public:
    ~IcmpPinger() override;

    bool open(int *error) override;
    bool resolve(const QString &host, quint32 *address, int *error) override;
    EchoReply echo(quint32 address, const QByteArray &data, int timeToLive, int timeoutMs) override;
    void close() override;

private:
    bool readErrorQueue(EchoReply *reply);
    bool readReply(quint16 sequence, EchoReply *reply);

    int m_socket = -1;
    quint16 m_sequence = 0;
};
