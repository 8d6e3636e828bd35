/*
 * Carries one request at a time to the card host, driven by a timer tick. tmrTesk_Timer picks up
 * the text in m_pending, and runTick checks it by its message type, opens the link if need be,
 * stamps it, sends it and clears it again. m_linkOpen holds the result of the last open and
 * decides whether a request must first reopen the link. After Terminate a tick does nothing,
 * whatever is still pending.
 */
#include "kiosk/host/clsTesk.h"

#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/CertificateStores.h"
#include "kiosk/host/TeskCodes.h"
#include "kiosk/host/TeskFields.h"
#include "kiosk/host/TeskJox.h"
#include "kiosk/host/TeskLogMask.h"
#include "kiosk/host/TeskParsers.h"
#include "kiosk/host/TeskValidation.h"
#include "link_control/CorvaneCtl.h"
#include "platform/ClassRegistry.h"
#include "platform/Clock.h"
#include "platform/KillPoint.h"

#include <algorithm>
#include <exception>

namespace {

constexpr int SendAttempts = 3;

std::unique_ptr<CorvaneCtl> createCorvane()
{
    QString error;
    // createAs hands over a plain pointer, which the unique_ptr owns from here. When it is null,
    // OpenTeskConnection returns false and the next valid request tries the factory again.
    std::unique_ptr<CorvaneCtl> link(ClassRegistry::createAs<CorvaneCtl>(QString::fromLatin1(CorvaneCtl::ClassId), &error));
    if (!link)
        WriteAgentLog(QStringLiteral("Corvane link could not be created: ") + error);
    return link;
}

} // namespace

// An empty linkFactory falls back to createCorvane. A failed open is only logged, because runTick
// opens the link again before it sends.
clsTesk::clsTesk(const TeskHostSettings &settings, LinkFactory linkFactory, int tickMs, QObject *parent)
    : QObject(parent), m_settings(settings), m_linkFactory(linkFactory ? std::move(linkFactory) : createCorvane)
{
    WriteAgentLog(QStringLiteral("Class init tesk start"));
    connect(&m_timer, &QTimer::timeout, this, &clsTesk::tmrTesk_Timer);
    SetupTimer(m_timer, true, 1, tickMs);
    m_linkOpen = OpenTeskConnection();
    if (!m_linkOpen)
        WriteAgentLog(QStringLiteral("TESK Open Connection failed."));
}

clsTesk::~clsTesk()
{
    Terminate();
}

void clsTesk::Terminate()
{
    // The agent and the destructor may both get here, so the second call must do nothing.
    if (m_terminated)
        return;
    m_terminated = true;
    SetupTimer(m_timer, false, 1, 0);
    m_pending.clear();
    CloseTeskConnection();
    WriteAgentLog(QStringLiteral("class terminate tesk end"));
}

QString clsTesk::SetRoundTripField(const QString &text, int seconds)
{
    if (text.trimmed().isEmpty())
        return QString();
    constexpr TeskFieldSpec field = teskField(TeskFields::RequestHead, "RespSecs");
    // 7 seconds become "07", 120 become "99" and a negative count becomes "00". Without the clamp
    // a longer number would push the rest of the text out of its fixed positions.
    const int bounded = std::clamp(seconds, 0, 99);
    return text.left(field.start - 1) + QStringLiteral("%1").arg(bounded, field.width, 10, QLatin1Char('0'))
        + text.mid(field.last());
}

bool clsTesk::OpenTeskConnection()
{
    m_sslTesk = m_linkFactory();
    // m_linkOpen then ends up false, which keeps runTick from sending through a null link.
    if (!m_sslTesk)
        return false;
    m_sslTesk->setHostName(m_settings.HostName);
    m_sslTesk->setMethod(m_settings.Method);
    m_sslTesk->setPortNo(m_settings.PortNo);
    m_sslTesk->setObjectURL(m_settings.ObjectUrl);
    WriteAgentLog(QStringLiteral("OpenTeskConnection to: [") + m_settings.Method + QLatin1Char(']') + m_settings.HostName
                  + QLatin1Char(':') + QString::number(m_settings.PortNo) + QLatin1Char('/') + m_settings.ObjectUrl);
    const qint32 result = m_sslTesk->Open();
    WriteAgentLog(QStringLiteral("sslTesk.Open returned ") + QString::number(result));
    LogMachineCertificateProblems();
    return result == 0;
}

void clsTesk::CloseTeskConnection()
{
    WriteAgentLog(QStringLiteral("closing teskconnection"));
    if (m_sslTesk) {
        m_sslTesk->Close();
        m_sslTesk.reset();
    }
}

void clsTesk::tmrTesk_Timer()
{
    if (m_pending.isEmpty() || m_terminated)
        return;
    try {
        runTick();
    } catch (const std::exception &e) {
        // The text must go, or the next tick would run into the same exception again.
        m_pending.clear();
        WriteAgentLog(QString::fromLocal8Bit(e.what()));
    }
}

void clsTesk::dropWithLocalReply(const QString &request, const QString &code)
{
    // Only stores the reply; raising the signal is left to the caller. runTick raises it for an
    // invalid request and not for an unsent one.
    m_replyText = MakeLocalReply(request, code, Clock::instance().now());
    m_pending.clear();
}

void clsTesk::runTick()
{
    // A copy, because m_pending is cleared or replaced while the request is still needed for the
    // local reply.
    const QString request = m_pending;
    WriteAgentLog(MaskTeskText(request));
    WriteAgentLog(QStringLiteral("mivresponse - ") + MaskTeskText(request));
    const QString type = TeskField(request, teskField(TeskFields::RequestHead, "MsgType"));

    bool valid = false;
    if (type == QLatin1String("ARAD") || type == QLatin1String("ACLT") || type == QLatin1String("ARQT")
        || type == QLatin1String("ACQS") || type == QLatin1String("AOEX")) {
        valid = ValidateRequest(type, request);
    } else if (type == QLatin1String("ACQD") || type == QLatin1String("ACQC")) {
        valid = ValidateDepositRequest(request);
    } else if (type == QLatin1String("AAEX")) {
        valid = ValidateAexRequest(request);
    } else if (type == QLatin1String("HTSS")) {
        // Needs no validation and raises no reply; if the reopening fails, the next valid request
        // tries once more.
        CloseTeskConnection();
        m_linkOpen = OpenTeskConnection();
        m_pending.clear();
        return;
    } else {
        WriteAgentLog(QStringLiteral("Invalid message - ") + MaskTeskText(request));
        m_pending.clear();
        return;
    }

    if (!valid) {
        dropWithLocalReply(request, LocalNotValid);
        emit TeskMessageReady(m_replyText);
        return;
    }

    if (!m_linkOpen) {
        CloseTeskConnection();
        m_linkOpen = OpenTeskConnection();
        WriteAgentLog(QStringLiteral("bopenconn: ") + TrueFalse(m_linkOpen));
    }
    if (!m_linkOpen) {
        dropWithLocalReply(request, LocalNotSent);
        WriteAgentLog(QStringLiteral("No response from server."));
        return;
    }

    const QString text = SetRoundTripField(request, m_responseSeconds);
    m_pending = text;
    m_sendStartTime = Clock::instance().now().time();
    m_retryCount = 0;
    for (;;) {
        // The link percent-encodes the object path, so the text arrives
        // exactly as built whatever characters it holds.
        m_sslTesk->setObjectURL(m_settings.ObjectUrl + QLatin1Char('?') + text);
        const qint32 result = m_sslTesk->SendMessage(QString(), 0);
        WriteAgentLog(QStringLiteral("RetCode: ") + QString::number(result));
        if (result == 0)
            break;
        // Counts 1, 2, 3: the first two failures go straight round for another send, the third
        // gives up.
        if (++m_retryCount >= SendAttempts) {
            dropWithLocalReply(text, LocalNotSent);
            WriteAgentLog(QStringLiteral("Message was not successfully sent. - ") + m_replyText);
            // The operator reads the kiosk's log: a refused certificate must
            // show there as what it is, not as a bare number.
            frmLogger::instance().Error(QStringLiteral("Tesk host not reached (RetCode ") + QString::number(result)
                                        + QStringLiteral("): ") + m_sslTesk->ErrorDesc());
            return;
        }
    }
    // The host has the deposit request and may have authorised it; nothing
    // of its answer is recorded yet.
    if (type == QLatin1String("ACQD"))
        KillPoint("deposit-request-sent");
    // Kept for the next request's field; a failed send leaves the older figure. Only times of day
    // are compared, so an exchange from 23:59:58 to 00:00:03 gives -86395, which SetRoundTripField
    // writes as 00.
    m_responseSeconds = int(m_sendStartTime.secsTo(Clock::instance().now().time()));
    m_replyText = m_sslTesk->RecData();
    WriteAgentLog(QStringLiteral("Message sent - ") + MaskTeskText(text) + QStringLiteral("\r\nMessage returned - ")
                  + MaskTeskText(m_replyText));
    // Cleared before the signal: a slot may set the next text, and clearing afterwards would wipe
    // it out.
    m_pending.clear();
    emit TeskMessageReady(m_replyText);
}
