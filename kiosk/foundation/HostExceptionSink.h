#pragma once

#include <QString>

struct Deposit;

// What the event log needs of the host agent: queueing the card host's
// machine exception ("AOEX") and account exception ("AAEX") requests. The
// host agent installs itself; LogException calls it only while online.
class HostExceptionSink
{
public:
    virtual ~HostExceptionSink() = default;

    // Queues the machine exception request for the four-digit code.
    virtual bool sendOEX(const QString &excd) = 0;
    // Queues the account exception request for the deposit.
    virtual void sendAEX(const QString &excd, const Deposit &deposit) = 0;

    // The installed sink; nullptr while none is installed.
    static HostExceptionSink *instance();
    static void setInstance(HostExceptionSink *sink);
};
