#pragma once

#include "FakeCorvane.h"
#include "HostSite.h"
#include "TeskHostReplies.h"

#include "kiosk/host/frmAgent.h"

#include <QStringList>

// A started agent whose card host client talks to a fake link. Every event
// of the agent is recorded as "<event> <0|1> <code>" in order; the tests run
// the agent's and the client's ticks themselves.
class AgentFixture : public HostSite
{
protected:
    void SetUp() override
    {
        HostSite::SetUp();
        script.reply = [this](const QString &request) {
            received << request;
            return hostReply ? hostReply(request) : QString();
        };
        hostReply = [this](const QString &request) {
            return TeskHostReplies::replyTo(request, QStringLiteral("0000"), hostNow());
        };
        agent = std::make_unique<frmAgent>();
        agent->setTeskLinkFactory(FakeCorvane::factory(&script));
        // The image host side stays quiet: its client never ticks by itself
        // and a close waits only a moment for the uploader.
        frmAgent::JoxTimings quietJox;
        quietJox.timeoutPeriodMs = 50;
        quietJox.clientTickMs = 3600000;
        agent->setJoxTimings(quietJox);
        record();
        agent->init();
        ASSERT_TRUE(agent->mTesk());
    }
    void TearDown() override
    {
        agent.reset();
        HostSite::TearDown();
    }

    void record()
    {
        frmAgent *a = agent.get();
        auto text = [](const char *name, bool sta, const QString &code) {
            return QString::fromLatin1(name) + (sta ? QStringLiteral(" 1 ") : QStringLiteral(" 0 ")) + code;
        };
        QObject::connect(a, &frmAgent::RADready, [this, text](bool sta) { events << text("RADready", sta, {}); });
        QObject::connect(a, &frmAgent::OEX2037, [this, text](bool sta) { events << text("OEX2037", sta, {}); });
        QObject::connect(a, &frmAgent::CLTready, [this, text](bool sta) { events << text("CLTready", sta, {}); });
        QObject::connect(a, &frmAgent::AEXready,
                         [this, text](bool sta, const QString &c) { events << text("AEXready", sta, c); });
        QObject::connect(a, &frmAgent::CQDready,
                         [this, text](bool sta, const QString &c) { events << text("CQDready", sta, c); });
        QObject::connect(a, &frmAgent::CQCready,
                         [this, text](bool sta, const QString &c) { events << text("CQCready", sta, c); });
        QObject::connect(a, &frmAgent::OEXready,
                         [this, text](bool sta, const QString &c) { events << text("OEXready", sta, c); });
        QObject::connect(a, &frmAgent::RQTready,
                         [this, text](bool sta, const QString &c) { events << text("RQTready", sta, c); });
        QObject::connect(a, &frmAgent::CQSready,
                         [this, text](bool sta, const QString &c) { events << text("CQSready", sta, c); });
    }

    // One tick of the agent's pump, then one of the client.
    void step()
    {
        agent->Timer1_Timer();
        agent->mTesk()->tmrTesk_Timer();
    }
    // The message types in the send queue, oldest first.
    QList<int> codesOf(const TeskQueue &queue) const
    {
        QList<int> codes;
        for (const QueueEntry &entry : queue.entries())
            codes << entry.code;
        return codes;
    }

    FakeCorvaneScript script;
    std::function<QString(const QString &)> hostReply;
    std::unique_ptr<frmAgent> agent;
    QStringList events;
    // The request texts the host received (not the failed sends), in order.
    QStringList received;
};
