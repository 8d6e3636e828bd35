#pragma once

#include <QString>

class Database;

// The uploader's side of the upload queue shared with the kiosk: the rows of
// MSGQUEUE (a copy of each in MSGQUEUE_BAK), the read position KEYSEQ
// 'MSGQUEUE' and the stop request, the control row at position 0. Every
// value travels as a bound parameter. Failures write the error entry to the
// uploader's log under the caller's procedure name.
class UploadQueue
{
public:
    struct Row
    {
        enum Status { Found, Missing, Failed } status = Missing;
        qint64 position = 0;
        QString data;
    };

    explicit UploadQueue(Database &db) : m_db(db) { }

    // The position of the next row to take; 0 when there is no counter, -1
    // when it could not be read.
    qint64 readPosition(const QString &procedure);
    bool setReadPosition(qint64 position, const QString &procedure);
    Row readRow(qint64 position, const QString &procedure);

    // Takes the row at the position for upload: the read position moves past
    // it and LASTQUEUEDID names it, together, so that an uploader that dies
    // before the row is answered leaves it to be sent again by the next one.
    bool takeRow(qint64 position, const QString &procedure);

    // Records the answer of the row at the position: now, the reply without
    // its outer blanks, and "KV", in MSGQUEUE and in the copy of that row in
    // MSGQUEUE_BAK, with LASTQUEUEDID set to lastQueuedId (unless null): all
    // or nothing. False when it was not recorded.
    bool UPDATEMSGQUEUE(const QString &reply, qint64 position, const QString &lastQueuedId = QString());

    // Whether the kiosk asks the uploader to stop (a control row whose DATA
    // begins "HTUP"); such a row has been answered "907YN" when this says so.
    bool JoxShutOffRequire();

    // Removes the control row from MSGQUEUE (the copy stays).
    void JoxUploadShutCompleted();

    static const QString StopCommand;
    static const QString StopAnswer;

private:
    bool writeAnswer(const QString &reply, qint64 position, const QString &procedure,
                     const QString &lastQueuedId = QString());

    Database &m_db;
};
