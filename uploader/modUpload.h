#pragma once

#include "kiosk/foundation/queue/UploadQueue.h"
#include "uploader/HostReachability.h"
#include "uploader/JoxHostSettings.h"
#include "uploader/UploaderTimings.h"

#include <QDateTime>
#include <QMetaObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Database;
class DuskelCtl;
class _ReadWriteINI;

// The uploader's work: its start-up on the kiosk's INI file and database,
// the Jox link, taking rows from the upload queue, sending each row's batch
// file and recording the host's answer in the row.
class modUpload
{
public:
    // programFolder ends in "/"; pinger nullptr uses the ICMP socket.
    explicit modUpload(const QString &programFolder, std::unique_ptr<Pinger> pinger = nullptr,
                       const UploaderTimings &timings = {});
    ~modUpload();
    modUpload(const modUpload &) = delete;
    modUpload &operator=(const modUpload &) = delete;

    // Settings, database, system parameters, host settings and the link;
    // true when the link opened.
    bool Init();
    bool OpenJoxConnection();
    void closeJoxConnection();

    void SetAmIWork(bool flag);
    // CanWork as a Boolean; nothing when it is missing or not a Boolean text.
    std::optional<bool> GetCanWork();
    // The row LASTQUEUEDID names (UploadQueue::retryPosition); 0 for none.
    qint64 lastQueuedId();

    void GETQUEUE();
    void GETQUEUEII(qint64 pos);
    bool JoxShutOffRequire();
    void JoxUploadShutCompleted();
    void OpenUploader(const QString &file);

    // After an upload that did not go through: the pause has passed.
    bool retryDue() const;
    void takeRetry();
    int retryPauseSecs() const { return m_retryPauseSecs; }

    // An answer that could not be written yet; the next ticks write it first.
    bool hasPendingAnswer() const { return m_pending.has_value(); }
    bool recordPendingAnswer();

    bool ready() const { return m_ready; }
    void setReady(bool ready) { m_ready = ready; }
    bool busy() const { return m_busy; }
    bool linkOpen() const { return m_linkOpen; }
    qint64 currentPosition() const { return m_currentPosition; }
    QString replyText() const { return m_replyText; }

    const JoxHostSettings &hostSettings() const { return m_host; }
    const UploaderTimings &timings() const { return m_timings; }
    QString programFolder() const { return m_programFolder; }
    QString readyFolder() const { return m_readyFolder; }
    QString doneFolder() const { return m_doneFolder; }
    Database *connection() const { return m_db.get(); }
    DuskelCtl *link() const { return m_link.get(); }
    HostReachability &reachability() { return m_reachability; }

    // Where the status bar text goes.
    std::function<void(const QString &)> displayStatus;

private:
    struct PendingAnswer
    {
        qint64 position = 0;
        QString reply;
        QString lastQueuedId;
        QString fileToMove; // an uploaded file waits for its answer in the Ready folder
    };

    void DisplayStatus(const QString &text);
    void PerformPing();
    // Records the answer with the row to take again next ("0": none).
    bool answerRow(const QString &reply, const QString &lastQueuedId, const QString &fileToMove = QString());
    // Keeps an acknowledged batch masked in the Done folder; false (logged)
    // when it stays in the Ready folder.
    bool moveToDone(const QString &file);
    void keepAnsweredBatches();
    void maskKeptBatches();
    // ", Reason: " and the link's words for its last failure; "" when it
    // has none.
    QString linkFailureReason() const;
    // What a refused upload is called, in the kiosk's words.
    static QString refusalInWords();
    void refuseRow(const QString &data, const QString &why);
    void setLastQueuedId(const QString &value);
    // The end of an attempt: whether the loop may take the next row now.
    void finish(bool done);

    QString m_programFolder;
    UploaderTimings m_timings;
    std::unique_ptr<Pinger> m_pinger;
    HostReachability m_reachability;
    std::shared_ptr<_ReadWriteINI> m_ini;
    std::shared_ptr<Database> m_db;
    std::unique_ptr<UploadQueue> m_queue;
    std::unique_ptr<DuskelCtl> m_link;
    QMetaObject::Connection m_loggerForward;

    JoxHostSettings m_host;
    QString m_iniFile;
    QString m_databaseFile;
    QString m_readyFolder;
    QString m_doneFolder;

    bool m_linkOpen = false;
    bool m_ready = false;
    bool m_busy = false;
    qint64 m_currentPosition = 0;
    QString m_replyText;
    std::optional<PendingAnswer> m_pending;
    int m_retryPauseSecs = 0;
    QDateTime m_retryAt;
};
