/*
 * Puts the engine's screen calls through to two windows that are made only when first needed.
 * attach() must come before the first use of either window, since each is built with a part of the
 * engine. Most calls make their window if it is missing, while the plain questions and the
 * unloading of advertisements leave a missing window unmade.
 */
#include "kiosk/controller/WindowCustomerScreen.h"

#include "kiosk/controller/MediaPlayerBackend.h"
#include "kiosk/controller/frmBScreen.h"
#include "kiosk/controller/frmShowAdv.h"

#include <stdexcept>

WindowCustomerScreen::WindowCustomerScreen(SiteContext &site)
    : m_site(site)
{
}

// Defined here because the unique_ptr members need the complete window classes to delete them.
WindowCustomerScreen::~WindowCustomerScreen() = default;

void WindowCustomerScreen::attach(CustomerCommands &commands, IdleReturn &idle)
{
    m_commands = &commands;
    m_idle = &idle;
}

frmBScreen &WindowCustomerScreen::customerWindow()
{
    if (!m_window) {
        // Dereferencing a null command pointer would be undefined, so a wrong start order ends in
        // an exception that names it.
        if (!m_commands)
            throw std::logic_error("the customer window was asked for before the engine was made");
        // The window gets a callback and not the advertisement window itself, which may not exist
        // yet or may be gone by the time it is called.
        m_window = std::make_unique<frmBScreen>(m_site, *m_commands, [this] { unloadAdvertisements(); });
    }
    return *m_window;
}

frmShowAdv &WindowCustomerScreen::adverts()
{
    if (!m_adverts) {
        if (!m_idle)
            throw std::logic_error("the advertisements were asked for before the engine was made");
        m_adverts = std::make_unique<frmShowAdv>(m_site, *m_idle, new MediaPlayerBackend);
    }
    return *m_adverts;
}

void WindowCustomerScreen::releaseWindows()
{
    // The advertisements go first. If the customer window calls its unload callback while closing,
    // it finds m_adverts null and does nothing. A later call to customerWindow() or adverts()
    // would make a new window, so this belongs at the very end.
    m_adverts.reset();
    m_window.reset();
}

CustomerMovie *WindowCustomerScreen::movie()
{
    return customerWindow().FlashStart;
}

void WindowCustomerScreen::init()
{
    customerWindow().init();
}

void WindowCustomerScreen::showOnDisplay()
{
    customerWindow().showOnDisplay();
}

void WindowCustomerScreen::hideFromDisplay()
{
    customerWindow().hide();
}

void WindowCustomerScreen::ClearScnVar()
{
    customerWindow().ClearScnVar();
}

void WindowCustomerScreen::ShowImage(const QString &fname)
{
    customerWindow().ShowImage(fname);
}

void WindowCustomerScreen::ScnLangSwitch(qint32 lang)
{
    customerWindow().ScnLangSwitch(lang);
}

// A window not made yet has loaded no movie.
qint32 WindowCustomerScreen::currentLanguage() const
{
    return m_window ? m_window->CurrLang : 0;
}

void WindowCustomerScreen::setTypedNumber(const QString &number)
{
    customerWindow().TypedNumber = number;
}

void WindowCustomerScreen::setTypedAmount(const QString &amount)
{
    customerWindow().strTypedAmt = amount;
}

void WindowCustomerScreen::setTypedRealAmount(const QString &amount)
{
    customerWindow().strTypedRealAmt = amount;
}

void WindowCustomerScreen::SelAdScreen()
{
    adverts().SelAdScreen();
}

bool WindowCustomerScreen::advertisementsAvailable() const
{
    // Does not make the window, so the answer is false until SelAdScreen() or another call to
    // adverts() has done so.
    return m_adverts && m_adverts->AdsAvailable;
}

void WindowCustomerScreen::showAdvertisements()
{
    adverts().Show();
}

void WindowCustomerScreen::unloadAdvertisements()
{
    // Cards and the customer window ask for this at any time, so having no advertisement window is
    // a normal case.
    if (m_adverts)
        m_adverts->Unload();
}
