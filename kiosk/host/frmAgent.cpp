/*
 * Queues the card host's messages and pumps them out through Timer1, whose meaning at each tick
 * depends on m_teskState. From QUEUE a message goes to the client and the state becomes TIMEOUT,
 * so the next tick, if no reply has changed that, is the time-out. Most failures then park a
 * recovery message in m_currentMessage under INTERNALQ, which goes out ahead of both queues. init
 * has to run first: it creates both clients, empties the queues and starts the pump.
 */
#include "kiosk/host/frmAgent.h"

#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/TeskCodes.h"
#include "kiosk/host/TeskJox.h"
#include "kiosk/host/TeskLogMask.h"
#include "kiosk/host/TeskMessageBuilders.h"
#include "platform/Clock.h"
#include "platform/WaitUntil.h"

#include <limits>

#include <syslog.h>

namespace {

// The stand-in for the system's application event log.
void warnSystemLog(const QString &text)
{
    // The bytes need a named owner, since constData points into them until syslog is done. The
    // text goes through "%s" so that a percent sign in it is not read as a format.
    const QByteArray message = text.toUtf8();
    openlog("ZarnKiosk", LOG_PID, LOG_USER);
    syslog(LOG_WARNING, "%s", message.constData());
    closelog();
}

} // namespace

frmAgent::frmAgent(QObject *parent) : QObject(parent)
{
    m_timer1.setSingleShot(false);
    connect(&m_timer1, &QTimer::timeout, this, &frmAgent::Timer1_Timer);
    m_timer2.setSingleShot(false);
    connect(&m_timer2, &QTimer::timeout, this, &frmAgent::Timer2_Timer);
    HostExceptionSink::setInstance(this);
}

frmAgent::~frmAgent()
{
    // Another agent may have installed itself since; its registration must stay.
    if (HostExceptionSink::instance() == this)
        HostExceptionSink::setInstance(nullptr);
    StopTimer1();
    m_timer2.stop();
    if (m_tesk)
        m_tesk->Terminate();
    if (m_jox)
        m_jox->Class_Terminate();
}

// ---------------------------------------------------------------------------
// Life cycle and host status

void frmAgent::init()
{
    try {
        // Both sets of settings are checked before anything running is touched: an incomplete one
        // returns with the earlier clients, queues and timer as they were, though m_settings
        // already holds the new values.
        m_settings.Tesk = AgentSettings::readTesk();
        if (!m_settings.Tesk.isComplete()) {
            const QString text = QStringLiteral("The relevant Tesk parameters were not set properly. Please check.");
            warnSystemLog(text);
            WriteAgentLog(text);
            return;
        }
        m_settings.Jox = AgentSettings::readJox(SP.strBankCode);
        if (!m_settings.Jox.isComplete()) {
            const QString text = QStringLiteral("The relevant Jox parameters were not set properly.");
            warnSystemLog(text);
            WriteAgentLog(text);
            return;
        }

        releaseTesk();
        m_tesk = std::make_unique<clsTesk>(m_settings.Tesk, m_teskLinkFactory, m_timings.clientTickMs);
        connect(m_tesk.get(), &clsTesk::TeskMessageReady, this, &frmAgent::mTesk_TeskMessageReady);
        releaseJox();
        m_jox = std::make_unique<clsJox>(m_settings.Jox, m_joxLinkFactory, m_joxTimings.clientTickMs);
        connect(m_jox.get(), &clsJox::JoxMessageReady, this, &frmAgent::mJox_JoxMessageReady);
        connect(m_jox.get(), &clsJox::JoxShutdownRequested, this, &frmAgent::JoxShutdown);

        TeskFailed = false;
        JoxFailed = false;
        m_settings.Limits = AgentSettings::readUploadLimits();
        JoxUploadControl::Limits limits;
        limits.wait4Send = m_settings.Limits.JOX_WAIT4SEND;
        limits.uploadFailLimit = m_settings.Limits.JOX_UPLFAIL_LMT;
        limits.uploadFailChequeLimit = m_settings.Limits.JOX_UPFAIL_CLMT;
        m_upload.setLimits(limits);
        // These three are references into m_upload, so this resets the hand-over's own counters.
        FailedCheques = 0;
        FailedDeposits = 0;
        UploadsFailing = false;

        InitSendQueue();
        InitInternalQueue();
        m_resendText.clear();
        m_unansweredCqc.clear();
        m_currentMessage = {};
        m_inFlightType = 0;
        m_teskState = StateQueue;
        // Started last, so the first tick finds empty queues and the QUEUE state.
        StartTimer1(m_timings.idleMs);
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("AGENT.init"));
    }
}

void frmAgent::Reconnect()
{
    if (m_tesk)
        m_tesk->setMivResponse(QStringLiteral("HTSS"));
    // The marks are cleared before the reopening has been tried; the next message time-out sets
    // TeskFailed again.
    TeskFailed = false;
    if (m_jox)
        m_jox->setMivResponse(QStringLiteral("HTSS"));
    JoxFailed = false;
    UploadsRefused = false;
}

void frmAgent::StopUploader()
{
    // Waited for at most for the stop time-out, even when another answer
    // stops Timer2 meanwhile.
    stophalt();
    // Two periods, so the default 60000 ms gives 120000 ms. The 2LL keeps the product from
    // overflowing an int, and qMin brings it back into int range for waitUntil.
    const qint64 limitMs = 2LL * m_joxTimings.timeoutPeriodMs;
    const QDateTime deadline = Clock::instance().now().addMSecs(limitMs);
    waitUntil([this, &deadline] { return UploaderHalted || Clock::instance().now() >= deadline; },
              int(qMin<qint64>(limitMs, std::numeric_limits<int>::max())));
    if (!UploaderHalted)
        frmLogger::instance().Warn(QStringLiteral("DeviceClose: the uploader did not confirm its stop."));
}

void frmAgent::DeviceClose()
{
    // Offline, the uploader is asked to stop and waited for.
    if (m_jox && !KioskStatus::instance().flags.HostOnline)
        StopUploader();
    StopTimer1();
    StopTimer2();
    releaseTesk();
    releaseJox();
}

bool frmAgent::IsAgentOK() const
{
    // While the kiosk is offline the failure marks do not count.
    return !KioskStatus::instance().flags.HostOnline || (!TeskFailed && !JoxFailed);
}

void frmAgent::releaseTesk()
{
    if (!m_tesk)
        return;
    // Disconnected first, so that a tick still running in the old client cannot reach the agent
    // with a late reply.
    m_tesk->disconnect(this);
    m_tesk->Terminate();
    // The client's own tick may be further up the call stack, so it is deleted only later, from
    // the event loop. release leaves m_tesk null, which the checks elsewhere rely on.
    m_tesk.release()->deleteLater();
}

void frmAgent::releaseJox()
{
    if (!m_jox)
        return;
    m_jox->disconnect(this);
    m_jox->Class_Terminate();
    m_jox.release()->deleteLater();
}

// ---------------------------------------------------------------------------
// Requests

void frmAgent::sendCQDC(const Deposit &deposit, const QString &trxType, const QString &trxCorrCd)
{
    try {
        const QString text
            = BuildCQDCText(trxType, trxCorrCd, deposit, TeskTerminal::current(), DepositHistory::current());
        if (trxType == QLatin1String("ACQD")) {
            EnqueueSend(QueueCQD, text);
        } else {
            EnqueueSend(QueueCQC, text);
            m_resendText = text;
        }
    } catch (const std::exception &e) {
        frmLogger::instance().Error(QString::fromLocal8Bit(e.what()));
    }
}

bool frmAgent::sendOEX(const QString &excd)
{
    frmLogger::instance().Info(QStringLiteral("@sendoex start"));
    const QString text = BuildOEXText(excd, m_lastReplyTime, TeskTerminal::current());
    // The code chosen here decides the answer: 2037 gets its own signal instead of OEXready. 2116
    // goes to the internal queue, which is served before the send queue.
    if (excd == QLatin1String("2037"))
        EnqueueSend(QueueOEX2037, text);
    else if (excd == QLatin1String("2116"))
        EnqueueInternal(QueueOEX2116, text);
    else
        EnqueueSend(QueueOEX, text);
    // False on every path, so it tells a caller nothing about success.
    return false;
}

void frmAgent::sendAEX(const QString &excd, const Deposit &deposit)
{
    try {
        EnqueueSend(QueueAEX, BuildAEXText(excd, deposit, TeskTerminal::current()));
    } catch (const std::exception &e) {
        frmLogger::instance().Error(QString::fromLocal8Bit(e.what()));
    }
}

void frmAgent::sendRAD()
{
    const QString text = BuildRADText(TeskTerminal::current());
    m_resendText = text;
    EnqueueSend(QueueRAD, text);
}

void frmAgent::sendCLT()
{
    EnqueueSend(QueueCLT, BuildCLTText(TeskTerminal::current()));
}

void frmAgent::sendCQS(const QString &MsgStr)
{
    frmLogger::instance().Info(QStringLiteral("msg of cqs: ") + MsgStr);
    const QString text = BuildCQSText(MsgStr, TeskTerminal::current());
    frmLogger::instance().Info(QStringLiteral("msg of sStr: ") + text);
    EnqueueSend(QueueCQS, text);
}

void frmAgent::sendRQT(const QString &text)
{
    EnqueueSend(QueueRQT, BuildRQTText(text, TeskTerminal::current()));
}

void frmAgent::KeepsendCLT()
{
    const QString text = BuildCLTText(TeskTerminal::current());
    // Bypasses both queues and overwrites m_currentMessage, so a caller that still needs the
    // message in flight must copy it first. The queues wait until the state leaves INTERNALQ and
    // TIMEOUT.
    m_teskState = StateInternalQ;
    m_currentMessage = { QueueRecoveryCLT, text };
    StartTimer1(m_timings.parkedMs);
}

void frmAgent::sendOEX2011()
{
    const QString text = BuildOEXText(QStringLiteral("2011"), m_lastReplyTime, TeskTerminal::current());
    m_teskState = StateInternalQ;
    m_currentMessage = { QueueOEX2011, text };
    StartTimer1(m_timings.parkedMs);
}

void frmAgent::ResendCQC()
{
    EnqueueInternal(QueueOEX2116, BuildOEXText(QStringLiteral("2116"), m_lastReplyTime, TeskTerminal::current()));
    // Only a completion the host has not answered goes again: one that is
    // still waiting in the send queue goes from there, once.
    if (!m_unansweredCqc.isEmpty())
        EnqueueInternal(QueueCQC, m_unansweredCqc);
}

bool frmAgent::EnqueueSend(int code, const QString &text)
{
    return m_sendQueue.enqueue(code, text);
}

bool frmAgent::EnqueueInternal(int code, const QString &text)
{
    return m_internalQueue.enqueue(code, text);
}

// ---------------------------------------------------------------------------
// The pump

void frmAgent::StartTimer1(int ms)
{
    // Restarts a timer that is already running, so the full interval counts from this call.
    m_timer1.setInterval(ms);
    m_timer1.start();
}

void frmAgent::StopTimer1()
{
    m_timer1.stop();
}

void frmAgent::Timer1_Timer()
{
    if (m_teskState == StateQueue) {
        // Messages put aside after a failure are older than anything queued since.
        if (m_internalQueue.count() > 0)
            sendInFlight(DequeueInternal());
        else if (m_sendQueue.count() > 0)
            sendInFlight(DequeueSend());
    } else if (m_teskState == StateInternalQ) {
        sendInFlight(m_currentMessage);
    } else if (m_teskState == StateCqcTimeMode) {
        // Only the internal queue is drained in this state; the send queue gets its turn once that
        // is empty and the state is back to QUEUE.
        if (m_internalQueue.count() > 0) {
            sendInFlight(DequeueInternal());
        } else {
            m_teskState = StateQueue;
            StartTimer1(m_timings.idleMs);
        }
    } else if (m_teskState == StateTimeout) {
        handleReplyTimeout();
    }
}

void frmAgent::sendInFlight(const QueueEntry &entry)
{
    StopTimer1();
    m_currentMessage = entry;
    m_teskState = StateTimeout;
    // Armed before the client gets the text. Without a client the message still counts as in
    // flight, and the time-out reports its failure.
    StartTimer1(m_timings.replyTimeoutMs);
    m_inFlightType = entry.code;
    // Noted at hand-over and not at queueing, so that ResendCQC never repeats a completion still
    // waiting in the send queue.
    if (entry.code == QueueCQC)
        m_unansweredCqc = entry.text;
    frmLogger::instance().Info(QStringLiteral("Sending Message: ") + MaskTeskText(entry.text));
    if (m_tesk)
        m_tesk->setMivResponse(entry.text);
}

void frmAgent::parkParameterDownload()
{
    // The download in flight goes again after the recovery, whatever was built since.
    const QString download = m_currentMessage.text;
    // Emptied before the download is put back, so repeated time-outs leave one copy there. The
    // text was copied beforehand because KeepsendCLT replaces m_currentMessage.
    InitInternalQueue();
    KeepsendCLT();
    EnqueueInternal(QueueRAD, download);
}

void frmAgent::handleReplyTimeout()
{
    StopTimer1();
    // Set before the signals below, so their slots already see the host as failed.
    TeskFailed = true;
    const QString noReply = LocalNoReply;
    switch (m_inFlightType) {
    // ACQD, ACQC and ARQT time-outs start no recovery here. If the slots leave the state at
    // TIMEOUT with Timer1 stopped, the check at the end parks the recovery message.
    case QueueCQD:
        emit CQDready(false, noReply);
        break;
    case QueueCQC:
        emit CQCready(false, noReply);
        break;
    case QueueCLT:
        // Parked before the signal, so a slot finds the pump already armed and may still change
        // its state.
        KeepsendCLT();
        emit CLTready(false);
        break;
    case QueueRQT:
        emit RQTready(false, QString());
        break;
    case QueueCQS:
        KeepsendCLT();
        emit CQSready(false, noReply);
        break;
    case QueueAEX:
        KeepsendCLT();
        emit AEXready(false, noReply);
        break;
    case QueueOEX:
        KeepsendCLT();
        emit OEXready(false, noReply);
        break;
    case QueueRAD:
        parkParameterDownload();
        emit RADready(false);
        break;
    case QueueRecoveryCLT:
    case QueueOEX2011:
        // Parks a fresh recovery message each time. With the default timings a silent host is thus
        // tried about every 10000 + 60000 = 70000 ms.
        KeepsendCLT();
        break;
    case QueueOEX2037:
        KeepsendCLT();
        emit OEX2037(false);
        break;
    case QueueOEX2116:
        // ResendCQC queues the 2116 message anew, followed by the unanswered completion if there
        // is one. Emptying the queue first keeps them from piling up with each time-out.
        InitInternalQueue();
        KeepsendCLT();
        ResendCQC();
        break;
    default:
        break;
    }
    frmLogger::instance().Warn(QStringLiteral("TESK message timeout."));
    // Nobody took up the failure: the pump tests the link itself, so the
    // queued messages are not held back for ever.
    if (m_teskState == StateTimeout && !m_timer1.isActive())
        KeepsendCLT();
}
