#pragma once

#include "kiosk/devices/serialprinter/PrintRelease.h"

#include <QMainWindow>

class QAction;
class frmAgent;
class frmScanner;
class QPlainTextEdit;
class QTimer;

// The kiosk program's main window: the operator's menus and the log view, and
// the owner of the engine that drives the customer's screens and devices.
class frmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // The program's main window, or nullptr while there is none.
    static frmMain *instance();

    static QString caption();

    // Reads the command line as the window loads: "/RUN" anywhere starts the
    // engine at once, then "/NOSCREEN" anywhere unticks Show screen.
    void Form_Load(const QStringList &arguments);

    void StartEngine();
    bool engineRunning() const { return m_engineRunning; }

    QAction *mnuShowScreen = nullptr;
    QPlainTextEdit *txtLog = nullptr;

    // The customer state machine: enter a state now, or after a countdown of
    // whole seconds unless something else moves the machine first; every key
    // press of the customer restarts the countdown.
    void SendTimeout(qint32 ST);
    void SetTimeout(qint32 ST, qint16 sec);
    void ResetTimeout();
    // The one-second tick of the countdown (tests tick it by hand).
    void Timer1_Timer();

    qint32 state = 0;
    qint32 NextState = 0;
    qint32 PrevState = 0;
    qint16 timeoutCount() const { return TimeoutCount; }
    qint16 timeoutReload() const { return TimeoutReload; }
    qint16 wrongAccCount() const { return WrongAccCount; }
    QTimer *Timer1 = nullptr;

    // A further deposit with the same card; read and cleared by the screen.
    bool isNextTransOverCutOff = false;
    bool isFromNextTrans = false;

    // The transaction procedures the customer screen's commands call.
    virtual void CheckAccState(const QString &accNo, const QString &argsState);
    virtual void BeforeSelPaymentState();
    virtual void ReenteramtOptionState();
    virtual void ContinueTransaction();
    virtual void NextTransaction(bool passcutoff);
    virtual void NextBussDateOption(bool accp);
    virtual void CancelTransaction();
    virtual void ExitTransaction();
    virtual void SafeOutOfOrder(bool goprint);
    virtual void PrnCASwImage(bool withImage, int langScn);

    // ---- Cheque stage: transaction open and close, cheques and their
    // images, end of cheques, failure closes, cheque/closing/fault states ----

    // Flags shared by the engine, the dispatcher and the scanner handlers.
    bool bMachineFault = false;
    bool bScannerOK = true;
    bool bDBValueOK = true;
    bool bCutOffHndlOK = true;
    bool bAwaitDeviceReply = false;
    // An image wait ran out: later cheques are recorded without images until
    // the engine is brought up again.
    bool IsImageNotArrive = false;
    // The customer was offered a further batch because of returned cheques.
    bool reject_count = false;

    // The host agent the cheque stage talks to (bound by the window's load).
    frmAgent *mAgent = nullptr;
    // The receipt printers print their queue while blnStartPrint is set.
    PrintRelease printRelease;
    bool blnStartPrint() const { return printRelease.blnStartPrint(); }
    void setBlnStartPrint(bool value) { printRelease.setBlnStartPrint(value); }

    // Cheque counters of the transaction (reset by ClearChequeCounters).
    qint16 ProcessingBatch = 0;
    qint16 DocInBatch = 0;
    qint16 OkDocInBatch = 0;
    qint16 ProcessedDoc = 0;
    qint16 OkProcessedDoc = 0;
    qint16 Badcodelines = 0;
    qint16 GoodCodelines = 0;
    qint16 RetainedDoc = 0;
    QString CompletionCd;
    bool blnChqLimit = false;
    bool blnAutoFlushed = false;
    qint16 SortBin = 0;
    QString EndorseLines[5];
    // Deposits and cheques whose images await the upload answer; they
    // outlive the transaction.
    int PendingImgTrans = 0;
    int PendingImgChq = 0;
    // Consecutive pocket status reports that flag the current pocket full.
    int BinFullSignals = 0;
    // Image names of the last cheque.
    QString JpgFrontName;
    QString JpgRearName;
    QString TifFrontName;
    QString TifRearName;
    QString ImgFolder;

    // What ClearTransaction resets of the cheque stage.
    void ClearChequeCounters();
    // Connects the cheque stage's handlers to the scanner's events.
    void bindChequeScannerEvents(frmScanner *scanner);

    void OpenTransaction();
    void CLOSETRANSACTION();
    void PrintAttemptSummary();
    void FinishImageSet();
    void TESKOUTOFORDER(bool goprint);
    void EndAfterDrawTimeout();
    virtual void CancelTransactionPrint();
    QString PrintSortSeq();
    void EnforceBinFull();
    bool RejectCriteria(const QString &codeline);
    void IMAGEFAILEDHANDLING();

    void mScanner_CodelineReady(const QString &strCodeLine);
    void mScanner_ESCROWREADY(int id);
    void mScanner_OnBoardImageReady(const QString &RootName, bool ScanOk);
    void mScanner_ImageReady(const QString &ImgF, const QString &ImgR);
    void mScanner_DOCDONE(int id);
    void mScanner_EndOfProcessing();
    void mScanner_JammedFailure(const QString &msg);
    void mScanner_Failure(const QString &msg);
    void mScanner_Jam();

    // What the dispatcher does on entering a cheque, closing or fault state;
    // false for any other state.
    virtual bool ChequeStageState(qint32 st);

    // Procedures of the engine, idle and entry shares that the cheque stage calls.
    virtual void ClearTransaction();
    virtual bool IsMachineOK();
    virtual bool KelvCutoffHandling();
    virtual void StartImageTimer(int ms);
    virtual void StopImageTimer();
    virtual void StopDeviceReplyTimer();
    virtual void EnableKeepAlive();

protected:
    // Entering the pending state: the body of the state machine.
    virtual void PANELTIMEOUT();
    qint16 WrongAccCount = 0;

private:
    static bool isResetState(qint32 ST);
    void clearForResetState(qint32 ST, bool fromSetTimeout);
    void mLogger_NotifyEvent(const QString &Message);
    void buildMenus();

    // Cheque stage helpers.
    void handOverAcceptedImages();
    void writeRetainedLine();
    void finishClose(const QString &endLogPrefix);
    void sendCompletion(const QString &code);
    void countDepositForUploads();
    void releaseReceipt(bool goprint, bool teskClose);
    void flushPendingPocketCount();
    void writeChequeRecord(int id, const QString &front, const QString &rear);
    bool copyChequeImages(int id, const QString &root, QString *failure);
    void showAccepted();
    bool acceptCodeLine(int id);
    void endOfBatchRule(int rejected);
    void endState();
    bool internalChequeStageState(qint32 st);
    void chequeStageFault(const QString &code, const QString &type, const QString &severity);
    bool printerWorking() const;
    void logStateFlags();
    // A cheque was sorted and its pocket count is still to be written with
    // its TRANS_DET row.
    bool m_pocketCountPending = false;

    bool m_engineRunning = false;
    qint16 TimeoutCount = 0;
    qint16 TimeoutReload = 0;
};
