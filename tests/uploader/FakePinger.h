#pragma once

#include "uploader/Pinger.h"

#include <QList>

#include <functional>

// Answers echoes from a script; once the script is used up every echo gets
// the last answer (or nothing, when the script was empty).
class FakePinger : public Pinger
{
public:
    static EchoReply success(int roundTripMs = 1)
    {
        EchoReply reply;
        reply.replied = true;
        reply.address = 0x7F000001;
        reply.status = 0;
        reply.roundTripMs = roundTripMs;
        reply.dataSize = 32;
        reply.timeToLive = 64;
        return reply;
    }
    static EchoReply withStatus(int status)
    {
        EchoReply reply = success();
        reply.status = status;
        return reply;
    }

    bool open(int *error) override
    {
        ++opens;
        if (!openWorks)
            *error = 13;
        return openWorks;
    }
    bool resolve(const QString &host, quint32 *address, int *error) override
    {
        resolvedHosts << host;
        if (!resolveWorks) {
            *error = 11001;
            return false;
        }
        *address = 0x7F000001;
        return true;
    }
    EchoReply echo(quint32, const QByteArray &data, int timeToLive, int) override
    {
        ++echoes;
        if (onEcho)
            onEcho();
        lastData = data;
        lastTimeToLive = timeToLive;
        if (replies.isEmpty())
            return {};
        return replies.size() > 1 ? replies.takeFirst() : replies.first();
    }
    void close() override { ++closes; }

    // Called at every echo: a look at the uploader in the middle of an upload.
    std::function<void()> onEcho;
    bool openWorks = true;
    bool resolveWorks = true;
    QList<EchoReply> replies { success() };
    QStringList resolvedHosts;
    QByteArray lastData;
    int lastTimeToLive = 0;
    int opens = 0;
    int echoes = 0;
    int closes = 0;
};
