#include "tests/kiosk/controller/WindowFixture.h"

#include "kiosk/controller/frmMain.h"
#include "kiosk/devices/printerconfig/frmPrinterConfig.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinters.h"
#include "kiosk/devices/scanner/frmScanner.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/host/queue/JoxUploadControl.h"
#include "platform/Clock.h"
#include "platform/RegistrySettings.h"
#include "sim/scanner/ScannerSimulator.h"

#include <QTcpServer>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QTimer>

// The engine driving the kiosk's own windows: the operator's window over it
// and the customer's window as its screen.

namespace {

// A started site at a fixed time (a Monday), the scanner simulator, the main
// window with the engine it makes and the kiosk's own devices, the scripted
// customer on the customer's window; the operator unticked Online and the
// uploader is a program that ends at once.
class EngineOnWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Clock::setInstance(&clock);
        ASSERT_TRUE(site.isValid() && site.start()) << site.error().toStdString();
        JoxUploadControl::setUploaderProgram(QStringLiteral("/bin/true"));
        KioskStatus::instance().flags.HostOnline = false;
        KioskStatus::instance().flags.blnPassCutOff = false;
        ReceiptPrinters::instance().choose(frmPrinterConfig::SerialPrinter);
        window = std::make_unique<frmMain>(site.context());
        window->mnuHostOnline->setChecked(false);
        customer = new ScriptedCustomer(CustomerScenario {});
        customerWindow().setMovie(customer);
    }
    void TearDown() override
    {
        engine().StopEngine();
        window.reset();
        JoxUploadControl::setUploaderProgram(QString());
        Clock::setInstance(nullptr);
    }
    CustomerEngine &engine() { return window->engine(); }
    frmBScreen &customerWindow() { return window->customerScreen().customerWindow(); }

    // Where the scanner link goes: the simulator, or a port nobody listens on.
    void scannerAt(quint16 port)
    {
        RegistrySettings::SaveSetting(frmScanner::AppName, frmScanner::LinkSection, QStringLiteral("Socket address"),
                                      QStringLiteral("127.0.0.1:%1").arg(port));
    }
    // A scanner that answers the kiosk and reports itself idle after each of
    // its commands, the first of which comes while the bring-up waits.
    void reportingScanner()
    {
        ASSERT_TRUE(scanner.listen());
        QObject::connect(&scanner, &ScannerSimulator::commandReceived, &scanner,
                         [this] { scanner.sendStatus(ScannerSimulator::IdleStatus); });
        scannerAt(scanner.port());
    }
    void absentScanner()
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        scannerAt(port);
    }
    // The exceptions recorded, oldest first: severity and code ("H 2136").
    QStringList exceptions()
    {
        QStringList found;
        Recordset rs = GetRst(*gSettings.DBConn,
                              QStringLiteral("SELECT SEVE_LEVEL, EXCEP_CODE FROM EVENT_LOG ORDER BY rowid"));
        for (; rs.hasRows() && !rs.EOF_(); rs.MoveNext())
            found << rs[0].toString() + QLatin1Char(' ') + rs[1].toString();
        return found;
    }

    FakeClock clock { QDateTime(QDate(2025, 1, 6), QTime(10, 0, 0)) };
    TempSite site;
    ScannerSimulator scanner;
    std::unique_ptr<frmMain> window;
    ScriptedCustomer *customer = nullptr;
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
    EXPECT_EQ(KioskStatus::instance().flags.gtmcurrcutoff, QDateTime(clock.today(), QTime(0, 0)));
    EXPECT_EQ(customer->currentLabel(), QStringLiteral("INIT_SCREEN"));
    EXPECT_EQ(stateNumber(engine().machine().state), 0);
    EXPECT_EQ(stateNumber(engine().machine().NextState), 1001);
    ASSERT_TRUE(engine().machine().Timer1->isActive());
    engine().machine().Timer1_Timer();
    // No card reader answered: the welcome screen without one, by way of
    // the return to idle.
    EXPECT_EQ(stateNumber(engine().machine().PrevState), 1001);
    EXPECT_EQ(stateNumber(engine().machine().state), 2);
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
    main->SendTimeout(CustomerState(25));
    main->SendTimeout(CustomerState(26));
    screen.ShowImage(file);
    EXPECT_TRUE(screen.ImgEdit1->isVisibleTo(&screen));
    main->SendTimeout(CustomerState(28));
    EXPECT_TRUE(screen.ImgEdit1->isVisibleTo(&screen));
    main->SendTimeout(CustomerState(27));
    EXPECT_FALSE(screen.ImgEdit1->isVisibleTo(&screen));
    main->SendTimeout(CustomerState(29));
    EXPECT_TRUE(screen.ImgEdit1->isVisibleTo(&screen));
}

} // namespace
