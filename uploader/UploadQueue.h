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

    // Records the answer of the row at the position: now, the reply without
    // its outer blanks, and "KV", in MSGQUEUE and in the copy of that row in
    // MSGQUEUE_BAK, both or neither. False when it was not recorded.
    bool UPDATEMSGQUEUE(const QString &reply, qint64 position);

    // Whether the kiosk asks the uploader to stop (a control row whose DATA
    // begins "HTUP"); such a row has been answered "907YN" when this says so.
    bool JoxShutOffRequire();

    // Removes the control row from MSGQUEUE (the copy stays).
    void JoxUploadShutCompleted();

    static const QString StopCommand;
    static const QString StopAnswer;

private:
    bool writeAnswer(const QString &reply, qint64 position, const QString &procedure);

    Database &m_db;
};
