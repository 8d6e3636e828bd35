#pragma once

#include "kiosk/controller/engine/CustomerScreen.h"

#include <memory>

class CustomerCommands;
class IdleReturn;
struct SiteContext;
class frmBScreen;
class frmShowAdv;

// The customer's screen as the kiosk shows it: the customer window
// (frmBScreen) and the advertisements' window (frmShowAdv), each made on its
// first use with what it sends the engine.
class WindowCustomerScreen : public CustomerScreen
{
public:
    explicit WindowCustomerScreen(SiteContext &site);
    ~WindowCustomerScreen() override;

    // What the windows send: the engine's commands and its return to idle.
    // Given once the engine is made, before a window is asked for.
    void attach(CustomerCommands &commands, IdleReturn &idle);

    frmBScreen &customerWindow();
    frmShowAdv &adverts();
    // The advertisements' window when it has been made, else nullptr.
    frmShowAdv *existingAdverts() const { return m_adverts.get(); }
    // Closes both windows (the program's end, before the application goes).
    void releaseWindows();

    CustomerMovie *movie() override;
    void init() override;
    void showOnDisplay() override;
    void hideFromDisplay() override;
    void ClearScnVar() override;
    void ShowImage(const QString &fname) override;
    void ScnLangSwitch(qint32 lang) override;
    qint32 currentLanguage() const override;
    void setTypedNumber(const QString &number) override;
    void setTypedAmount(const QString &amount) override;
    void setTypedRealAmount(const QString &amount) override;
    void SelAdScreen() override;
    bool advertisementsAvailable() const override;
    void showAdvertisements() override;
    void unloadAdvertisements() override;

private:
    SiteContext &m_site;
    CustomerCommands *m_commands = nullptr;
    IdleReturn *m_idle = nullptr;
    std::unique_ptr<frmBScreen> m_window;
    std::unique_ptr<frmShowAdv> m_adverts;
};
