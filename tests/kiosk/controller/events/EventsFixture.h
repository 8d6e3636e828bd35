#pragma once

#include "kiosk/controller/engine/CardReaderEventAdapter.h"
#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/controller/engine/HostAgentEventAdapter.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/host/TeskCodes.h"
#include "kiosk/host/frmAgent.h"
#include "kiosk/host/queue/JoxUploadControl.h"
#include "platform/Clock.h"
#include "sim/customer/ScriptedCustomer.h"
#include "tests/kiosk/controller/EngineAgentPorts.h"
#include "tests/kiosk/controller/EngineDoubles.h"
#include "tests/support/FakePowerControl.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/RecordingHostExceptionSink.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TempSite.h"

#include <QFile>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// A started site on a fake clock, the engine on sound fake devices (a
// scanner that comes up and reports, a card reader that comes up), a real
// host agent that never connects, a recording screen and host; the states
// the engine enters listed; the power control, the host's exception
// requests and the message boxes recorded; the uploader a program that ends
// at once.
class EventsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.isValid() && site.start()) << site.error().toStdString();
        Clock::setInstance(&clock);
        KioskStatus::instance().flags = ProgramFlags {};
        JoxUploadControl::setUploaderProgram(QStringLiteral("/bin/true"));
        devices.scanner.onInit = [this] {
            QTimer::singleShot(0, main.get(), [this] {
                if (ScannerEvents *events = devices.scanner.events())
                    events->mScanner_EndOfProcessing();
            });
        };
        makeMain();
        ClearTrans(main->deposit());
        customer = new ScriptedCustomer(CustomerScenario {});
        screen.setMovie(customer);
    }

    // A new engine on the given agent (the test's by default), the fake
    // devices, screen and host. Every agent installs itself as the exception
    // sink; the test listens instead.
    void makeMain(frmAgent *with = nullptr)
    {
        main.reset();
        main = std::make_unique<CustomerEngine>(site.context(), devices.with(agentPorts.portFor(with), screen, engineHost));
        entered.clear();
        QObject::connect(&main->machine(), &CustomerStateMachine::stateEntered,
            [this](CustomerState st) { entered << stateNumber(st); });
        HostExceptionSink::setInstance(&sink);
    }
    void TearDown() override
    {
        main.reset();
        agentPorts.release();
        JoxUploadControl::setUploaderProgram(QString());
        Clock::setInstance(nullptr);
        KioskStatus::instance().flags = ProgramFlags {};
    }

    // Puts the machine in a state without running the state's work.
    void putInState(qint32 st)
    {
        main->machine().state = CustomerState(st);
        main->machine().NextState = CustomerState(st);
    }
    // The engine was started (the operator's Run) without its devices.
    void engineStarted() { main->EngineIsRunning = true; }

    // The event log's rows since the start, as "severity code".
    QStringList events() const
    {
        QStringList rows;
        const Recordset rs = GetRst(*gSettings.DBConn,
                                    QStringLiteral("SELECT SEVE_LEVEL, EXCEP_CODE FROM EVENT_LOG ORDER BY rowid"), {});
        for (const QVariantList &row : rs.rows())
            rows << row.at(0).toString() + QLatin1Char(' ') + row.at(1).toString();
        return rows;
    }

    // The card host messages the agent was asked for, by queue type code.
    static QList<int> sendQueueOf(const frmAgent &from)
    {
        QList<int> codes;
        for (const QueueEntry &entry : from.sendQueue().entries())
            codes << entry.code;
        return codes;
    }
    QList<int> agentSendQueue() const { return sendQueueOf(agent); }
    QList<int> agentInternalQueue() const
    {
        QList<int> codes;
        for (const QueueEntry &entry : agent.internalQueue().entries())
            codes << entry.code;
        return codes;
    }
    // Everything in the journal part that is open now.
    static QString journalText()
    {
        QFile file(CurrentJournalPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    TempSite site;
    FakeClock clock { QDateTime(QDate(2026, 3, 1), QTime(10, 17, 0)) };
    FakePowerControl power;
    RecordingHostExceptionSink sink;
    RecordingPrompter prompter;
    LogRecorder log;
    frmAgent agent;
    EngineAgentPorts agentPorts { agent };
    FakeDevicePorts devices;
    RecordingScreen screen;
    RecordingHost engineHost;
    std::unique_ptr<CustomerEngine> main;
    QList<qint32> entered;
    ScriptedCustomer *customer = nullptr;
};
