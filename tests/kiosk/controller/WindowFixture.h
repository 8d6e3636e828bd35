#pragma once

#include "kiosk/controller/WindowCustomerScreen.h"
#include "kiosk/controller/frmBScreen.h"
#include "kiosk/controller/frmShowAdv.h"

#include "tests/kiosk/controller/ControllerFixture.h"

// The recording engine with the kiosk's own customer window as its screen,
// the scripted customer as that window's movie.
class WindowFixture : public ControllerFixture
{
protected:
    void TearDown() override
    {
        main.reset();
        windowScreen.releaseWindows();
        ControllerFixture::TearDown();
    }
    CustomerScreen &engineScreen() override { return windowScreen; }
    void showCustomer(ScriptedCustomer *movie) override
    {
        windowScreen.attach(main->commands(), main->idleReturn());
        customerWindow().setMovie(movie);
    }
    frmBScreen &customerWindow() { return windowScreen.customerWindow(); }

    WindowCustomerScreen windowScreen { site.context() };
};
