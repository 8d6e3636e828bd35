#pragma once

#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/controller/engine/HostAgentAdapter.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ProgramFlags.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/host/frmAgent.h"
#include "platform/Clock.h"
#include "sim/customer/ScriptedCustomer.h"
#include "tests/kiosk/controller/EngineDoubles.h"
#include "tests/kiosk/controller/KioskDevicePorts.h"
#include "tests/support/FakePowerControl.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/RecordingHostExceptionSink.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TempSite.h"

#include <QStringList>
#include <gtest/gtest.h>

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// The engine with its start and stop and the transaction's procedures
// recorded instead of run, the card validation answering a set result, and
// every state it enters listed.
class EventsMain : public CustomerEngine
{
public:
    using CustomerEngine::CustomerEngine;

    QStringList calls;
    QList<qint32> entered;
    bool machineOK = true;
    QString cardResult = QStringLiteral("SUCCESS");

    void StartEngine() override
    {
        calls << QStringLiteral("StartEngine");
        EngineIsRunning = true;
    }
    void StopEngine() override
    {
        calls << QStringLiteral("StopEngine");
        EngineIsRunning = false;
    }
    void RevEngine() override { calls << QStringLiteral("RevEngine"); }
    bool IsMachineOK() override
    {
        calls << QStringLiteral("IsMachineOK");
        return machineOK;
    }
    bool KelvCutoffHandling() override
    {
        calls << QStringLiteral("KelvCutoffHandling");
        return true;
    }
    void OpenTransaction() override { calls << QStringLiteral("OpenTransaction"); }
    void TESKOUTOFORDER(bool withReceipt) override
    {
        calls << QStringLiteral("TESKOUTOFORDER ") + (withReceipt ? QStringLiteral("True") : QStringLiteral("False"));
    }
    void CancelTransactionPrint() override { calls << QStringLiteral("CancelTransactionPrint"); }
    bool initTrans() override
    {
        calls << QStringLiteral("initTrans");
        return true;
    }
    void ClearTransaction() override { calls << QStringLiteral("ClearTransaction"); }
    void IMAGEFAILEDHANDLING() override { calls << QStringLiteral("IMAGEFAILEDHANDLING"); }
    void PrintAttemptSummary() override { calls << QStringLiteral("PrintAttemptSummary"); }
    void CancelTransaction() override { calls << QStringLiteral("CancelTransaction"); }
    void ExitTransaction() override { calls << QStringLiteral("ExitTransaction"); }
    void NextTransaction(bool passcutoff) override
    {
        calls << QStringLiteral("NextTransaction ") + (passcutoff ? QStringLiteral("True") : QStringLiteral("False"));
    }
    void SafeOutOfOrder(bool goprint) override
    {
        calls << QStringLiteral("SafeOutOfOrder ") + (goprint ? QStringLiteral("True") : QStringLiteral("False"));
    }
    QString validateCard(const QString &, const QString &, const QString &) override
    {
        calls << QStringLiteral("ValidateCard");
        return cardResult;
    }

    // Puts the machine in a state without running the state's work.
    void putInState(qint32 st)
    {
        state = st;
        NextState = st;
    }

protected:
    void PANELTIMEOUT() override
    {
        PrevState = state;
        state = NextState;
        entered << state;
    }
    void EndProgram() override { calls << QStringLiteral("EndProgram"); }
};

// A started site on a fake clock, the recording engine with a real host
// agent (never connected) on a recording screen and host, the power control,
// the host's exception requests and the message boxes recorded.
class EventsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.isValid() && site.start()) << site.error().toStdString();
        Clock::setInstance(&clock);
        gFlags = ProgramFlags {};
        makeMain();
        ClearTrans(main->deposit());
        customer = new ScriptedCustomer(CustomerScenario {});
        screen.setMovie(customer);
    }

    // A new engine on the given agent (the test's by default), screen and
    // host. Every agent installs itself as the exception sink; the test
    // listens instead.
    virtual void makeMain(frmAgent *with = nullptr)
    {
        main.reset();
        caseAgentPort.reset();
        HostAgentPort *port = &agentPort;
        if (with) {
            caseAgentPort = std::make_unique<HostAgentAdapter>(*with);
            port = caseAgentPort.get();
        }
        main = std::make_unique<EventsMain>(devices.with(*port, screen, engineHost));
        HostExceptionSink::setInstance(&sink);
    }
    void TearDown() override
    {
        main.reset();
        caseAgentPort.reset();
        Clock::setInstance(nullptr);
        gFlags = ProgramFlags {};
    }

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
    QList<int> agentSendQueue() const
    {
        QList<int> codes;
        for (const QueueEntry &entry : agent.sendQueue().entries())
            codes << entry.code;
        return codes;
    }
    QList<int> agentInternalQueue() const
    {
        QList<int> codes;
        for (const QueueEntry &entry : agent.internalQueue().entries())
            codes << entry.code;
        return codes;
    }

    TempSite site;
    FakeClock clock { QDateTime(QDate(2026, 3, 1), QTime(10, 17, 0)) };
    FakePowerControl power;
    RecordingHostExceptionSink sink;
    RecordingPrompter prompter;
    LogRecorder log;
    frmAgent agent;
    HostAgentAdapter agentPort { agent };
    std::unique_ptr<HostAgentAdapter> caseAgentPort;
    KioskDevicePorts devices;
    RecordingScreen screen;
    RecordingHost engineHost;
    std::unique_ptr<EventsMain> main;
    ScriptedCustomer *customer = nullptr;
};
