#pragma once

#include "kiosk/controller/engine/CustomerScreen.h"

// The customer's screen as the kiosk shows it: the program-wide customer
// window (frmBScreen) and the advertisements' window (frmShowAdv), each made
// on its first use.
class WindowCustomerScreen : public CustomerScreen
{
public:
    CustomerMovie *movie() override;
    void init() override;
    void showOnDisplay() override;
    void hideFromDisplay() override;
    void ClearScnVar() override;
    void ShowImage(const QString &fname) override;
    void ScnLangSwitch(qint32 lang) override;
    qint32 currentLanguage() const override;
    void setTypedNumber(const QString &number) override;
    void setTypedRealAmount(const QString &amount) override;
    void SelAdScreen() override;
    void showAdvertisements() override;
    void unloadAdvertisements() override;
};
