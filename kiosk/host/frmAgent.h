#pragma once

#include "kiosk/foundation/HostExceptionSink.h"
#include "kiosk/host/AgentSettings.h"
#include "kiosk/host/TeskQueue.h"
#include "kiosk/host/clsTesk.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <memory>

// The kiosk's host agent: it holds both hosts' settings and clients, sends
// the card host's messages one at a time from its queues and answers every
// request with one of its events (none for the link-recovery messages). The
// Jox side (its client, requests, Timer2 and reply handler) lives on the same
// object. It installs itself as the event log's host exception sink.
class frmAgent : public QObject, public HostExceptionSink
{
    Q_OBJECT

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

    explicit frmAgent(QObject *parent = nullptr);
    ~frmAgent() override;

    void setTeskTimings(const TeskTimings &timings) { m_timings = timings; }
    // How the card host client makes its link (default: Corvane by class id).
    void setTeskLinkFactory(clsTesk::LinkFactory factory) { m_teskLinkFactory = std::move(factory); }

    // Life cycle and host status.
    void init();
    void Reconnect();
    void DeviceClose();
    bool IsAgentOK() const;
    bool TeskisOK() const { return !TeskFailed; }
    bool JoxisOK() const { return !JoxFailed; }

    // Card host requests.
    void sendCQDC(const QString &trxType, const QString &trxCorrCd = QStringLiteral("0000"));
    bool sendOEX(const QString &excd) override;
    void sendAEX(const QString &excd) override;
    void sendRAD();
    void sendCLT();
    void sendCQS(const QString &MsgStr);
    void sendRQT(const QString &text);
    void KeepsendCLT();
    void ResendCQC();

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
    bool UploadsFailing = false;
    int FailedCheques = 0;
    int FailedDeposits = 0;
    int Timer2Count = 0;
    int iJoxUploadcheq = 0;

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
    // Tells the uploader whether it may work.
    void setJoxCanWork(bool flag);
    // Lets go of the card host client; it may be the one whose tick is running.
    void releaseTesk();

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
    QTimer m_timer1;
    QTimer m_timer2;
};
