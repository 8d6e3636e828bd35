#pragma once

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class Database;

// The upload queue the kiosk and the uploader share in the site's database:
// - MSGQUEUE holds the work, MSGQUEUE_BAK a copy of every row that is never
//   emptied;
// - KEYSEQ 'QUEUE_POS' is the kiosk's next position, KEYSEQ 'MSGQUEUE' the
//   uploader's next read;
// - the named value LASTQUEUEDID names the row the uploader must try again
//   ("0": none);
// - position 0 is the control row (SESSION_ID "999"), through which the kiosk
//   asks the uploader to stop and the uploader answers.
// The kiosk queues rows, takes the answers and empties the queue; the uploader
// reads the rows in order and records each answer. Both programs write these
// tables at the same time through their own connections, so every change that
// belongs together is one transaction: the other program sees it whole or not
// at all, and a position is never handed out twice. Every value travels as a
// bound parameter. A failed statement is reported through the program's own
// error entry.
class UploadQueue
{
public:
    // Writes the error entry of a failed statement (statement may be "").
    using FailureLog = std::function<void(const QString &error, const QString &procedure, const QString &statement)>;

    struct Row
    {
        enum Status { Found, Missing, Failed } status = Missing;
        qint64 position = 0;
        QString data;
    };

    UploadQueue(Database &db, FailureLog logFailure);

    static constexpr int ControlPosition = 0;
    static const QString ControlSessionId; // "999"
    // A control row whose DATA begins with it asks the uploader to stop; the
    // uploader answers it with StopAnswer.
    static const QString StopCommand;
    static const QString StopAnswer;
    // The answer code of an upload the host acknowledged.
    static const QString AcknowledgedCode;

    // ---- the kiosk's side --------------------------------------------------

    // Queues one deposit file (or the marker of a failed batch) at the next
    // position, in both tables. False when nothing was queued.
    bool INSERTMSGQUEUE(const QString &id, const QString &data);

    // Takes the oldest answered row: marks it 'DQ' and returns the uploader's
    // answer, or "" when no row is answered (or the query failed).
    QString SCANMSGQUEUE();

    // Empties MSGQUEUE and restarts both positions at 1. MSGQUEUE_BAK keeps its rows.
    bool RESETMSGQUEUE();

    // True while the uploader still has work: a queued row at a position from 1
    // up that it has not answered, or a row to try again (LASTQUEUEDID not 0).
    // *failed is set when the answer could not be read.
    bool CheckQueue(bool *failed = nullptr);

    // Writes the control row with data, in both tables.
    bool InsertQueueControlRow(const QString &data);

    // What the end-of-day clean-up may do with the queue: rows the uploader has
    // answered are removed (except the row it must try again), as is the control
    // row; rows it has not answered stay, so no queued batch is dropped. Only when
    // no work is left are both positions restarted at 1 and LASTQUEUEDID set to
    // "0". Returns the number of rows kept, or -1 when the queue could not be
    // changed (nothing changed then).
    int ClearFinishedQueueRows();

    // True when the host acknowledged the upload of the file queued under this
    // DATA (an answer beginning AcknowledgedCode, in the copy of the queue that
    // is never emptied). *failed is set when that could not be read.
    bool IsUploadAcknowledged(const QString &data, bool *failed = nullptr);

    // The DATA of every row queued on or after the day of the date-time given
    // (its first ten characters, "yyyy-MM-dd"), from the copy of the queue
    // that is never emptied; nullopt when it could not be read.
    std::optional<QSet<QString>> queuedDataSince(const QString &dateTime, const QString &procedure);

    // ---- the uploader's side -----------------------------------------------

    // The position of the next row to take; 0 when there is no counter, -1
    // when it could not be read.
    qint64 readPosition(const QString &procedure);
    bool setReadPosition(qint64 position, const QString &procedure);
    Row readRow(qint64 position, const QString &procedure);

    // Takes the row at the position for upload: the read position moves past
    // it and LASTQUEUEDID names it, together, so that an uploader that dies
    // before the row is answered leaves it to be sent again by the next one.
    bool takeRow(qint64 position, const QString &procedure);

    // The row LASTQUEUEDID names; 0 for none (or when it could not be read:
    // *failed is set then).
    int retryPosition(bool *failed = nullptr);
    bool setRetryPosition(const QString &value);

    // Records the answer of the row at the position: now, the reply without
    // its outer blanks, and "KV", in MSGQUEUE and in the copy of that row in
    // MSGQUEUE_BAK, with LASTQUEUEDID set to lastQueuedId (unless null): all
    // or nothing. False when it was not recorded.
    bool UPDATEMSGQUEUE(const QString &reply, qint64 position, const QString &lastQueuedId = QString());

    // Whether the kiosk asks the uploader to stop (a control row whose DATA
    // begins StopCommand); such a row has been answered StopAnswer when this
    // says so.
    bool JoxShutOffRequire();

    // ---- both --------------------------------------------------------------

    // Removes the control row from MSGQUEUE (the copy stays): the kiosk before
    // it starts the uploader, the uploader once it has stopped.
    bool DeleteQueueHead(const QString &procedure = QStringLiteral("DeleteQueueHead"));

private:
    bool writeAnswer(const QString &reply, qint64 position, const QString &procedure,
                     const QString &lastQueuedId = QString());

    Database &m_db;
    FailureLog m_logFailure;
};

// The numeric value of a named-value text as both programs read it: the
// leading digits, 0 for none.
int queueNumber(const QString &text);
