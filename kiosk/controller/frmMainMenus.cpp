// The operator's console: the main window's menus and the log view.

#include "kiosk/controller/frmMain.h"

#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/controller/LogView.h"
#include "kiosk/controller/OperatorTools.h"
#include "kiosk/controller/WindowCustomerScreen.h"
#include "kiosk/controller/engine/HostAgentPort.h"
#include "kiosk/controller/frmBScreen.h"
#include "kiosk/devices/cardreader/frmCardReader.h"
#include "kiosk/devices/cardreader/frmCardReaderDialog.h"
#include "kiosk/devices/printerconfig/frmPrinterConfig.h"
#include "kiosk/devices/scanner/frmScanner.h"
#include "kiosk/devices/scanner/frmScannerDialog.h"
#include "kiosk/foundation/SiteContext.h"
#include "kiosk/foundation/ProgramStartup.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/controller/frmLoggerDialog.h"
#include "kiosk/host/frmAgent.h"
#include "kiosk/maintenance/StatusDecoder.h"
#include "kiosk/maintenance/SupervisorWindow.h"
#include "kiosk/maintenance/frmAbout.h"
#include "kiosk/supervisor/mainMenu.h"
#include "kiosk/supervisor/reportView.h"
#include "platform/Prompter.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenuBar>

#include <algorithm>

namespace {

// Builds the operator's menu bar and answers its entries: ending the program, running and halting
// the engine, device setup, status windows and outside tools. buildMenus creates the actions and
// connects them to the click handlers, which mostly act through m_engine or open a window. Device
// setup and a running engine exclude each other: the setup handlers ask deviceSetupRefused first,
// RunMenu_Click asks deviceSetupOpen, and both sides rest on the windows kept in m_deviceSetups. A
// checkable entry has already changed its tick when its handler runs, so the handler reads the new
// state or puts the old one back.
const QString CrLfPair = QStringLiteral("\r\n");

// No is the default button, so a stray Enter ends nothing, and every answer other than Yes counts
// as a refusal.
bool confirm(const QString &question)
{
    Prompter::Box box;
    box.title = ApplicationTitle;
    box.text = question;
    box.icon = Prompter::Icon::Question;
    box.buttons = Prompter::Buttons::YesNo;
    box.defaultButton = Prompter::No;
    return Prompter::instance().ask(box) == Prompter::Yes;
}

// The window deletes itself when it is closed, so the caller must not delete the returned pointer
// and may keep it only in something that notices the deletion, such as a QPointer. A window that
// is merely hidden is not deleted.
template<typename Dialog, typename... Args>
Dialog *showModeless(Args &&...args)
{
    auto *dialog = new Dialog(std::forward<Args>(args)...);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

const QString NoChangesWhileRunning = QStringLiteral("No changes can be made while Application is running!");

} // namespace

void frmMain::buildMenus()
{
    // Adds one entry and hands back its action, so that the caller can keep it for later ticking
    // or hiding. An empty key sequence leaves the entry without a shortcut, and a null handler
    // leaves it unconnected, as the OCR entry needs.
    auto item = [this](QMenu *menu, const QString &caption, const QKeySequence &shortcut, void (frmMain::*handler)()) {
        QAction *action = menu->addAction(caption);
        if (!shortcut.isEmpty())
            action->setShortcut(shortcut);
        if (handler)
            connect(action, &QAction::triggered, this, handler);
        return action;
    };

    QMenu *fileMenu = menuBar()->addMenu(QStringLiteral("&File"));
    mnuShutdownMachine = item(fileMenu, QStringLiteral("Shutdown Machine..."), {}, &frmMain::mnuShutdownMachine_Click);
    mnuRestartMachine = item(fileMenu, QStringLiteral("Restart Machine..."), {}, &frmMain::mnuRestartMachine_Click);
    ExitMenu = item(fileMenu, QStringLiteral("&Exit"), QKeySequence(Qt::Key_F3), &frmMain::ExitMenu_Click);

    QMenu *run = menuBar()->addMenu(QStringLiteral("&Run"));
    RunMenu = item(run, QStringLiteral("&Restart Program..."), QKeySequence(Qt::Key_F5), &frmMain::RunMenu_Click);
    HaltMenu = item(run, QStringLiteral("&Halt Program..."), QKeySequence(Qt::Key_F4), &frmMain::HaltMenu_Click);

    QMenu *setupmenu = menuBar()->addMenu(QStringLiteral("&Setup"));
    mnuScannerSetup
        = item(setupmenu, QStringLiteral("&DPM.."), QKeySequence(Qt::CTRL | Qt::Key_D), &frmMain::ScannerSetup_Click);
    mnuPrinterSetup = item(setupmenu, QStringLiteral("&Printer.."), QKeySequence(Qt::CTRL | Qt::Key_P),
                           &frmMain::UserPrinterSetUp_Click);
    mnuCardReaderSetup = item(setupmenu, QStringLiteral("&CardReader.."), QKeySequence(Qt::CTRL | Qt::Key_C),
                              &frmMain::CardReaderSetUp_Click);
    item(setupmenu, QStringLiteral("&Logging.."), QKeySequence(Qt::CTRL | Qt::Key_L), &frmMain::LoggingSetUp_Click);
    // The OCR reader is not part of this machine.
    item(setupmenu, QStringLiteral("&OCR.."), QKeySequence(Qt::CTRL | Qt::Key_O), nullptr)->setVisible(false);
    mnuHostOnline = item(setupmenu, QStringLiteral("O&nline"), QKeySequence(Qt::Key_F8),
                            &frmMain::HostOnlineEnable_Click);
    mnuHostOnline->setCheckable(true);
    mnuHostOnline->setChecked(true);

    QMenu *view = menuBar()->addMenu(QStringLiteral("&View"));
    MachineStatusMenu = item(view, QStringLiteral("&Machine status"), {}, &frmMain::MachineStatusMenu_Click);
    MachineStatusMenu->setCheckable(true);
    ViewEvent = item(view, QStringLiteral("&Event log"), QKeySequence(Qt::CTRL | Qt::Key_E), &frmMain::ViewEvent_Click);
    item(view, QStringLiteral("&Clear log window"), {}, &frmMain::ClearLogMenu_Click);
    mnuShowScreen = item(view, QStringLiteral("Show &screen"), {}, &frmMain::ShowScreen_Click);
    mnuShowScreen->setCheckable(true);
    mnuShowScreen->setChecked(true);

    QMenu *mnuAdmin = menuBar()->addMenu(QStringLiteral("A&dministration"));
    mnuTestContainer = item(mnuAdmin, QStringLiteral("&Test Container"), QKeySequence(Qt::CTRL | Qt::Key_K),
                            &frmMain::mnuTestContainer_Click);
    mnuZarnTerminal = item(mnuAdmin, QStringLiteral("Zarn T&erminal"), QKeySequence(Qt::CTRL | Qt::Key_T),
                           &frmMain::mnuZarnTerminal_Click);
    mnuShell = item(mnuAdmin, QStringLiteral("&Shell"), QKeySequence(Qt::CTRL | Qt::Key_S), &frmMain::mnuShell_Click);
    mnuSysConfig = item(mnuAdmin, QStringLiteral("System &Configuration..."), {}, &frmMain::mnuSysConfig_Click);

    QMenu *aboutMenu = menuBar()->addMenu(QStringLiteral("&About"));
    item(aboutMenu, QStringLiteral("&DAV  Library Version"), {}, &frmMain::DAVImageversion_Click);
    item(aboutMenu, QStringLiteral("&About.."), {}, &frmMain::About_Click);

    // This must come last, because it works on actions that the lines above have just created.
    OfferConfiguredTools();
}

// Asks OperatorTools about each outside tool and shows or hides its entry to match. Qt treats an
// invisible action as disabled, so the shortcut of a hidden tool does nothing either.
void frmMain::OfferConfiguredTools()
{
    // A tool that is not configured is not offered.
    ViewEvent->setVisible(OperatorTools::isConfigured(OperatorTools::LogViewer));
    mnuTestContainer->setVisible(OperatorTools::isConfigured(OperatorTools::TestContainer));
    mnuZarnTerminal->setVisible(OperatorTools::isConfigured(OperatorTools::Terminal));
    mnuShell->setVisible(OperatorTools::isConfigured(OperatorTools::Shell));
}

void frmMain::mnuShutdownMachine_Click()
{
    if (confirm(QStringLiteral("Shutdown now ?")))
        m_engine->EndOfProgram(CustomerEngine::EndKind::PowerOff);
}

void frmMain::mnuRestartMachine_Click()
{
    if (confirm(QStringLiteral("Restart now ?")))
        m_engine->EndOfProgram(CustomerEngine::EndKind::Restart);
}

void frmMain::ExitMenu_Click()
{
    if (confirm(QStringLiteral("Exit application ?")))
        m_engine->EndOfProgram(CustomerEngine::EndKind::Exit);
}

// Once m_programEnding is set the window closes without a question, so an ending already under way
// is not held up by a second prompt. Otherwise a No keeps the window open, and a Yes ends the
// program the same way as the Exit entry.
void frmMain::closeEvent(QCloseEvent *event)
{
    if (m_programEnding) {
        event->accept();
        return;
    }
    if (!confirm(QStringLiteral("Exit application ?"))) {
        event->ignore();
        return;
    }
    event->accept();
    m_engine->EndOfProgram(CustomerEngine::EndKind::Exit);
}

// Restarts a running engine or starts a halted one. It refuses while a device setup window is
// visible, so that the engine does not start on devices still being set up.
void frmMain::RunMenu_Click()
{
    if (deviceSetupOpen()) {
        showMessage(ApplicationTitle, QStringLiteral("Close the device setup windows before the Application runs!"));
        return;
    }
    CustomerEngine &engine = *m_engine;
    // Only a running engine has to be stopped and its agent and logger closed first; a halted one
    // goes straight to the start below. The agent may be absent, hence the null check.
    if (engine.EngineIsRunning) {
        engine.StopEngine();
        if (engine.mAgent)
            engine.mAgent->DeviceClose();
        frmLogger::instance().DeviceClose();
    }
    // The flag is read again instead of using an else, because StopEngine may have changed it. The
    // engine is started only if it now counts as halted.
    if (!engine.EngineIsRunning)
        engine.StartEngine();
}

// Stops the engine and closes the host agent if there is one. Unlike the restart it leaves the
// logger's device alone.
void frmMain::HaltMenu_Click()
{
    m_engine->StopEngine();
    if (m_engine->mAgent)
        m_engine->mAgent->DeviceClose();
}

// Returns true when the engine is running, after telling the operator why, so a caller only has to
// return. A new device setup handler must ask this before it opens its window.
bool frmMain::deviceSetupRefused()
{
    if (!m_engine->EngineIsRunning)
        return false;
    showMessage(ApplicationTitle, NoChangesWhileRunning);
    return true;
}

// The QPointer entries turn null by themselves when a window is deleted, so the test for null has
// to come before the test for visibility.
bool frmMain::deviceSetupOpen() const
{
    // A dialog that was hidden (its OK, its Cancel) is closed as well.
    return std::any_of(m_deviceSetups.cbegin(), m_deviceSetups.cend(),
                       [](const QPointer<QWidget> &window) { return window && window->isVisible(); });
}

// Registers a setup window so that RunMenu_Click can see it. The window must already be shown,
// since a hidden one counts as closed and would be dropped at the next call.
void frmMain::keepDeviceSetup(QWidget *window)
{
    // Deleted and hidden windows are cleared out here, which keeps the list from growing with each
    // opening.
    m_deviceSetups.removeIf([](const QPointer<QWidget> &kept) { return !kept || !kept->isVisible(); });
    // The card reader hands out its own dialog, so the same pointer can arrive twice; it is kept
    // once.
    if (!m_deviceSetups.contains(window))
        m_deviceSetups << window;
}

void frmMain::ScannerSetup_Click()
{
    if (deviceSetupRefused())
        return;
    keepDeviceSetup(showModeless<frmScannerDialog>(frmScanner::instance(), this));
}

void frmMain::UserPrinterSetUp_Click()
{
    if (deviceSetupRefused())
        return;
    keepDeviceSetup(showModeless<frmPrinterConfig>(this));
}

// The dialog belongs to the reader's own interface and is not made by showModeless. It is shown
// first and then fetched, so that it is visible when it is registered.
void frmMain::CardReaderSetUp_Click()
{
    if (deviceSetupRefused())
        return;
    frmCardReader &reader = frmCardReader::instance();
    reader.showSettings(this);
    keepDeviceSetup(reader.settingsDialog(this));
}

// Logging setup is not a device setup here: it opens while the engine runs, and it is not
// registered, so it does not hold back a start.
void frmMain::LoggingSetUp_Click()
{
    showModeless<frmLoggerDialog>(this);
}

// With the engine halted the new tick simply stands. With the engine running it is turned back: a
// ticked entry is unticked by F8, and the handler ticks it again. setChecked does not emit
// triggered, so the handler does not call itself.
void frmMain::HostOnlineEnable_Click()
{
    if (m_engine->EngineIsRunning) {
        // The action ticks itself; the tick stays as it was.
        mnuHostOnline->setChecked(!mnuHostOnline->isChecked());
        showMessage(ApplicationTitle, QStringLiteral("No changes can be made while Application is running!"));
    }
}

void frmMain::MachineStatusMenu_Click()
{
    // The action has ticked or unticked itself already.
    if (!MachineStatusMenu->isChecked()) {
        // Deleting a null pointer does nothing in C++, so no check is needed for a window that is
        // already gone.
        delete SupervisorWindow<StatusDecoder>::current();
        return;
    }
    // This has to be read before show, which would make the answer true in any case. It ensures
    // that the destroyed signal is connected once for each window and not again when an existing
    // window is shown.
    const bool loaded = SupervisorWindow<StatusDecoder>::current();
    StatusDecoder &decoder
        = SupervisorWindow<StatusDecoder>::show(frmScanner::instance(), [this] { return m_engine->EngineIsRunning; });
    // Closed by its own close box, the window is unloaded as the menu item does it.
    if (!loaded)
        connect(&decoder, &QObject::destroyed, MachineStatusMenu, [this] { MachineStatusMenu->setChecked(false); });
}

// AppPath must already end in a separator, because the file name is appended directly. Without a
// log file the entry does nothing.
void frmMain::ViewEvent_Click()
{
    const QString logFile = m_site.settings.AppPath + QStringLiteral("events.log");
    if (QFileInfo::exists(logFile))
        OperatorTools::start(OperatorTools::LogViewer, { logFile });
}

void frmMain::ClearLogMenu_Click()
{
    m_logView->clear();
}

// While the engine is halted only the tick changes and the customer's window is left as it is.
void frmMain::ShowScreen_Click()
{
    // The action has ticked or unticked itself already.
    if (!m_engine->EngineIsRunning)
        return;
    if (mnuShowScreen->isChecked())
        m_customerScreen->customerWindow().show();
    else
        m_customerScreen->customerWindow().hide();
}

void frmMain::mnuTestContainer_Click()
{
    OperatorTools::runFromMenu(OperatorTools::TestContainer, QStringLiteral("Test Container"));
}

void frmMain::mnuZarnTerminal_Click()
{
    OperatorTools::runFromMenu(OperatorTools::Terminal, QStringLiteral("Test Container"));
}

void frmMain::mnuShell_Click()
{
    OperatorTools::start(OperatorTools::Shell);
}

// SCFirstSeq is set before the menu opens, so that the supervisor menu does not start with a value
// left from an earlier card.
void frmMain::mnuSysConfig_Click()
{
    m_engine->SCFirstSeq = CustomerEngine::NoSupervisorCard;
    mainMenu::showForSupervisor(supervisorHost(), mainMenu::Opening::SystemConfiguration);
}

void frmMain::DAVImageversion_Click()
{
    showMessage(ApplicationTitle, frmScanner::instance().Version() + CrLfPair);
}

// The window receives a callable that starts the system information tool, so the tool is started
// when the window calls it and not when the window opens.
void frmMain::About_Click()
{
    SupervisorWindow<frmAbout>::show([] { return OperatorTools::start(OperatorTools::SystemInfo); });
}

void frmMain::mLogger_NotifyEvent(const QString &Message)
{
    m_logView->append(Message);
}
