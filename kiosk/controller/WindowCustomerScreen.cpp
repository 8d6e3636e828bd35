#include "kiosk/controller/WindowCustomerScreen.h"

#include "kiosk/controller/frmBScreen.h"
#include "kiosk/controller/frmShowAdv.h"

CustomerMovie *WindowCustomerScreen::movie()
{
    return frmBScreen::instance().FlashStart;
}

void WindowCustomerScreen::init()
{
    frmBScreen::instance().init();
}

void WindowCustomerScreen::showOnDisplay()
{
    frmBScreen::instance().showOnDisplay();
}

void WindowCustomerScreen::hideFromDisplay()
{
    frmBScreen::instance().hide();
}

void WindowCustomerScreen::ClearScnVar()
{
    frmBScreen::instance().ClearScnVar();
}

void WindowCustomerScreen::ShowImage(const QString &fname)
{
    frmBScreen::instance().ShowImage(fname);
}

void WindowCustomerScreen::ScnLangSwitch(qint32 lang)
{
    frmBScreen::instance().ScnLangSwitch(lang);
}

qint32 WindowCustomerScreen::currentLanguage() const
{
    return frmBScreen::instance().CurrLang;
}

void WindowCustomerScreen::setTypedNumber(const QString &number)
{
    frmBScreen::instance().TypedNumber = number;
}

void WindowCustomerScreen::setTypedRealAmount(const QString &amount)
{
    frmBScreen::instance().strTypedRealAmt = amount;
}

void WindowCustomerScreen::SelAdScreen()
{
    frmShowAdv::instance().SelAdScreen();
}

void WindowCustomerScreen::showAdvertisements()
{
    frmShowAdv::instance().Show();
}

void WindowCustomerScreen::unloadAdvertisements()
{
    if (frmShowAdv *adverts = frmShowAdv::existingInstance())
        adverts->Unload();
}
