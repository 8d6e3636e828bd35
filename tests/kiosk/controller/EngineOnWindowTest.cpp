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

// The site, clock and scanner simulator of EngineFixture, the main window
// with the engine it makes, the scripted customer on the customer's window;
// the operator unticked Online.
class EngineOnWindowTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        main.reset();
        window = std::make_unique<frmMain>();
        window->mnuHostOnline->setChecked(false);
        customer = new ScriptedCustomer(scenario);
        customerWindow().setMovie(customer);
    }
    void TearDown() override
    {
        engine().StopEngine();
        window.reset();
        EngineFixture::TearDown();
    }
    CustomerEngine &engine() { return window->engine(); }
    frmBScreen &customerWindow() { return window->customerScreen().customerWindow(); }

    std::unique_ptr<frmMain> window;
};

TEST_F(EngineOnWindowTest, OfflineStartAgainstTheScannerSimulatorReachesIdle)
{
    reportingScanner();
    SetNVR(QStringLiteral("CutOffElapseTime"), QStringLiteral("2"));
    window->Form_Load({ QStringLiteral("ZarnKiosk"), QStringLiteral("/run") });
    EXPECT_TRUE(engine().EngineIsRunning);
    EXPECT_TRUE(scanner.hasClient());
    EXPECT_EQ(exceptions(), QStringList({ QStringLiteral("I 2037"), QStringLiteral("H 2042"), QStringLiteral("H 2024") }));
    EXPECT_EQ(GetNVR(QStringLiteral("CutOffElapseTime")), QStringLiteral("0"));
    EXPECT_EQ(GetNVR(QStringLiteral("CutOffAutoUp")), QStringLiteral("30"));
    EXPECT_EQ(gFlags.gtmcurrcutoff, QDateTime(clock.today(), QTime(0, 0)));
    EXPECT_EQ(customer->currentLabel(), QStringLiteral("INIT_SCREEN"));
    EXPECT_EQ(engine().state, 0);
    EXPECT_EQ(engine().NextState, 1001);
    ASSERT_TRUE(engine().Timer1->isActive());
    engine().Timer1_Timer();
    // No card reader answered: the welcome screen without one, by way of
    // the return to idle.
    EXPECT_EQ(engine().PrevState, 1001);
    EXPECT_EQ(engine().state, 2);
    EXPECT_EQ(customer->currentLabel(), CustomerScreen::FlashLName(2));
}

TEST_F(EngineOnWindowTest, RunWithNoScreenShowsTheScreenOnceThenKeepsItHidden)
{
    absentScanner();
    window->show();
    window->Form_Load({ QStringLiteral("ZarnKiosk"), QStringLiteral("/run"), QStringLiteral("/noscreen") });
    EXPECT_TRUE(customerWindow().isVisible());
    // The customer screen covers the display, frameless; the main window is
    // minimised before it comes up.
    EXPECT_TRUE(customerWindow().isFullScreen());
    EXPECT_EQ(customerWindow().geometry(), customerWindow().screen()->geometry());
    EXPECT_TRUE(customerWindow().windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->isMinimized());
    EXPECT_FALSE(window->mnuShowScreen->isChecked());
    engine().StopEngine();
    EXPECT_FALSE(customerWindow().isVisible());
    engine().ReStartEngine();
    EXPECT_FALSE(customerWindow().isVisible());
    EXPECT_TRUE(engine().EngineIsRunning);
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
    frmBScreen &screen = customerWindow();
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
