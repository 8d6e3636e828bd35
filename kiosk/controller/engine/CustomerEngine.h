#pragma once

#include "kiosk/controller/engine/CustomerAnswers.h"
#include "kiosk/controller/engine/CustomerStateMachine.h"
#include "kiosk/controller/engine/DepositSession.h"
#include "kiosk/controller/engine/EnginePorts.h"
#include "kiosk/controller/engine/MachineHealth.h"
#include "kiosk/foundation/SiteContext.h"
#include "kiosk/controller/engine/IdleReturn.h"

#include <QByteArray>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CardReaderEventAdapter;
class HostAgentEventAdapter;
class QDate;
class QTimer;
class QDateTime;
class ReceiptPrinterEventAdapter;
class ScannerEventAdapter;
struct ReceiptSituation;

// The customer engine: the customer state machine with its dispatcher table
// and time-outs, the deposit in progress and its cheque stage, the handlers
// of the devices' and the host's events, and the customer's answers. It
// reaches the devices, the host agent, the customer's screen and the program
// around it only through the ports it is given, and its site through the
// context it is given, so that it runs and is tested without a widget or a
// device.
class CustomerEngine : public QObject, public IdleReturn
{
    Q_OBJECT

public:
    CustomerEngine(SiteContext &site, const EnginePorts &ports, QObject *parent = nullptr);
    ~CustomerEngine() override;

    // The site the engine runs on: its settings, parameters, time-outs and
    // the machine's status.
    SiteContext &site() const { return m_site; }
    CustomerScreen &screen() const { return m_ports.screen; }
    EngineHost &host() const { return m_ports.host; }
    ChequeScanner &chequeScanner() const { return m_ports.scanner; }
    CardReaderPort &cardReader() const { return m_ports.cardReader; }
    ReceiptPrinterPort &receiptPrinter() const { return m_ports.printer; }
    MultiTiff &imageBatches() const { return m_ports.images; }
    // What the customer's screen sends, and what the advertisements need.
    CustomerCommands &commands() { return *m_answers; }
    CustomerAnswers &answers() { return *m_answers; }
    IdleReturn &idleReturn() { return *this; }

    // ---- Engine start, restart, bring-up and stop ----
    void StartEngine();
    void ReStartEngine();
    void RevEngine();
    void StopEngine();
    bool engineRunning() const { return EngineIsRunning; }
    bool EngineIsRunning = false;

    // Longest wait of the bring-up for the scanner's first report, in ms; a
    // scanner that stays silent is handled as one that did not start.
    static constexpr int FirstScannerReportLimitMs = 60000;
    void setFirstScannerReportLimit(int ms) { m_firstReportLimitMs = ms; }

    // The scanner, while the engine has it up and hears its reports.
    ChequeScanner *mScanner = nullptr;

    // The supervisor who opened the report menu.
    QString SCFirstSeq;
    // SCFirstSeq when the operator opened the report menu from the console.
    static inline const QString NoSupervisorCard = QStringLiteral("000000");
    // While a supervisor window holds the card reader, its events are that
    // window's and the engine ignores them.
    bool CardReaderHeld = false;

    // Progress of the engine, kept by the keep-alive timer and the bring-up.
    qint16 KeepAliveTicks = 5;
    qint16 SchedShutdownTicks = 0;
    bool blnSchedShutdown = false;

    // The engine's timers besides Timer1: device reply and image watchdog,
    // keep-alive, combine and account information files.
    QTimer *Timer2 = nullptr;
    QTimer *tmrKeepAlive = nullptr;
    QTimer *tmrCombine = nullptr;
    QTimer *tmrAccInfoFile = nullptr;

    // ---- Business date and transaction start ----
    // Fixes the business date of a new transaction; true when it moved past today.
    bool checkPassCutOff();
    bool blnTrxPassCutOff = false;

    // ---- Documents retained, and the deposit request ----
    qint16 GetCapturedDoc() const { return m_session.RetainedDoc; }
    // A deposit request is waiting for its reply.
    bool blnWaitCQD = false;

    // ---- The devices' and the host agent's reports, each heard by its
    // adapter, which owns the report's procedures ----
    ScannerEventAdapter &scannerEvents() { return *m_scannerEvents; }
    CardReaderEventAdapter &cardReaderEvents() { return *m_cardReaderEvents; }
    ReceiptPrinterEventAdapter &printerEvents() { return *m_printerEvents; }
    HostAgentEventAdapter &agentEvents() { return *m_agentEvents; }

    // ---- Watchdogs and the engine's timers (their own files) ----
    void StartDeviceReplyTimer();
    void Timer2_Timer();
    void tmrKeepAlive_Timer();
    void tmrCombine_Timer();
    void tmrAccInfoFile_Timer();
    // The hour whose hourly work the keep-alive did last.
    QString LastHour;
    qint16 CombineTicks = 0;
    // Takes the scanner's events (each bring-up).
    void bindScanner();

    // The end of the program: the exception, the engine stopped, the host
    // agent, the logger and the journal closed, then the machine restarted
    // or powered off when asked, and the program ended.
    enum class EndKind { Exit, Restart, PowerOff };
    void EndOfProgram(EndKind kind);

    // The customer state machine, and the driver that moves it.
    CustomerStateMachine &machine() { return m_machine; }
    void SendTimeout(CustomerState ST);
    void SetTimeout(CustomerState ST, qint16 sec);
    void ResetTimeout();

    // A further deposit with the same card, until the screen after its
    // notice is answered or cancelled.
    bool isNextTransOverCutOff = false;
    bool isFromNextTrans = false;

    // The transaction procedures the engine and the customer's answers call.
    void NextTransaction(bool passcutoff);
    void CancelTransaction();
    void ExitTransaction();

    // The advertisements have ended or been touched.
    void returnToIdle() override;

    // ---- Cheque stage: transaction open and close, cheques and their
    // images, end of cheques, failure closes, cheque/closing/fault states ----

    // The scanner's and the machine's health, which the deposit session and
    // the event adapters ask and tell.
    MachineHealth &health() { return m_health; }
    const MachineHealth &health() const { return m_health; }

    // Flags shared by the engine, the dispatcher and the scanner handlers.
    bool bDBValueOK = true;
    bool bCutOffHndlOK = true;
    bool bAwaitDeviceReply = false;
    // An image wait ran out: later cheques are recorded without images until
    // the engine is brought up again.
    bool IsImageNotArrive = false;

    // The host agent.
    HostAgentPort *mAgent = nullptr;

    // The deposit in progress: the one the engine's procedures build, close
    // and pass to whatever reads it.
    Deposit &deposit() { return m_session.deposit(); }
    const Deposit &deposit() const { return m_session.deposit(); }
    // The receipt printers print their queue while blnStartPrint is set.
    bool blnStartPrint() const;
    void setBlnStartPrint(bool value);

    // Deposits and cheques whose images await the upload answer; they
    // outlive the transaction.
    int PendingImgTrans = 0;
    int PendingImgChq = 0;

    // The deposit in progress and its cheques, opening to close.
    DepositSession &session() { return m_session; }

    // The business-date folder of the batches of a business date (ISO).
    QString businessDateFolder(const QString &bussDate) const;

    // What the dispatcher does on entering a cheque, closing or fault state;
    // false for any other state.
    bool ChequeStageState(CustomerState st);

    // Procedures of the engine, idle and entry shares that the cheque stage calls.
    void ClearTransaction();
    bool IsMachineOK();
    bool KelvCutoffHandling();
    void StartImageTimer(int ms);
    void StopImageTimer();
    void StopDeviceReplyTimer();
    void EnableKeepAlive();

    // Entering the pending state: the state machine's PANELTIMEOUT.
    void PANELTIMEOUT();

    // ---- Business date, transaction record ----
    // False (logged) when the transaction cannot start: no business date
    // (the holiday table cannot be read), no head id, or no TRANS_HEAD row.
    bool initTrans();

protected:
    // Puts other answers in place of the engine's own, before anything is
    // answered (tests record what the engine asks of them).
    void useAnswers(std::unique_ptr<CustomerAnswers> answers);

    // The business date after the holiday table; nullopt when it cannot be read.
    std::optional<QDate> businessDateFrom(const QDate &date);

    // Ends the program at once through the host (tests watch instead).
    void EndProgram();

public:
    // What the state machine's rows and driver call: a reset state ends the
    // visit, the return to idle, and the states' own work.
    void clearForResetState(CustomerState ST, bool fromSetTimeout);
    void GoIdle();
    void enterChequeStageState();
    void recordOutOfService();
    void enterAuthorisation();
    void enterAmountEntry();
    void enterReferenceEntry();
    void enterAccountChoice();
    void enterCustomerTimeout();
    void enterReferenceNotGiven();
    void enterNextBussDateNotAnswered();
    void enterDepositReplyLost();
    void enterScannerSilent();
    void enterDepositRequestAgain();
    void enterLanguageChoice();
    void enterAdvertisements();
    void enterCardNotTaken();

private:
    // Engine, dispatcher, idle and entry helpers.
    void createTimers();
    void releaseScanner();
    void loadSystemTables(bool withTimers);
    void waitForFirstScannerReport();
    void startUploader();
    void finishInterruptedDeposits();
    void showCustomerScreen();
    void scannerStartFailed();
    void bringUpStep(const std::function<void()> &step);
    void prepareBusinessDateFolders(bool logFolder);
    void writeTransactionStart();

    void endState();
    bool internalChequeStageState(CustomerState st);
    void logStateFlags();
    // The last write found the disk full, or the database's disk has no room.
    bool diskFull() const;

    // Event handlers' helpers.
    // Stops the engine and restarts the machine; when the system refuses,
    // the engine starts again.
    void ScheduledShutdown(const QDateTime &now);
    // The daily check of the database file: a damaged one takes the kiosk
    // out of service.
    void CheckDatabase();
    void startAccountFileTimer();
    SiteContext &m_site;
    EnginePorts m_ports;
    MachineHealth m_health;
    std::unique_ptr<ScannerEventAdapter> m_scannerEvents;
    std::unique_ptr<CardReaderEventAdapter> m_cardReaderEvents;
    std::unique_ptr<ReceiptPrinterEventAdapter> m_printerEvents;
    std::unique_ptr<HostAgentEventAdapter> m_agentEvents;

    int m_firstReportLimitMs = FirstScannerReportLimitMs;
    DepositSession m_session { *this };
    CustomerStateMachine m_machine { *this };
    std::unique_ptr<CustomerAnswers> m_answers;
};
