#include "tests/kiosk/controller/engine/EngineFixture.h"

#include "kiosk/host/AgentSettings.h"
#include "platform/WaitUntil.h"
#include "sim/hosts/JoxSim.h"
#include "sim/hosts/TeskSim.h"
#include "tests/support/FakeClockSetter.h"
#include "tools/certs/TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A file that cannot be opened gives an empty array, just as an empty file does, so startHosts
// checks the content before it starts the host.
QByteArray demoJoxFile(const QString &name)
{
    QFile file(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../../../data/demo/jox/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The online start against both simulated hosts over TLS, with the machine
// certificate, a scanner that reports, and the host's clock taken over by a
// fake clock setter.
class StartUpChainTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        host.online = true;
        reportingScanner();
        watchLog();
    }
    void TearDown() override
    {
        EngineFixture::TearDown();
        tesk.stop();
        jox.stop();
        // The variable belongs to the whole process. Left set, it would still name the directory
        // that is deleted along with certs.
        qunsetenv("ZARN_CERT_DIR");
    }

    // Returns void because the ASSERT macros leave the function by a plain return.
    void startHosts(int machineCertificateDays, const TeskScenario &teskScenario = {})
    {
        ASSERT_TRUE(certs.isValid());
        TestCertificateOptions options;
        options.machineValidDays = machineCertificateDays;
        QString error;
        ASSERT_TRUE(TestCertificates::create(certs.path(), &error, options)) << error.toStdString();
        qputenv("ZARN_CERT_DIR", QFile::encodeName(certs.path()));

        tesk.setScenario(teskScenario);
        ASSERT_TRUE(tesk.start(certs.path(), 0, &error)) << error.toStdString();
        JoxScenario files;
        for (const QString &name : { QStringLiteral("KV_CQ_BK_BR.DAT"), QStringLiteral("KV_CQ_TC.DAT") }) {
            files.files.insert(name, demoJoxFile(name));
            ASSERT_FALSE(files.files.value(name).isEmpty()) << name.toStdString();
        }
        // The sorter groups of the days the host's cut-off can name.
        for (int day = -1; day <= 3; ++day) {
            // Dates follow the real clock and run from yesterday to three days ahead. On 2 March
            // 2026, day 0 gives KV20260302_0001_SRT_GP.DAT. With the two fixed files the host
            // offers seven files.
            const QDate date = QDate::currentDate().addDays(day);
            files.files.insert(QStringLiteral("KV") + date.toString(QStringLiteral("yyyyMMdd"))
                                   + QStringLiteral("_0001_SRT_GP.DAT"),
                               "SRTGRP0001DM000010000999900000000\r\n");
        }
        jox.setScenario(files);
        ASSERT_TRUE(jox.start(certs.path(), 0, &error)) << error.toStdString();

        // The ports are read from the running simulators, so these settings can only be written
        // after both have started.
        site.setIni(QStringLiteral("TESKPARAMS"), QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        site.setIni(QStringLiteral("TESKPARAMS"), QStringLiteral("PortNo"), QString::number(tesk.port()));
        site.setIni(QStringLiteral("TESKPARAMS"), QStringLiteral("ObjectUrl"), QStringLiteral("/tesk"));
        const QString joxSection = AgentSettings::JoxSection(SP.strBankCode);
        site.setIni(joxSection, QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        site.setIni(joxSection, QStringLiteral("PortNo"), QString::number(jox.port()));
        site.setIni(joxSection, QStringLiteral("ObjectUrl"), QStringLiteral("/app/"));

        // These intervals are in milliseconds and small against the 30000 ms that broughtUp waits.
        frmAgent::TeskTimings fast;
        fast.idleMs = 10;
        fast.afterReplyMs = 10;
        fast.parkedMs = 50;
        fast.clientTickMs = 10;
        agent.setTeskTimings(fast);
        frmAgent::JoxTimings joxFast;
        joxFast.clientTickMs = 20;
        agent.setJoxTimings(joxFast);
    }

    // Each bring-up of the devices brings the scanner up once.
    int bringUps() const { return int(devices.scanner.calls.count(QStringLiteral("init True"))); }
    int count(const QString &exception) { return int(exceptions().count(exception)); }
    // Waits until the bring-up has armed its state, bounded.
    bool broughtUp()
    {
        // The scanner call alone does not show that a next state is pending; the running Timer1
        // does. Waiting for both keeps the tests from reading NextState too early.
        return waitUntil(
            [this] { return bringUps() > 0 && main->machine().Timer1->isActive(); }, 30000);
    }

    FakeClockSetter clockSetter { &clock };
    // Declared before the simulators and so destroyed after them: the directory with their
    // certificates outlives both hosts.
    QTemporaryDir certs;
    TeskSim tesk;
    JoxSim jox;
};

TEST_F(StartUpChainTest, GoodAnswersBringTheDevicesUpOnce)
{
    // 825 days lie far outside the ninety-day warning, so S 2259 must not be logged here.
    startHosts(825);
    main->StartEngine();
    ASSERT_TRUE(broughtUp()) << logLines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(bringUps(), 1);
    EXPECT_EQ(stateNumber(main->machine().NextState), 1001);
    EXPECT_EQ(count(QStringLiteral("I 2037")), 1);
    EXPECT_EQ(count(QStringLiteral("S 2259")), 0);
    EXPECT_EQ(jox.downloads().size(), 3);
    // The parameter request followed the start exception.
    QStringList types;
    for (const QByteArray &message : tesk.messages())
        types << QString::fromLatin1(message.left(4));
    // Guards the two at() calls below, which need an index within the list. Messages after the
    // second are left unchecked.
    ASSERT_GE(types.size(), 2);
    EXPECT_EQ(types.at(0), QStringLiteral("AOEX"));
    EXPECT_EQ(types.at(1), QStringLiteral("ARAD"));
}

// A certificate near its end is reported but does not hold up the start: the pending state is
// 1001, as with the long-lived one.
TEST_F(StartUpChainTest, CertificateExpiringWithinNinetyDaysIsReportedOnce)
{
    startHosts(30);
    // The certificates start now, by the real clock.
    clock.set(QDateTime::currentDateTime());
    main->StartEngine();
    ASSERT_TRUE(broughtUp());
    EXPECT_EQ(bringUps(), 1);
    EXPECT_EQ(count(QStringLiteral("S 2259")), 1);
    EXPECT_EQ(stateNumber(main->machine().NextState), 1001);
}

// A refusal cuts the chain short: no ARAD message, no download and no I 2037. The scanner is still
// brought up once and a state is still armed, which is why broughtUp serves here too.
TEST_F(StartUpChainTest, RejectedStartExceptionEndsTheChainOutOfService)
{
    TeskScenario refusing;
    refusing.setReplies(QStringLiteral("AOEX"), { HostReplyStep::withText("{TERM}{DATETIME}{PROC}9001") });
    startHosts(825, refusing);
    main->StartEngine();
    ASSERT_TRUE(broughtUp());
    EXPECT_EQ(bringUps(), 1);
    EXPECT_TRUE(stateNumber(main->machine().NextState) == 99
        || stateNumber(main->machine().NextState) == 100)
        << stateNumber(main->machine().NextState);
    EXPECT_EQ(count(QStringLiteral("I 2037")), 0);
    EXPECT_TRUE(jox.downloads().isEmpty());
    for (const QByteArray &message : tesk.messages())
        EXPECT_FALSE(message.startsWith("ARAD"));
}

} // namespace
