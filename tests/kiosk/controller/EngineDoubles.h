#pragma once

#include "kiosk/controller/engine/CustomerMovie.h"
#include "kiosk/controller/engine/CustomerCommands.h"
#include "kiosk/controller/engine/CustomerScreen.h"
#include "kiosk/controller/engine/EngineHost.h"
#include "kiosk/foundation/ProgramSettings.h"

#include <QStringList>

#include <memory>

// The customer's screen without a window: it holds the movie (the scripted
// customer of a test), does to the movie what the kiosk's screen does, and
// records the rest.
class RecordingScreen : public CustomerScreen
{
public:
    // Takes the movie over; a fresh movie has no language until one is loaded.
    void setMovie(CustomerMovie *movie)
    {
        m_movie.reset(movie);
        language = 0;
    }
    CustomerMovie *movie() override { return m_movie.get(); }
    void init() override { ScnLangSwitch(1); }
    void showOnDisplay() override { shown = true; }
    void hideFromDisplay() override { shown = false; }
    void ClearScnVar() override { clearTypedFields(*m_movie); }
    void ShowImage(const QString &fname) override { images << fname; }
    void ScnLangSwitch(qint32 lang) override
    {
        if (lang == language)
            return;
        language = lang == 1 ? 1 : 2;
        m_movie->LoadMovie(gSettings.ScreenPath + movieFileName(language));
    }
    qint32 currentLanguage() const override { return language; }
    void setTypedNumber(const QString &number) override { typedNumber = number; }
    void setTypedRealAmount(const QString &amount) override { typedRealAmount = amount; }
    void SelAdScreen() override { adverts << QStringLiteral("SelAdScreen"); }
    void showAdvertisements() override { adverts << QStringLiteral("show"); }
    void unloadAdvertisements() override { adverts << QStringLiteral("unload"); }

    bool shown = false;
    qint32 language = 0;
    QString typedNumber;
    QString typedRealAmount;
    // The names ShowImage was given, and what was asked of the advertisements.
    QStringList images;
    QStringList adverts;

private:
    std::unique_ptr<CustomerMovie> m_movie;
};

// The program around the engine without a window: the operator's choices as
// a test sets them, and what the engine asked of it.
class RecordingHost : public EngineHost
{
public:
    bool hostOnlineChosen() const override { return online; }
    bool customerScreenChosen() const override { return screenChosen; }
    void stepBackForCustomerScreen() override { calls << QStringLiteral("stepBackForCustomerScreen"); }
    void setBusy(bool on) override { busy = on; }
    void showSupervisorMenu() override { calls << QStringLiteral("showSupervisorMenu"); }
    void endProgram() override { calls << QStringLiteral("endProgram"); }

    bool online = true;
    bool screenChosen = true;
    bool busy = false;
    QStringList calls;
};

// The engine's commands as the customer's screen sends them, recorded: each
// call by its name and values.
class RecordingCommands : public CustomerCommands
{
public:
    qint32 currentState() const override { return state; }
    void SendTimeout(qint32 ST) override { calls << QStringLiteral("SendTimeout %1").arg(ST); }
    void SetTimeout(qint32 ST, qint16 sec) override { calls << QStringLiteral("SetTimeout %1 %2").arg(ST).arg(sec); }
    void ResetTimeout() override { calls << QStringLiteral("ResetTimeout"); }
    void CheckAccState(const QString &accNo, const QString &argsState) override
    {
        calls << QStringLiteral("CheckAccState ") + accNo + QLatin1Char(' ') + argsState;
    }
    void BeforeSelPaymentState() override { calls << QStringLiteral("BeforeSelPaymentState"); }
    void ReenteramtOptionState() override { calls << QStringLiteral("ReenteramtOptionState"); }
    void ContinueTransaction() override { calls << QStringLiteral("ContinueTransaction"); }
    void NextTransaction(bool passcutoff) override { calls << QStringLiteral("NextTransaction ") + yes(passcutoff); }
    void SafeOutOfOrder(bool goprint) override { calls << QStringLiteral("SafeOutOfOrder ") + yes(goprint); }
    void PrnCASwImage(bool withImage, int langScn) override
    {
        calls << QStringLiteral("PrnCASwImage ") + yes(withImage) + QLatin1Char(' ') + QString::number(langScn);
    }
    bool retryExceeded() const override { return retriesUsedUp; }
    void confirmAmount(const QString &typed) override { calls << QStringLiteral("confirmAmount ") + typed; }
    bool confirmReference(const QString &typed) override
    {
        calls << QStringLiteral("confirmReference ") + typed;
        return referenceAccepted;
    }
    void confirmReenteredAmount(const QString &typed) override
    {
        calls << QStringLiteral("confirmReenteredAmount ") + typed;
    }
    void confirmGoingOn(bool afterNextBusinessDateNotice) override
    {
        calls << QStringLiteral("confirmGoingOn ") + yes(afterNextBusinessDateNotice);
    }
    void selectAccount(const QString &which) override { calls << QStringLiteral("selectAccount ") + which; }
    void cancel(const QString &screenName) override { calls << QStringLiteral("cancel ") + screenName; }

    QStringList calls;
    qint32 state = 0;
    bool retriesUsedUp = false;
    bool referenceAccepted = true;

private:
    static QString yes(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }
};
