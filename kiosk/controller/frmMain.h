#pragma once

#include "kiosk/controller/engine/EngineHost.h"
#include "kiosk/foundation/CustomerState.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <memory>

class CardReaderAdapter;
class CustomerEngine;
class HostAgentAdapter;
class LogView;
class QAction;
class QPlainTextEdit;
class ReceiptPrinterAdapter;
class ScannerAdapter;
class SupervisorHost;
class WindowCustomerScreen;
struct SiteContext;
class frmAgent;

// The kiosk program's main window: the operator's menus and the log view. It
// makes the customer engine with the kiosk's devices, its host agent and the
// customer's screen, and is the program around the engine (the operator's
// choices, the busy pointer, the supervisor's menu, the end of the program).
class frmMain : public QMainWindow, private EngineHost
{
    Q_OBJECT

public:
    explicit frmMain(SiteContext &site, QWidget *parent = nullptr);
    ~frmMain() override;

    // The program's main window, or nullptr while there is none.
    static frmMain *instance();

    static QString caption();

    CustomerEngine &engine() const { return *m_engine; }
    frmAgent &agent() const { return *m_agent; }
    WindowCustomerScreen &customerScreen() const { return *m_customerScreen; }

    // Reads the command line as the window loads: "/OFFLINE" anywhere unticks
    // Online, "/RUN" anywhere starts the engine at once, then "/NOSCREEN"
    // anywhere unticks Show screen.
    void Form_Load(const QStringList &arguments);

    // The engine's procedures that the operator and the customer screen's
    // commands reach, under their own names.
    void StartEngine();
    void ReStartEngine();
    void StopEngine();
    bool engineRunning() const;
    void SendTimeout(CustomerState ST);
    void SetTimeout(CustomerState ST, qint16 sec);
    void ResetTimeout();
    void PANELTIMEOUT();
    void CheckAccState(const QString &accNo, const QString &argsState);
    void BeforeSelPaymentState();
    void ReenteramtOptionState();
    void ContinueTransaction();
    void NextTransaction(bool passcutoff);
    void NextBussDateOption(bool accp);
    void CancelTransaction();
    void ExitTransaction();
    void SafeOutOfOrder(bool goprint);
    void PrnCASwImage(bool withImage, int langScn);

    // The operator's menu items and their handlers.
    QAction *mnuShutdownMachine = nullptr;
    QAction *mnuRestartMachine = nullptr;
    QAction *ExitMenu = nullptr;
    QAction *RunMenu = nullptr;
    QAction *HaltMenu = nullptr;
    QAction *MachineStatusMenu = nullptr;
    QAction *ViewEvent = nullptr;
    QAction *mnuTestContainer = nullptr;
    QAction *mnuZarnTerminal = nullptr;
    QAction *mnuShell = nullptr;
    QAction *mnuSysConfig = nullptr;
    QAction *mnuHostOnline = nullptr;
    QAction *mnuShowScreen = nullptr;
    QAction *mnuScannerSetup = nullptr;
    QAction *mnuPrinterSetup = nullptr;
    QAction *mnuCardReaderSetup = nullptr;
    void mnuShutdownMachine_Click();
    void mnuRestartMachine_Click();
    void ExitMenu_Click();
    // The operating system asks the program to end (a stop signal): it ends
    // as its Exit menu does, without the question, so that the uploader it
    // started is asked to stop as well.
    void EndOnRequest();
    void RunMenu_Click();
    void HaltMenu_Click();
    void HostOnlineEnable_Click();
    void MachineStatusMenu_Click();
    void ViewEvent_Click();
    void ClearLogMenu_Click();
    void ShowScreen_Click();
    void mnuTestContainer_Click();
    void mnuZarnTerminal_Click();
    void mnuShell_Click();
    void mnuSysConfig_Click();
    void DAVImageversion_Click();

    QPlainTextEdit *txtLog = nullptr;
    void mLogger_NotifyEvent(const QString &Message);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setUp();
    void buildMenus();
    void OfferConfiguredTools();
    void ScannerSetup_Click();
    void UserPrinterSetUp_Click();
    void CardReaderSetUp_Click();
    void LoggingSetUp_Click();
    void About_Click();
    // The device setup windows and the engine would drive one device at
    // once: while one is open the engine does not start, and while the
    // engine runs none opens. Each refusal tells the operator.
    bool deviceSetupRefused();
    bool deviceSetupOpen() const;
    void keepDeviceSetup(QWidget *window);
    QList<QPointer<QWidget>> m_deviceSetups;
    SupervisorHost &supervisorHost();

    // What the engine needs of the program around it.
    bool hostOnlineChosen() const override;
    bool customerScreenChosen() const override;
    void stepBackForCustomerScreen() override;
    void setBusy(bool on) override;
    void showSupervisorMenu() override;
    void endProgram() override;

    SiteContext &m_site;
    // The engine goes first, then what it drives.
    std::unique_ptr<frmAgent> m_agent;
    std::unique_ptr<HostAgentAdapter> m_agentPort;
    std::unique_ptr<ScannerAdapter> m_scannerPort;
    std::unique_ptr<CardReaderAdapter> m_cardReaderPort;
    std::unique_ptr<ReceiptPrinterAdapter> m_printerPort;
    std::unique_ptr<WindowCustomerScreen> m_customerScreen;
    std::unique_ptr<CustomerEngine> m_engine;
    std::shared_ptr<SupervisorHost> m_supervisorHost;
    bool m_programEnding = false;
    LogView *m_logView = nullptr;
};
