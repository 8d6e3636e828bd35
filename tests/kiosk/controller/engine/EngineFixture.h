#pragma once

#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/controller/engine/HostAgentAdapter.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/PocketBookkeeping.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/TeskCodes.h"
#include "kiosk/host/frmAgent.h"
#include "kiosk/host/queue/JoxUploadControl.h"
#include "platform/Clock.h"
#include "sim/customer/ScriptedCustomer.h"
#include "tests/kiosk/controller/EngineDoubles.h"
#include "tests/support/TempSite.h"

#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// A started site at a fixed time (a Monday), the engine on fake devices, a
// host agent that never connects, and a scripted customer on a recording
// screen; the operator chose to start off line, the uploader is a program
// that ends at once, and the time-outs are those the program starts with.
// The states the engine enters are listed.
class EngineFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Clock::setInstance(&clock);
        ASSERT_TRUE(site.isValid() && site.start()) << site.error().toStdString();
        JoxUploadControl::setUploaderProgram(QStringLiteral("/bin/true"));
        KioskStatus::instance().flags.HostOnline = false;
        KioskStatus::instance().flags.blnPassCutOff = false;
        KioskStatus::instance().pockets.blnAllBinFull = false;
        KioskStatus::instance().pockets.blnRetBinFull = false;
        gSettings.CutOffHour = 17;
        gSettings.CutOffMinute = 0;
        host.online = false;
        customer = new ScriptedCustomer(scenario);
        screen.setMovie(customer);
        makeMain();
    }
    void TearDown() override
    {
        if (main)
            main->StopEngine();
        main.reset();
        JoxUploadControl::setUploaderProgram(QString());
        Clock::setInstance(nullptr);
    }

    // A new engine on the fixture's devices, agent, screen and host.
    void makeMain()
    {
        main.reset();
        main = std::make_unique<CustomerEngine>(site.context(), devices.with(agentPort, screen, host));
        entered.clear();
        QObject::connect(&main->machine(), &CustomerStateMachine::stateEntered,
            [this](CustomerState st) { entered << stateNumber(st); });
    }

    // A scanner that comes up and reports itself, the first time after the
    // bring-up has started waiting for it.
    void reportingScanner()
    {
        devices.scanner.comesUp = true;
        devices.scanner.onInit = [this] {
            QTimer::singleShot(0, main.get(), [this] {
                if (ScannerEvents *events = devices.scanner.events())
                    events->mScanner_EndOfProcessing();
            });
        };
    }
    // A scanner that does not come up.
    void absentScanner()
    {
        devices.scanner.comesUp = false;
        devices.scanner.onInit = nullptr;
    }
    // A card reader that is not there: it reports its failure as it is
    // brought up, as the kiosk's reader does.
    void absentCardReader()
    {
        devices.cardReader.comesUp = false;
        devices.cardReader.onInit = [this] {
            if (CardReaderEvents *events = devices.cardReader.events())
                events->mCardReader_CardFailure(QStringLiteral("No Card Reader found.."));
        };
    }

    // The exceptions recorded, oldest first: severity and code ("H 2136").
    QStringList exceptions()
    {
        QStringList found;
        Recordset rs = GetRst(*gSettings.DBConn,
                              QStringLiteral("SELECT SEVE_LEVEL, EXCEP_CODE FROM EVENT_LOG ORDER BY rowid"));
        for (; rs.hasRows() && !rs.EOF_(); rs.MoveNext())
            found << rs[0].toString() + QLatin1Char(' ') + rs[1].toString();
        return found;
    }
    void execute(const QString &sql, const QVariantList &params = {})
    {
        ASSERT_TRUE(gSettings.DBConn->execute(sql, params, QStringLiteral("test")));
    }
    // Runs the pending countdown out.
    void runCountdown()
    {
        for (int i = 0; i < 1000 && main->machine().Timer1->isActive(); ++i)
            main->machine().Timer1_Timer();
    }
    void tick(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            main->machine().Timer1_Timer();
    }
    bool logged(const QString &text) const
    {
        for (const QString &line : logLines)
            if (line.contains(text))
                return true;
        return false;
    }
    // Everything in the journal part that is open now.
    static QString journalText()
    {
        QFile file(CurrentJournalPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    void watchLog()
    {
        QObject::connect(&frmLogger::instance(), &frmLogger::NotifyEvent, &logWatcher,
                         [this](const QString &line) { logLines << line; });
    }
    // The completion codes queued for the card host.
    QStringList completionsSent() const
    {
        QStringList codes;
        for (const QueueEntry &entry : agent.sendQueue().entries())
            if (entry.code == QueueCQC)
                codes << entry.text.mid(27, 4);
        return codes;
    }

    FakeClock clock { QDateTime(QDate(2025, 1, 6), QTime(10, 0, 0)) }; // a Monday
    TempSite site;
    CustomerScenario scenario;
    frmAgent agent;
    HostAgentAdapter agentPort { agent };
    FakeDevicePorts devices;
    RecordingScreen screen;
    RecordingHost host;
    std::unique_ptr<CustomerEngine> main;
    QList<qint32> entered;
    ScriptedCustomer *customer = nullptr;
    QObject logWatcher;
    QStringList logLines;
};
