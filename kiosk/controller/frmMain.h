#pragma once

#include <QMainWindow>

class QAction;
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

protected:
    // Entering the pending state: the body of the state machine.
    virtual void PANELTIMEOUT();
    qint16 WrongAccCount = 0;

private:
    static bool isResetState(qint32 ST);
    void clearForResetState(qint32 ST, bool fromSetTimeout);
    void mLogger_NotifyEvent(const QString &Message);
    void buildMenus();

    bool m_engineRunning = false;
    qint16 TimeoutCount = 0;
    qint16 TimeoutReload = 0;
};
