#pragma once

#include "kiosk/host/AgentSettings.h"

#include <QObject>
#include <QTime>
#include <QTimer>

#include <functional>
#include <memory>

class CorvaneCtl;

// The kiosk's client of the card host. The agent hands it one request text
// at a time (MivResponse); at its next tick the client validates the text,
// writes the previous exchange's seconds into it, sends it as the query of an
// HTTPS request through its Corvane link and raises TeskMessageReady with
// the reply. A text that fails validation is answered at once with a local
// "9001" reply; one that cannot be sent is answered by nothing, so the
// agent's reply time-out takes over. "HTSS" closes and reopens the link.
class clsTesk : public QObject
{
    Q_OBJECT

public:
    // Makes a new, unopened link; the default creates Corvane by its class id.
    using LinkFactory = std::function<std::unique_ptr<CorvaneCtl>()>;

    explicit clsTesk(const TeskHostSettings &settings, LinkFactory linkFactory = {}, int tickMs = 100,
                     QObject *parent = nullptr);
    ~clsTesk() override;

    QString MivResponse() const { return m_pending; }
    void setMivResponse(const QString &text) { m_pending = text; }

    QString ReplyText() const { return m_replyText; }
    bool LinkOpen() const { return m_linkOpen; }
    int ResponseSeconds() const { return m_responseSeconds; }
    const QTimer &tmrTesk() const { return m_timer; }

    // The tick: runs on the timer, and directly from tests.
    void tmrTesk_Timer();

    // The class end: stops the tick and closes the link. The destructor runs
    // it; the agent runs it before it lets go of a client that may still be
    // inside its own tick.
    void Terminate();

    // Characters 1-11 of the text, the seconds as two digits (0..99), then
    // characters 14 on; "" for an empty or blank text.
    static QString SetRoundTripField(const QString &text, int seconds);

signals:
    void TeskMessageReady(const QString &MsgStr);

private:
    bool OpenTeskConnection();
    void CloseTeskConnection();
    void runTick();
    void dropWithLocalReply(const QString &request, const QString &code);

    TeskHostSettings m_settings;
    LinkFactory m_linkFactory;
    QTimer m_timer;
    std::unique_ptr<CorvaneCtl> m_sslTesk;
    QString m_pending;
    QString m_replyText;
    bool m_linkOpen = false;
    int m_responseSeconds = 0;
    QTime m_sendStartTime;
    int m_retryCount = 0;
    bool m_terminated = false;
};
