/*
 * Builds the kiosk's main window and wires the customer engine to the devices, the host agent and
 * the customer screen. The constructor makes an adapter for each device first, hands them to the
 * engine by reference, attaches the customer screen to the engine's commands, and only then builds
 * the menus and the log view. Afterwards the window mostly forwards: engine procedures go to the
 * engine, its commands or its answers, while the engine calls back through the EngineHost
 * overrides for menu choices, the busy pointer and the supervisor's menu. Form_Load, called after
 * construction, applies the command line and may start the engine.
 */
#include "kiosk/controller/frmMain.h"

#include "kiosk/controller/CardReaderAdapter.h"
#include "kiosk/controller/LogView.h"
#include "kiosk/controller/MainSupervisorHost.h"
#include "kiosk/controller/ReceiptPrinterAdapter.h"
#include "kiosk/controller/ScannerAdapter.h"
#include "kiosk/controller/WindowCustomerScreen.h"
#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/controller/engine/HostAgentAdapter.h"
#include "kiosk/devices/cardreader/frmCardReader.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinters.h"
#include "kiosk/devices/scanner/frmScanner.h"
#include "kiosk/foundation/ProgramStartup.h"
#include "kiosk/foundation/SiteContext.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/batch/MultiTiff.h"
#include "kiosk/host/frmAgent.h"
#include "kiosk/reports/LogBackup.h"
#include "kiosk/supervisor/mainMenu.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>

namespace {
// Set at the end of setUp and cleared by the destructor, so instance() returns nullptr while the
// window is still being built.
frmMain *g_mainWindow = nullptr;
} // namespace

frmMain::frmMain(SiteContext &site, QWidget *parent)
    : QMainWindow(parent)
    , m_site(site)
    , m_agent(std::make_unique<frmAgent>())
    , m_agentPort(std::make_unique<HostAgentAdapter>(*m_agent))
    , m_scannerPort(std::make_unique<ScannerAdapter>(frmScanner::instance()))
    , m_cardReaderPort(std::make_unique<CardReaderAdapter>(frmCardReader::instance()))
    , m_printerPort(std::make_unique<ReceiptPrinterAdapter>(ReceiptPrinters::instance()))
    , m_customerScreen(std::make_unique<WindowCustomerScreen>(site))
{
    // The engine receives this window as its host before setUp has built the menus, so it must not
    // ask for a menu choice while it is being constructed.
    m_engine = std::make_unique<CustomerEngine>(site,
        EnginePorts { *m_scannerPort, *m_cardReaderPort, *m_printerPort, *m_agentPort,
            MultiTiff::instance(), *m_customerScreen, *this });
    // Has to follow the engine's construction, because the screen is given the engine's own
    // commands and idle return.
    m_customerScreen->attach(m_engine->commands(), m_engine->idleReturn());
    setUp();
}

void frmMain::setUp()
{
    setWindowTitle(caption());
    txtLog = new QPlainTextEdit(this);
    txtLog->setReadOnly(true);
    txtLog->setFont(QFont(QStringLiteral("Tahoma")));
    setCentralWidget(txtLog);
    m_logView = new LogView(txtLog, this);
    buildMenus();
    resize(800, 600);
    connect(&frmLogger::instance(), &frmLogger::NotifyEvent, this, &frmMain::mLogger_NotifyEvent);
    g_mainWindow = this;
}

frmMain::~frmMain()
{
    // The engine goes before the window it reaches.
    m_engine.reset();
    // A window that is no longer the registered one leaves the pointer alone, so destroying it
    // cannot unregister its successor.
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
}

frmMain *frmMain::instance()
{
    return g_mainWindow;
}

QString frmMain::caption()
{
    return ApplicationTitle + QStringLiteral(" - Version ") + QStringLiteral(ZARN_VERSION);
}

void frmMain::Form_Load(const QStringList &arguments)
{
    QDir::setCurrent(m_site.settings.AppPath);
    // A log backup the last run did not finish left the day's logs zipped.
    LogBackup::removeLeftovers(QDir::tempPath());
    // The program name is dropped and the rest joined in upper case, so "/offline /run" is read as
    // "/OFFLINE /RUN". The tests below look for substrings, so a longer word containing a switch
    // matches too.
    const QString commandLine = arguments.mid(1).join(QLatin1Char(' ')).toUpper();
    // Must stay ahead of the "/RUN" test: after it, this line would overwrite whatever the start
    // had set.
    m_engine->EngineIsRunning = false;
    // "/OFFLINE" is the operator's untick of Online, made before the start.
    if (commandLine.contains(QLatin1String("/OFFLINE")))
        mnuHostOnline->setChecked(false);
    if (commandLine.contains(QLatin1String("/RUN")))
        StartEngine();
    // After the start: "/NOSCREEN" concerns the later starts and restarts.
    if (commandLine.contains(QLatin1String("/NOSCREEN")))
        mnuShowScreen->setChecked(false);
}

// ---- The engine's procedures ----

void frmMain::StartEngine()
{
    m_engine->StartEngine();
}
void frmMain::ReStartEngine()
{
    m_engine->ReStartEngine();
}
void frmMain::StopEngine()
{
    m_engine->StopEngine();
}
bool frmMain::engineRunning() const
{
    return m_engine->engineRunning();
}
void frmMain::SendTimeout(CustomerState ST)
{
    m_engine->SendTimeout(ST);
}
void frmMain::SetTimeout(CustomerState ST, qint16 sec)
{
    m_engine->SetTimeout(ST, sec);
}
void frmMain::ResetTimeout()
{
    m_engine->ResetTimeout();
}
void frmMain::PANELTIMEOUT()
{
    m_engine->PANELTIMEOUT();
}
void frmMain::CheckAccState(const QString &accNo, const QString &argsState)
{
    m_engine->commands().CheckAccState(accNo, argsState);
}
void frmMain::BeforeSelPaymentState()
{
    m_engine->commands().BeforeSelPaymentState();
}
void frmMain::ReenteramtOptionState()
{
    m_engine->commands().ReenteramtOptionState();
}
void frmMain::ContinueTransaction()
{
    m_engine->commands().ContinueTransaction();
}
void frmMain::NextTransaction(bool passcutoff)
{
    m_engine->NextTransaction(passcutoff);
}
void frmMain::NextBussDateOption(bool accp)
{
    m_engine->answers().NextBussDateOption(accp);
}
void frmMain::CancelTransaction()
{
    m_engine->CancelTransaction();
}
void frmMain::ExitTransaction()
{
    m_engine->ExitTransaction();
}
void frmMain::SafeOutOfOrder(bool goprint)
{
    m_engine->commands().SafeOutOfOrder(goprint);
}
void frmMain::PrnCASwImage(bool withImage, int langScn)
{
    m_engine->commands().PrnCASwImage(withImage, langScn);
}

// ---- What the engine needs of the program around it ----

bool frmMain::hostOnlineChosen() const
{
    // Reads the menu item directly, so the menus must exist before anyone asks; the same holds for
    // customerScreenChosen.
    return mnuHostOnline->isChecked();
}

bool frmMain::customerScreenChosen() const
{
    return mnuShowScreen->isChecked();
}

// The main window goes first, so that the customer's screen comes over it
// also where no window manager minimises it.
void frmMain::stepBackForCustomerScreen()
{
    showMinimized();
}

void frmMain::setBusy(bool on)
{
    if (!qApp)
        return;
    // Calls do not nest: a second "on" adds no further cursor, and one "off" pops the whole stack,
    // including cursors set elsewhere. On, on, off therefore ends with the normal pointer.
    if (on && !QApplication::overrideCursor())
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!on)
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
}

SupervisorHost &frmMain::supervisorHost()
{
    // Made on first use and kept, so each opening of the supervisor's menu works with the same
    // host object.
    if (!m_supervisorHost)
        m_supervisorHost = std::make_shared<MainSupervisorHost>(*m_engine, *m_agent, *m_customerScreen);
    return *m_supervisorHost;
}

void frmMain::showSupervisorMenu()
{
    mainMenu::showForSupervisor(supervisorHost(), mainMenu::Opening::SupervisorCard);
}

void frmMain::endProgram()
{
    m_programEnding = true;
    // This only tells the event loop to stop; control returns to the caller, which still runs to
    // its end.
    QCoreApplication::exit(0);
}
