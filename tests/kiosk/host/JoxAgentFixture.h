#pragma once

#include "FakeCorvane.h"
#include "HostSite.h"
#include "JoxTestFiles.h"

#include "kiosk/host/AgentSettings.h"
#include "kiosk/host/frmAgent.h"
#include "sim/hosts/JoxSim.h"
#include "tools/certs/TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// A started agent whose image host client talks to the simulated Jox host
// over TLS with the machine certificate (the card host side talks to a fake
// link). The client's tick never fires by itself: tests run it with tick().
// Every image host event is recorded as "<event> <code>" in order.
class JoxAgentFixture : public HostSite
{
protected:
    void SetUp() override
    {
        HostSite::SetUp();
        ASSERT_TRUE(certs.isValid());
        QString error;
        ASSERT_TRUE(TestCertificates::create(certs.path(), &error)) << error.toStdString();
        qputenv("ZARN_CERT_DIR", QFile::encodeName(certs.path()));
        ASSERT_TRUE(jox.start(certs.path(), 0, &error)) << error.toStdString();
        const QString section = AgentSettings::JoxSection(SP.strBankCode);
        site.setIni(section, QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        site.setIni(section, QStringLiteral("PortNo"), QString::number(jox.port()));
        site.setIni(section, QStringLiteral("ObjectUrl"), QStringLiteral("/app/"));
        KioskStatus::instance().flags.gtmcurrcutoff = QDateTime(QDate(2026, 3, 5), QTime(18, 0));

        agent = std::make_unique<frmAgent>();
        agent->setTeskLinkFactory(FakeCorvane::factory(&teskScript));
        agent->setJoxTimings(timings());
        auto record = [this](const char *name) {
            return [this, name](const QString &code) { events << QString::fromLatin1(name) + QLatin1Char(' ') + code; };
        };
        QObject::connect(agent.get(), &frmAgent::Paramready, record("Paramready"));
        QObject::connect(agent.get(), &frmAgent::ImageCD, record("ImageCD"));
        QObject::connect(agent.get(), &frmAgent::UploaderEvt, record("UploaderEvt"));
        QObject::connect(agent.get(), &frmAgent::LinkTest, record("LinkTest"));
        agent->init();
        ASSERT_TRUE(agent->mJox());
    }
    void TearDown() override
    {
        agent.reset();
        jox.stop();
        qunsetenv("ZARN_CERT_DIR");
        HostSite::TearDown();
    }

    virtual frmAgent::JoxTimings timings() const
    {
        frmAgent::JoxTimings quiet;
        quiet.clientTickMs = 3600000;
        return quiet;
    }

    void tick() { agent->mJox()->tmrJox_Timer(); }

    QString paramsPath(const QString &name) const { return gSettings.JoxParamsPath + name; }

    QTemporaryDir certs;
    JoxSim jox;
    FakeCorvaneScript teskScript;
    std::unique_ptr<frmAgent> agent;
    QStringList events;
};
