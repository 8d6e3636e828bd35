#include "tests/kiosk/controller/WindowFixture.h"
#include "tests/kiosk/controller/engine/EngineFixture.h"

#include "kiosk/controller/frmMain.h"
#include "kiosk/foundation/NamedValues.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTimer>

// The engine driving the kiosk's own windows: the operator's window over it
// and the customer's window as its screen.

namespace {

// The engine of EngineFixture under the main window, the scripted customer
// on the customer's window; the operator unticked Online.
class EngineOnWindowTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        window = std::make_unique<frmMain>(*main);
        window->mnuHostOnline->setChecked(false);
        customer = new ScriptedCustomer(scenario);
        frmBScreen::instance().setMovie(customer);
    }
    void TearDown() override
    {
        if (main)
            main->StopEngine();
        frmShowAdv::releaseInstance();
        frmBScreen::releaseInstance();
        window.reset();
        EngineFixture::TearDown();
    }

    std::unique_ptr<frmMain> window;
};

TEST_F(EngineOnWindowTest, OfflineStartAgainstTheScannerSimulatorReachesIdle)
{
    reportingScanner();
    SetNVR(QStringLiteral("CutOffElapseTime"), QStringLiteral("2"));
    window->Form_Load({ QStringLiteral("ZarnKiosk"), QStringLiteral("/run") });
    EXPECT_TRUE(main->EngineIsRunning);
    EXPECT_TRUE(scanner.hasClient());
    EXPECT_EQ(exceptions(), QStringList({ QStringLiteral("I 2037"), QStringLiteral("H 2042"), QStringLiteral("H 2024") }));
    EXPECT_EQ(GetNVR(QStringLiteral("CutOffElapseTime")), QStringLiteral("0"));
    EXPECT_EQ(GetNVR(QStringLiteral("CutOffAutoUp")), QStringLiteral("30"));
    EXPECT_EQ(gFlags.gtmcurrcutoff, QDateTime(clock.today(), QTime(0, 0)));
    EXPECT_EQ(customer->currentLabel(), QStringLiteral("INIT_SCREEN"));
    EXPECT_EQ(main->state, 0);
    EXPECT_EQ(main->NextState, 1001);
    ASSERT_TRUE(main->Timer1->isActive());
    main->Timer1_Timer();
    EXPECT_EQ(main->entered.value(0), 1001);
    // No card reader answered: the welcome screen without one.
    EXPECT_EQ(main->state, 2);
    EXPECT_EQ(customer->currentLabel(), CustomerScreen::FlashLName(2));
}

TEST_F(EngineOnWindowTest, RunWithNoScreenShowsTheScreenOnceThenKeepsItHidden)
{
    absentScanner();
    window->show();
    window->Form_Load({ QStringLiteral("ZarnKiosk"), QStringLiteral("/run"), QStringLiteral("/noscreen") });
    EXPECT_TRUE(frmBScreen::instance().isVisible());
    // The customer screen covers the display, frameless; the main window is
    // minimised before it comes up.
    EXPECT_TRUE(frmBScreen::instance().isFullScreen());
    EXPECT_EQ(frmBScreen::instance().geometry(), frmBScreen::instance().screen()->geometry());
    EXPECT_TRUE(frmBScreen::instance().windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->isMinimized());
    EXPECT_FALSE(window->mnuShowScreen->isChecked());
    main->StopEngine();
    EXPECT_FALSE(frmBScreen::instance().isVisible());
    main->ReStartEngine();
    EXPECT_FALSE(frmBScreen::instance().isVisible());
    EXPECT_TRUE(main->EngineIsRunning);
}

class StateDriverOnWindowTest : public WindowFixture
{
};

TEST_F(StateDriverOnWindowTest, ChequeImageFollowsTheStates)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::gray);
    const QString file = site.path() + QStringLiteral("cheque.jpg");
    ASSERT_TRUE(image.save(file));
    frmBScreen &screen = frmBScreen::instance();
    main->SendTimeout(25);
    main->SendTimeout(26);
    screen.ShowImage(file);
    EXPECT_TRUE(screen.ImgEdit1->isVisibleTo(&screen));
    main->SendTimeout(28);
    EXPECT_TRUE(screen.ImgEdit1->isVisibleTo(&screen));
    main->SendTimeout(27);
    EXPECT_FALSE(screen.ImgEdit1->isVisibleTo(&screen));
    main->SendTimeout(29);
    EXPECT_TRUE(screen.ImgEdit1->isVisibleTo(&screen));
}

} // namespace
