#pragma once

#include "kiosk/foundation/HostExceptionSink.h"
#include "kiosk/host/AgentSettings.h"
#include "kiosk/host/TeskMessageRecords.h"
#include "kiosk/host/TeskQueue.h"
#include "kiosk/host/clsJox.h"
#include "kiosk/host/clsTesk.h"
#include "kiosk/host/queue/JoxUploadAgent.h"
#include "kiosk/host/queue/JoxUploadControl.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <memory>

// The kiosk's host agent: it holds both hosts' settings and clients, sends
// the card host's messages one at a time from its queues and answers every
// request with one of its events (none for the link-recovery messages). The
// Jox side (its client, requests, Timer2 and reply handler) lives on the same
// object. It installs itself as the event log's host exception sink.
class frmAgent : public QObject, public HostExceptionSink, public JoxUploadAgent
{
    Q_OBJECT

    // Declared first: the agent's failure counters below refer to it.
    JoxUploadControl m_upload { this };

public:
    // Timer intervals of the card host side, in ms; tests shorten them.
    struct TeskTimings
    {
        int idleMs = 100;            // the pump's tick while nothing is in flight
        int replyTimeoutMs = 60000;  // no reply within this is a time-out
        int afterReplyMs = 1000;     // the pump's next tick after a reply
        int parkedMs = 10000;        // a parked recovery message goes out after this
        int clientTickMs = 100;      // the client's tick
    };

    // The pump's states.
    static inline const QString StateQueue = QStringLiteral("QUEUE");
    static inline const QString StateTimeout = QStringLiteral("TIMEOUT");
    static inline const QString StateInternalQ = QStringLiteral("INTERNALQ");
    static inline const QString StateCqcTimeMode = QStringLiteral("CQCTIMEMODE");

    // Timer intervals of the image host side, in ms; tests shorten them.
    struct JoxTimings
    {
        int timeoutPeriodMs = 60000; // one period of the Jox time-out (Timer2)
        int clientTickMs = 500;      // the client's tick
    };

    explicit frmAgent(QObject *parent = nullptr);
    ~frmAgent() override;

    void setTeskTimings(const TeskTimings &timings) { m_timings = timings; }
    // How the card host client makes its link (default: Corvane by class id).
    void setTeskLinkFactory(clsTesk::LinkFactory factory) { m_teskLinkFactory = std::move(factory); }
    void setJoxTimings(const JoxTimings &timings) { m_joxTimings = timings; }
    // How the image host client makes its link (default: Duskel by class id).
    void setJoxLinkFactory(clsJox::LinkFactory factory) { m_joxLinkFactory = std::move(factory); }

    // The host settings init read from the site; kept until the agent goes.
    const AgentSettings &settings() const { return m_settings; }

    // Life cycle and host status.
    void init();
    void Reconnect();
    void DeviceClose();
    // Asks the uploader to stop and waits for its answer, at most for the
    // stop time-out.
    void StopUploader();
    // Stops the uploader once the queued uploads are done.
    void Halt();
    bool IsAgentOK() const;
    bool TeskisOK() const { return !TeskFailed; }
    bool JoxisOK() const { return !JoxFailed; }

    // Card host requests; a deposit's are built from the deposit given.
    void sendCQDC(const Deposit &deposit, const QString &trxType, const QString &trxCorrCd = QStringLiteral("0000"));
    bool sendOEX(const QString &excd) override;
    void sendAEX(const QString &excd, const Deposit &deposit) override;
    void sendRAD();
    void sendCLT();
    void sendCQS(const QString &MsgStr);
    void sendRQT(const QString &text);
    void KeepsendCLT();
    void ResendCQC();

    // Image host requests: the three parameter files of the start-up chain
    // and the link check before a deposit. The answers come back as
    // Paramready and LinkTest.
    void GetConfigFile(const QDate &cleardate = QDate());
    void GetBankFile();
    void GetTransFile();
    void CheckJoxAvail();

    // The uploader hand-over (see JoxUploadControl).
    bool JoxShutdown(const QString &cmd);
    bool JoxStartup();
    void TotalChequeProcess(int noOfCheque);
    void ResetChequeProcess();
    void JoxUploadAlive(int first, int second, bool &alive);
    JoxUploadControl &uploadControl() { return m_upload; }

    // The Jox time-out's tick and the client's answer; run by their timer
    // and signal, and directly by tests.
    void Timer2_Timer();
    void mJox_JoxMessageReady(const QString &MsgStr);

    // The pump's tick and the client's reply; run by their timer and signal,
    // and directly by tests.
    void Timer1_Timer();
    void mTesk_TeskMessageReady(const QString &MsgStr);

    // What the pump is doing, for the controller's diagnostics and tests.
    QString teskState() const { return m_teskState; }
    int inFlightType() const { return m_inFlightType; }
    const QueueEntry &currentMessage() const { return m_currentMessage; }
    const TeskQueue &sendQueue() const { return m_sendQueue; }
    const TeskQueue &internalQueue() const { return m_internalQueue; }
    QString resendText() const { return m_resendText; }
    QString unansweredCompletion() const { return m_unansweredCqc; }
    QDateTime lastReplyTime() const { return m_lastReplyTime; }
    const QTimer &timer1() const { return m_timer1; }
    clsTesk *mTesk() const { return m_tesk.get(); }
    clsJox *mJox() const { return m_jox.get(); }
    const QTimer &timer2() const { return m_timer2; }
    // The card host's replies as they were last cut.
    const TeskMessageRecords &teskMessages() const { return m_teskMessages; }

    // Card host side: the last deposit reply that failed a check.
    QString CQDCRejStr;
    QString CQDCRejMsg;

    // Host marks.
    bool TeskFailed = false;
    bool JoxFailed = false;

    // Jox side state.
    int JoxState = 0;
    bool UploaderHalted = false;
    bool UploadsRefused = false;
    bool UploadFailed = false;
    // The failure counters live with the uploader hand-over, which counts
    // the deposits closed while uploads fail.
    bool &UploadsFailing = m_upload.UploadsFailing;
    int &FailedCheques = m_upload.FailedCheques;
    int &FailedDeposits = m_upload.FailedDeposits;
    int Timer2Count = 0;
    int iJoxUploadcheq = 0;

    // What the uploader hand-over changes in the agent.
    void markJoxFailed() override { JoxFailed = true; }
    void armJoxFailureWait() override;
    void setJoxState(int state) override { JoxState = state; }
    void setJoxClientCanWork(bool canWork) override;
    void setUploaderHalted(bool halted) override { UploaderHalted = halted; }

signals:
    // Card host answers: sta is true for an accepted reply that passed the
    // kiosk's checks; the code is the host's reject code, "9990" for a reply
    // that failed a check, "9999" for no reply in time or an empty reply.
    void RADready(bool sta);
    void OEX2037(bool sta);
    void AEXready(bool sta, const QString &exc_code);
    void CQDready(bool sta, const QString &rej_code);
    void CQCready(bool sta, const QString &rej_code);
    void OEXready(bool sta, const QString &exc_code);
    void RQTready(bool sta, const QString &MsgStr);
    void CQSready(bool sta, const QString &exc_code);
    void CLTready(bool sta);

    // Image host answers.
    void Paramready(const QString &errcd);
    void ImageCD(const QString &errcd);
    void UploaderEvt(const QString &errcd);
    void LinkTest(const QString &errcd);

private:
    void sendOEX2011();
    void InitSendQueue() { m_sendQueue.init(); }
    void InitInternalQueue() { m_internalQueue.init(); }
    bool EnqueueSend(int code, const QString &text);
    QueueEntry DequeueSend() { return m_sendQueue.dequeue(); }
    bool EnqueueInternal(int code, const QString &text);
    QueueEntry DequeueInternal() { return m_internalQueue.dequeue(); }
    void StartTimer1(int ms);
    void StopTimer1();

    // Hands a message to the client and waits for its reply.
    void sendInFlight(const QueueEntry &entry);
    void handleReplyTimeout();
    // The reply handling by the type of the message in flight.
    void handleDepositReply(const QString &reply);
    void handleLinkTestReply(const QString &reply);
    void handleTotalsReply(const QString &reply);
    void handleStatisticsReply(const QString &reply);
    void handleExceptionReply(const QString &reply, int code);
    void handleParameterReply(const QString &reply);
    // True when the recovery succeeded and the parked AOEX 2011 keeps its pace.
    bool handleRecoveryReply(const QString &reply);
    void handleStartupReply(const QString &reply);
    // Takes over the host's cut-off and keeps the stored cut-off in step.
    void updateCutoff(const QString &cutoff, const QString &flag);
    // The parameter download is put aside for after the link recovery.
    void parkParameterDownload();
    // Lets go of the card host client; it may be the one whose tick is running.
    void releaseTesk();

    // Image host side.
    void stophalt();
    void CheckLinkTest(bool sendFile, bool &ok);
    void StartTimer2(int ms, int count);
    void StopTimer2();
    // Hands a command to the client after the request's time-out and state.
    void requestJox(const QString &command, int state, const QString &logText);
    // The answer when no client exists: the request's failure, delivered
    // from the event loop like a client's answer.
    void answerWithoutClient(const QString &command);
    void processImageTrx(const QString &MsgStr, int &cheques);
    // The parameter file answers.
    void handleParameterFileReply(const QString &code);
    // Whether the uploader still has work; a queue that cannot be read counts as busy.
    bool queueHoldsWork() const;
    void releaseJox();

    JoxTimings m_joxTimings;
    clsJox::LinkFactory m_joxLinkFactory;
    std::unique_ptr<clsJox> m_jox;
    // The sorter-group file this agent last asked for: the only dated file it imports.
    QString m_sorterGroupFile;

    AgentSettings m_settings;
    TeskTimings m_timings;
    clsTesk::LinkFactory m_teskLinkFactory;
    std::unique_ptr<clsTesk> m_tesk;

    TeskQueue m_sendQueue { QStringLiteral("SendQueue"), 41 };
    TeskQueue m_internalQueue { QStringLiteral("InternalQueue"), 16 };
    QueueEntry m_currentMessage;
    int m_inFlightType = 0;
    QString m_teskState;
    QString m_resendText;
    // The last completion handed to the client and not yet answered: the one
    // ResendCQC sends again.
    QString m_unansweredCqc;
    QDateTime m_lastReplyTime;
    TeskMessageRecords m_teskMessages;
    QTimer m_timer1;
    QTimer m_timer2;
};
