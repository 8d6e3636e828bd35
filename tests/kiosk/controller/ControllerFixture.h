#pragma once

#include "kiosk/controller/ScreenServices.h"
#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/queue/JoxUploadControl.h"
#include "sim/customer/ScriptedCustomer.h"
#include "tests/kiosk/controller/EngineDoubles.h"
#include "tests/support/TempSite.h"

#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

// The engine with its transaction procedures recorded instead of run, and
// every state it enters listed.
class RecordingMain : public CustomerEngine
{
public:
    QStringList calls;
    QList<qint32> entered;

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
    void NextBussDateOption(bool accp) override
    {
        calls << QStringLiteral("NextBussDateOption ") + (accp ? QStringLiteral("True") : QStringLiteral("False"));
    }
    void CancelTransaction() override { calls << QStringLiteral("CancelTransaction"); }
    void ExitTransaction() override { calls << QStringLiteral("ExitTransaction"); }
    void SafeOutOfOrder(bool goprint) override
    {
        calls << QStringLiteral("SafeOutOfOrder ") + (goprint ? QStringLiteral("True") : QStringLiteral("False"));
    }
    void PrnCASwImage(bool withImage, int langScn) override
    {
        calls << QStringLiteral("PrnCASwImage ") + (withImage ? QStringLiteral("True ") : QStringLiteral("False "))
                + QString::number(langScn);
    }

    // The screen's commands and the state driver are tested apart from what
    // the cheque stage's states do on entry.
    bool ChequeStageState(qint32) override { return false; }
    // States that are only entered, without their work: the welcome, the
    // return to idle and the account choice lead on to further states, which
    // the tests of the screens do not follow.
    QSet<qint32> enterOnly { 1, 1001, 1003 };

    void PANELTIMEOUT() override
    {
        entered << NextState;
        if (enterOnly.contains(NextState)) {
            PrevState = state;
            state = NextState;
            return;
        }
        CustomerEngine::PANELTIMEOUT();
    }
};

// The services of the rest of the kiosk, recorded.
class RecordingServices : public ScreenServices
{
public:
    RecordingServices() { ScreenServices::setInstance(this); }
    ~RecordingServices() override { ScreenServices::setInstance(nullptr); }

    QStringList journal;
    QStringList calls;
    QHash<QString, QString> named;
    QHash<QString, int> timers;
    bool printerWorking = true;
    bool referenceAccepted = true;
    Account transAcc;
    QString type;
    QString refNo;
    qint64 amount = 0;
    qint64 reentered = -1;
    Account primary { QStringLiteral("1234567890"), 2 };
    Account secondary1 { QStringLiteral("2222222222"), 2 };
    Account secondary2 { QStringLiteral("3333333333"), 3 };
    bool hasSecondary = false;
    bool holderNameCleared = false;
    bool secondaryFlagsCleared = false;

    void WriteJournal(const QString &text) override { journal << text; }
    void SetNVR(const QString &name, const QString &value) override { named.insert(name, value); }
    void LogException(const QString &msgType, const QString &severity, const QString &code, const QString &) override
    {
        calls << QStringLiteral("LogException ") + msgType + QLatin1Char(' ') + severity + QLatin1Char(' ') + code;
    }
    QString FormatAmount(const QString &prefix, qint64 cents) override
    {
        return prefix + QLocale(QLocale::English).toString(double(cents) / 100.0, 'f', 2);
    }
    QString FormatAccNo2(const QString &number, int) override { return number; }
    bool GenericAccountCheck(const QString &accNo, const QString &ref) override
    {
        calls << QStringLiteral("GenericAccountCheck ") + accNo + QLatin1Char(' ') + ref;
        return referenceAccepted;
    }
    int TimerSeconds(const QString &code) override { return timers.value(code); }
    void sendCQDC(const QString &messageType, const QString &completionCode) override
    {
        calls << QStringLiteral("sendCQDC ") + messageType + QLatin1Char(' ') + completionCode;
    }
    bool receiptPrinterWorking() override { return printerWorking; }
    Account transAccount() override { return transAcc; }
    void setTransAccount(const Account &account) override { transAcc = account; }
    QString transType() override { return type; }
    void setTransType(const QString &t) override { type = t; }
    QString transRefNo() override { return refNo; }
    void setTransRefNo(const QString &r) override { refNo = r; }
    qint64 transAmount() override { return amount; }
    void setTransAmount(qint64 cents) override { amount = cents; }
    void setReenteredAmount(qint64 cents) override { reentered = cents; }
    Account cardPrimaryAccount() override { return primary; }
    Account cardSecondaryAccount(int which) override { return which == 1 ? secondary1 : secondary2; }
    bool cardHasSecondaryAccount() override { return hasSecondary; }
    void clearCardHasSecondaryAccount() override { hasSecondary = false; }
    void clearCardSecondaryFlags() override { secondaryFlagsCleared = true; }
    void clearCardHolderName() override { holderNameCleared = true; }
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
        TimerSeconds = SystemTimerSeconds {};
        // An engine start would start the uploader: a program that ends at once.
        JoxUploadControl::setUploaderProgram(QStringLiteral("/bin/true"));
        main = std::make_unique<RecordingMain>();
        main->setHost(&host);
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
    // Puts the scripted customer on the screen the engine shows.
    virtual void showCustomer(ScriptedCustomer *movie)
    {
        screen.setMovie(movie);
        main->setScreen(&screen);
    }

    // The scenario the scripted customer answers from (set before SetUp).
    CustomerScenario scenario;
    TempSite site;
    RecordingServices services;
    RecordingScreen screen;
    RecordingHost host;
    std::unique_ptr<RecordingMain> main;
    ScriptedCustomer *customer = nullptr;
    QObject logWatcher;
    QStringList logLines;
};
