/*
 * Keeps the upload queue in SQLite tables, where a row's PROCESS_IND tells how far it has come:
 * empty while unanswered, 'KV' once answered, 'DQ' once the answer is taken. Deposits get their
 * position from KEYSEQ and go into MSGQUEUE and MSGQUEUE_BAK together; SCANMSGQUEUE later takes
 * the answers one by one, and the clean-up removes what is finished. Functions that change several
 * rows open a transaction, check it with begin and finish with commit, and any return in between
 * leaves the change uncommitted. Failures are written to the error log under the procedure name.
 */
#include "kiosk/host/queue/UploadQueue.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "platform/Clock.h"

namespace {

const QString ReadPosition = QStringLiteral("SELECT NEXT_SEQ FROM KEYSEQ WHERE SEQ_KEY = ?");
// Inserts the key on first use and overwrites it afterwards, so KEYSEQ needs no prepared rows.
const QString StorePosition
    = QStringLiteral("INSERT INTO KEYSEQ (SEQ_KEY, NEXT_SEQ) VALUES (?, ?) "
                     "ON CONFLICT (SEQ_KEY) DO UPDATE SET NEXT_SEQ = excluded.NEXT_SEQ");
const QString InsertRow
    = QStringLiteral("INSERT INTO %1 (ENTRY_DT, ENTRY_TM, DATA, SESSION_ID, QUEUE_POS) "
                     "VALUES (?, ?, ?, ?, ?)");
// Rows answered at the same date and time are taken in queue order, because QUEUE_POS breaks the
// tie.
const QString OldestAnswer
    = QStringLiteral("SELECT PROCESS_DT, PROCESS_TM, PROCESS_STATUS, PROCESS_IND, SESSION_ID, "
                     "QUEUE_POS FROM MSGQUEUE "
                     "WHERE PROCESS_IND = 'KV' ORDER BY PROCESS_DT, PROCESS_TM, QUEUE_POS LIMIT 1");
const QString MarkTaken = QStringLiteral("UPDATE %1 SET PROCESS_IND = 'DQ' WHERE QUEUE_POS = ?");
// NULL and the empty text both count as unanswered. Position 0 is left out so that a waiting stop
// request does not look like upload work.
const QString Unanswered = QStringLiteral("SELECT COUNT(*) FROM MSGQUEUE WHERE QUEUE_POS <> 0 "
                                          "AND (PROCESS_IND IS NULL OR PROCESS_IND = '')");
const QString QueuePositionKey = QStringLiteral("QUEUE_POS");
const QString ReadPositionKey = QStringLiteral("MSGQUEUE");

QString nowText()
{
    return Clock::instance().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void logFailure(
    const QString &description, const QString &procedure, const QString &statement = QString())
{
    logErrorEntry({ 0, QStringLiteral("SQLite"), description }, procedure,
        statement.isEmpty() ? QString() : QStringLiteral("Error SQL ") + statement);
}

// The program's connection, or the error entry when it is not open.
Database *connection(const QString &procedure)
{
    Database *db = gSettings.DBConn.get();
    if (!db || !db->isOpen()) {
        logFailure(QStringLiteral("The database is not open"), procedure);
        return nullptr;
    }
    return db;
}

// The transaction starts when it is constructed, so this only checks and reports the outcome. Call
// it before the first read or write that depends on the lock.
bool begin(Database::Transaction &transaction, const QString &procedure)
{
    if (!transaction.isActive())
        logFailure(QStringLiteral("The queue could not be locked for writing"), procedure,
            QStringLiteral("BEGIN IMMEDIATE"));
    return transaction.isActive();
}

bool commit(Database::Transaction &transaction, const QString &procedure)
{
    if (!transaction.commit()) {
        logFailure(QStringLiteral("The queue change could not be committed"), procedure,
            QStringLiteral("COMMIT"));
        return false;
    }
    return true;
}

// Call it inside a transaction: when the second insert fails, the first has already run, and only
// leaving without a commit keeps the two tables alike.
bool insertBoth(Database &db, const QVariantList &values, const QString &procedure)
{
    return db.execute(InsertRow.arg(QStringLiteral("MSGQUEUE")), values, procedure)
        && db.execute(InsertRow.arg(QStringLiteral("MSGQUEUE_BAK")), values, procedure);
}

} // namespace

// Stops after nine digits, so toInt cannot overflow. " 12AB" gives 12, "1234567890" gives
// 123456789, and "-5" or an empty text gives 0.
int queueNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    while (end < trimmed.size() && trimmed.at(end).isDigit() && end < 9)
        ++end;
    return end == 0 ? 0 : trimmed.left(end).toInt();
}

bool INSERTMSGQUEUE(const QString &id, const QString &data)
{
    const QString procedure = QStringLiteral("INSERTMSGQUEUE");
    Database *db = connection(procedure);
    if (!db)
        return false;
    Database::Transaction transaction(*db);
    if (!begin(transaction, procedure))
        return false;

    // The position is read under the write lock, so another writer cannot read the same number
    // before the next one is stored. With 7 stored, this row takes 7 and 8 is stored; with no
    // stored row, it takes 1 and stores 2.
    const Recordset stored = db->query(ReadPosition, { QueuePositionKey });
    if (stored.isFailed()) {
        logFailure(stored.error(), procedure, ReadPosition);
        return false;
    }
    // Position 0 belongs to the control row: a deposit never takes it.
    const int position = qMax(1, stored.hasRows() ? stored.field(0).toInt() : 0);
    if (!db->execute(StorePosition, { QueuePositionKey, position + 1 }, procedure))
        return false;
    const QString now = nowText();
    // ENTRY_DT and ENTRY_TM both receive the full date and time text.
    if (!insertBoth(*db, { now, now, data, id, position }, procedure))
        return false;
    return commit(transaction, procedure);
}

QString SCANMSGQUEUE()
{
    const QString procedure = QStringLiteral("SCANMSGQUEUE");
    Database *db = connection(procedure);
    if (!db)
        return QString();
    Database::Transaction transaction(*db);
    if (!begin(transaction, procedure))
        return QString();

    const Recordset answer = db->query(OldestAnswer);
    if (answer.isFailed()) {
        logFailure(answer.error(), procedure, OldestAnswer);
        return QString();
    }
    if (!answer.hasRows())
        return QString();
    const QString status = answer.field(QStringLiteral("PROCESS_STATUS")).toString();
    const QVariant position = answer.field(QStringLiteral("QUEUE_POS"));
    // Marking the row in the same transaction as the read keeps an answer from being handed out
    // twice. If the update or the commit fails, the status is withheld, so the caller does not act
    // on an answer that is still marked 'KV'.
    if (!db->execute(MarkTaken.arg(QStringLiteral("MSGQUEUE")), { position }, procedure)
        || !db->execute(MarkTaken.arg(QStringLiteral("MSGQUEUE_BAK")), { position }, procedure))
        return QString();
    return commit(transaction, procedure) ? status : QString();
}

bool RESETMSGQUEUE()
{
    const QString procedure = QStringLiteral("RESETMSGQUEUE");
    Database *db = connection(procedure);
    if (!db)
        return false;
    Database::Transaction transaction(*db);
    if (!begin(transaction, procedure))
        return false;
    // The rows and both positions must be reset together. A read position left at 20, for example,
    // would be past the new rows that start at 1. Unlike ClearFinishedQueueRows, this also drops
    // unanswered rows and does not touch LASTQUEUEDID.
    if (!db->execute(QStringLiteral("DELETE FROM MSGQUEUE"), {}, procedure)
        || !db->execute(StorePosition, { QueuePositionKey, 1 }, procedure)
        || !db->execute(StorePosition, { ReadPositionKey, 1 }, procedure))
        return false;
    return commit(transaction, procedure);
}

bool CheckQueue(bool *failed)
{
    const QString procedure = QStringLiteral("CheckQueue");
    if (failed)
        *failed = false;
    Database *db = connection(procedure);
    if (!db) {
        if (failed)
            *failed = true;
        return false;
    }
    const Recordset waiting = db->query(Unanswered);
    if (waiting.isFailed()) {
        logFailure(waiting.error(), procedure, Unanswered);
        if (failed)
            *failed = true;
        return false;
    }
    if (waiting.field(0).toInt() > 0)
        return true;
    bool readFailed = false;
    // The retry value is read only when no unanswered row was found. A row to be tried again may
    // already carry an answer, so the count above would miss it: "12" here still means work, while
    // "0" or an empty text means none.
    const QString retry = GetNVR(*db, QStringLiteral("LASTQUEUEDID"), &readFailed);
    if (readFailed) {
        if (failed)
            *failed = true;
        return false;
    }
    return queueNumber(retry) != 0;
}

bool DeleteQueueHead()
{
    Database *db = connection(QStringLiteral("DeleteQueueHead"));
    // MSGQUEUE_BAK keeps its copy of the control row. A single statement needs no transaction of
    // its own.
    return db
        && db->execute(QStringLiteral("DELETE FROM MSGQUEUE WHERE QUEUE_POS = ?"),
            { QueueControlPosition }, QStringLiteral("DeleteQueueHead"));
}

bool InsertQueueControlRow(const QString &data)
{
    const QString procedure = QStringLiteral("JOXSHUTDOWN");
    Database *db = connection(procedure);
    if (!db)
        return false;
    Database::Transaction transaction(*db);
    if (!begin(transaction, procedure))
        return false;
    const QString now = nowText();
    // The control row has a fixed position, so the KEYSEQ counters are neither read nor moved.
    if (!insertBoth(
            *db, { now, now, data, QStringLiteral("999"), QueueControlPosition }, procedure))
        return false;
    return commit(transaction, procedure);
}

int ClearFinishedQueueRows()
{
    const QString procedure = QStringLiteral("RESETMSGQUEUE");
    Database *db = connection(procedure);
    if (!db)
        return -1;
    Database::Transaction transaction(*db);
    if (!begin(transaction, procedure))
        return -1;

    bool readFailed = false;
    // With nothing to try again this is 0, which protects no deposit row, since deposits start at
    // 1.
    const int retryPosition = queueNumber(GetNVR(*db, QStringLiteral("LASTQUEUEDID"), &readFailed));
    if (readFailed)
        return -1;
    // With the control row, 3 marked 'DQ', 4 marked 'KV', 5 unanswered and a retry position of 4,
    // the control row and 3 go while 4 and 5 stay, and the result is 2. An answered row goes even
    // if SCANMSGQUEUE has not taken its answer yet.
    const QString removeFinished = QStringLiteral("DELETE FROM MSGQUEUE WHERE QUEUE_POS = ? OR "
                                                  "(PROCESS_IND IS NOT NULL AND PROCESS_IND <> '' "
                                                  "AND QUEUE_POS <> ?)");
    if (!db->execute(removeFinished, { QueueControlPosition, retryPosition }, procedure))
        return -1;
    const QString countKept = QStringLiteral("SELECT COUNT(*) FROM MSGQUEUE");
    const Recordset kept = db->query(countKept);
    if (kept.isFailed()) {
        logFailure(kept.error(), procedure, countKept);
        return -1;
    }
    const int keptRows = kept.field(0).toInt();
    // Positions restart only on an empty table. If row 5 were kept and the count began again at 1,
    // a later deposit would also be given position 5.
    if (keptRows == 0) {
        if (!SetNVR(*db, QStringLiteral("LASTQUEUEDID"), QStringLiteral("0"))
            || !db->execute(StorePosition, { QueuePositionKey, 1 }, procedure)
            || !db->execute(StorePosition, { ReadPositionKey, 1 }, procedure))
            return -1;
    }
    return commit(transaction, procedure) ? keptRows : -1;
}

// The match is on the exact DATA text, so callers must pass the path just as it was queued. One
// acknowledged row is enough, even if other attempts for the same file failed.
bool IsUploadAcknowledged(const QString &data, bool *failed)
{
    const QString procedure = QStringLiteral("ResetChequeProcess");
    if (failed)
        *failed = false;
    Database *db = connection(procedure);
    const QString statement = QStringLiteral("SELECT COUNT(*) FROM MSGQUEUE_BAK WHERE DATA = ? "
                                             "AND substr(PROCESS_STATUS, 1, 3) = ?");
    const Recordset rows = db ? db->query(statement, { data, UploadAcknowledgedCode })
                              : Recordset::failed(QStringLiteral("The database is not open"));
    if (rows.isFailed()) {
        // Without a connection the error entry has been written by connection already, so it is
        // not written twice.
        if (db)
            logFailure(rows.error(), procedure, statement);
        if (failed)
            *failed = true;
        return false;
    }
    return rows.field(0).toInt() > 0;
}
