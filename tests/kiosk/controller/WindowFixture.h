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
        frmShowAdv::releaseInstance();
        frmBScreen::releaseInstance();
        ControllerFixture::TearDown();
    }
    void showCustomer(ScriptedCustomer *movie) override
    {
        frmBScreen::instance().setMovie(movie);
        main->setScreen(&windowScreen);
    }

    WindowCustomerScreen windowScreen;
};
