#pragma once

#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/controller/engine/HostAgentAdapter.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/frmAgent.h"
#include "kiosk/host/queue/JoxUploadControl.h"
#include "sim/customer/ScriptedCustomer.h"
#include "tests/kiosk/controller/EngineDoubles.h"
#include "tests/kiosk/controller/KioskDevicePorts.h"
#include "tests/support/TempSite.h"

#include <QStringList>
#include <gtest/gtest.h>

// The screen's transaction commands recorded instead of run.
class RecordingAnswers : public CustomerAnswers
{
public:
    RecordingAnswers(CustomerEngine &engine, QStringList &calls)
        : CustomerAnswers(engine)
        , calls(calls)
    { }

    void CheckAccState(const QString &accNo, const QString &argsState) override
    {
        calls << QStringLiteral("CheckAccState ") + accNo + QLatin1Char(' ') + argsState;
    }
    void BeforeSelPaymentState() override { calls << QStringLiteral("BeforeSelPaymentState"); }
    void ReenteramtOptionState() override { calls << QStringLiteral("ReenteramtOptionState"); }
    void ContinueTransaction() override { calls << QStringLiteral("ContinueTransaction"); }
    void NextTransaction(bool passcutoff) override
    {
        calls << QStringLiteral("NextTransaction ") + (passcutoff ? QStringLiteral("True") : QStringLiteral("False"));
    }
    void SafeOutOfOrder(bool goprint) override
    {
        calls << QStringLiteral("SafeOutOfOrder ") + (goprint ? QStringLiteral("True") : QStringLiteral("False"));
    }
    void PrnCASwImage(bool withImage, int langScn) override
    {
        calls << QStringLiteral("PrnCASwImage ") + (withImage ? QStringLiteral("True ") : QStringLiteral("False "))
                + QString::number(langScn);
    }

private:
    QStringList &calls;
};

// The engine with the screen's transaction commands recorded instead of run,
// and every state it enters listed.
class RecordingMain : public CustomerEngine
{
public:
    RecordingMain(SiteContext &site, const EnginePorts &ports) : CustomerEngine(site, ports)
    {
        useAnswers(std::make_unique<RecordingAnswers>(*this, calls));
        QObject::connect(&machine(), &CustomerStateMachine::stateEntered,
                         [this](CustomerState st) { entered << stateNumber(st); });
    }

    QStringList calls;
    QList<qint32> entered;
};

// A started site, a recording engine and a customer screen whose movie is a
// scripted customer, so that tests can read and write its variables. The
// screen is a recording one without a window.
class ControllerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.isValid() && site.start()) << site.error().toStdString();
        // Time-outs as the program starts with them, until a bring-up loads them.
        // An engine start would start the uploader: a program that ends at once.
        JoxUploadControl::setUploaderProgram(QStringLiteral("/bin/true"));
        main = std::make_unique<RecordingMain>(site.context(), devices.with(agentPort, engineScreen(), host));
        customer = new ScriptedCustomer(scenario);
        showCustomer(customer);
        QObject::connect(&frmLogger::instance(), &frmLogger::NotifyEvent, &logWatcher,
                         [this](const QString &line) { logLines << line; });
    }
    void TearDown() override
    {
        main.reset();
        JoxUploadControl::setUploaderProgram(QString());
    }
    // The screen the engine shows, and the scripted customer put on it.
    virtual CustomerScreen &engineScreen() { return screen; }
    virtual void showCustomer(ScriptedCustomer *movie) { screen.setMovie(movie); }

    // The scenario the scripted customer answers from (set before SetUp).
    CustomerScenario scenario;
    TempSite site;
    frmAgent agent;
    HostAgentAdapter agentPort { agent };
    KioskDevicePorts devices;
    RecordingScreen screen;
    RecordingHost host;
    std::unique_ptr<RecordingMain> main;
    ScriptedCustomer *customer = nullptr;
    QObject logWatcher;
    QStringList logLines;
};
