#pragma once

#include "kiosk/host/AgentSettings.h"

#include <QDate>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class DuskelCtl;

// The kiosk's client of the image host. The agent hands it one four-letter
// command at a time (MivResponse); at its next tick the client downloads a
// parameter file or the link-test answer through its Duskel link, reopens
// the link, or asks for the uploader's stop request. While it has no command
// and the uploader may work (CanWork), every tenth tick polls the upload
// queue for an answer the uploader recorded. Every result is one
// JoxReplyText raised as JoxMessageReady from inside the tick.
class clsJox : public QObject
{
    Q_OBJECT

public:
    // Makes a new, unopened link; the default creates Duskel by its class id.
    using LinkFactory = std::function<std::unique_ptr<DuskelCtl>()>;

    // The parameter files, under their fixed names in the Jox Params folder.
    static inline const QString BankBranchFileName = QStringLiteral("KV_CQ_BK_BR.DAT");
    static inline const QString TransCodeFileName = QStringLiteral("KV_CQ_TC.DAT");
    static inline const QString LinkTestFileName = QStringLiteral("LinkTest.ACK");
    // "KV" + yyyymmdd + "_" + machine id + "_SRT_GP.DAT".
    static QString SorterGroupFileName(const QDate &clearingDate, const QString &deviceId);

    // The queue is polled on every pollTicks-th idle tick.
    static constexpr int PollTicks = 10;

    explicit clsJox(const JoxHostSettings &settings, LinkFactory linkFactory = {}, int tickMs = 500,
                    QObject *parent = nullptr);
    ~clsJox() override;

    QString MivResponse() const { return m_pending; }
    void setMivResponse(const QString &command) { m_pending = command; }
    QString deviceid() const { return m_deviceId; }
    void setDeviceid(const QString &id) { m_deviceId = id; }
    QDate ClearingDate() const { return m_clearingDate; }
    void setClearingDate(const QDate &date) { m_clearingDate = date; }
    bool CanWork() const { return m_canWork; }
    // Also stores the named value CanWork that the uploader reads.
    void setCanWork(bool flag);
    bool AmIWorking() const { return m_amIWorking; }
    void setAmIWorking(bool flag) { m_amIWorking = flag; }
    QString LTSendFile() const { return m_ltSendFile; }
    void setLTSendFile(const QString &flag) { m_ltSendFile = flag; }

    bool LinkOpen() const { return m_linkOpen; }
    qint32 LastResult() const { return m_lastResult; }
    QString LastReply() const { return m_lastReply; }
    int PollCountdown() const { return m_pollCountdown; }
    const QTimer &tmrJox() const { return m_timer; }

    // The tick: runs on the timer, and directly from tests.
    void tmrJox_Timer();

    // The class end: stops the tick and closes the link. The destructor runs
    // it; the agent runs it before it lets go of a client that may still be
    // inside its own tick.
    void Class_Terminate();

signals:
    void JoxMessageReady(const QString &MsgStr);
    // The command "HTUP": the agent writes the uploader's stop request.
    void JoxShutdownRequested(const QString &cmd);

private:
    struct Download
    {
        QString fileName;
        QString servlet;
        QString okCode;
        QString failedCode;
    };

    bool OpenJoxConnection();
    void CloseJoxConnection();
    void runCommand(const QString &command);
    void pollQueue();
    // Downloads into the Jox Params folder; true when the file arrived with content.
    bool fetch(const QString &path);
    void DownloadParameterFile(const Download &download);
    void DownloadLinkTest();
    void raise(const QString &reply);

    JoxHostSettings m_settings;
    LinkFactory m_linkFactory;
    QTimer m_timer;
    std::unique_ptr<DuskelCtl> m_link;
    QString m_pending;
    QString m_deviceId;
    QDate m_clearingDate;
    bool m_canWork = false;
    bool m_amIWorking = false;
    bool m_linkOpen = false;
    qint32 m_lastResult = 0;
    QString m_lastReply;
    QString m_ltSendFile = QStringLiteral("N");
    int m_pollCountdown = PollTicks;
    bool m_terminated = false;
};
