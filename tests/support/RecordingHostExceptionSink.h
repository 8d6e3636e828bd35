#pragma once

#include "kiosk/foundation/HostExceptionSink.h"

#include <QStringList>

// Records the exception requests the event log asks the host agent for, as
// "OEX <code>" / "AEX <code>". Installs itself for its lifetime.
class RecordingHostExceptionSink : public HostExceptionSink
{
public:
    RecordingHostExceptionSink() { HostExceptionSink::setInstance(this); }
    ~RecordingHostExceptionSink() override { HostExceptionSink::setInstance(nullptr); }

    bool sendOEX(const QString &excd) override
    {
        sent << QStringLiteral("OEX ") + excd;
        return true;
    }
    void sendAEX(const QString &excd, const Deposit &) override { sent << QStringLiteral("AEX ") + excd; }

    QStringList sent;
};
