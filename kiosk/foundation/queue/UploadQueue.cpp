/*
 * Runs a persistent upload queue over SQL tables shared by two programs. The kiosk's methods add
 * rows, collect answers and clear up, and group their writes in a KioskQueueChange; the uploader's
 * methods read a row by position, take it and record its answer. A row's PROCESS_IND carries its
 * state: empty while waiting, 'KV' once answered, 'DQ' once the kiosk has collected the answer.
 * Position 0 is kept for the stop request, so it stays out of the normal numbering and of the
 * count of waiting work.
 */
#include "kiosk/foundation/queue/UploadQueue.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/NamedValues.h"
#include "platform/Clock.h"

#include <QDateTime>
#include <QPair>
#include <QVariant>

#include <utility>

const QString UploadQueue::ControlSessionId = QStringLiteral("999");
const QString UploadQueue::StopCommand = QStringLiteral("HTUP");
const QString UploadQueue::StopAnswer = QStringLiteral("907") + QStringLiteral("YN");
const QString UploadQueue::AcknowledgedCode = QStringLiteral("000");

namespace {

// The first two are keys of KEYSEQ rows, the third is a named value. "MSGQUEUE" is here the key of
// the read counter, although a table has the same name.
const QString QueuePositionKey = QStringLiteral("QUEUE_POS");
const QString ReadPositionKey = QStringLiteral("MSGQUEUE");
const QString RetryPositionName = QStringLiteral("LASTQUEUEDID");

const QString PositionStatement = QStringLiteral("SELECT NEXT_SEQ FROM KEYSEQ WHERE SEQ_KEY = ?");
// Updates the counter or creates it when it is missing, so a database without the KEYSEQ row needs
// no separate set-up.
const QString StorePositionStatement
    = QStringLiteral("INSERT INTO KEYSEQ (SEQ_KEY, NEXT_SEQ) VALUES (?, ?) "
                     "ON CONFLICT (SEQ_KEY) DO UPDATE SET NEXT_SEQ = excluded.NEXT_SEQ");
// A table name cannot be a bound parameter, so %1 is filled in by arg() from fixed names; the
// row's values are bound.
const QString InsertRowStatement
    = QStringLiteral("INSERT INTO %1 (ENTRY_DT, ENTRY_TM, DATA, SESSION_ID, QUEUE_POS) "
                     "VALUES (?, ?, ?, ?, ?)");
// QUEUE_POS settles the order of rows answered at the same moment.
const QString OldestAnswerStatement
    = QStringLiteral("SELECT PROCESS_DT, PROCESS_TM, PROCESS_STATUS, PROCESS_IND, SESSION_ID, "
                     "QUEUE_POS FROM MSGQUEUE "
                     "WHERE PROCESS_IND = 'KV' ORDER BY PROCESS_DT, PROCESS_TM, QUEUE_POS LIMIT 1");
// Leaving 'KV' takes the row out of OldestAnswerStatement, so the next scan moves on to the next
// answer.
const QString MarkTakenStatement = QStringLiteral("UPDATE %1 SET PROCESS_IND = 'DQ' WHERE QUEUE_POS = ?");
// Both NULL and an empty PROCESS_IND mean unanswered. Position 0 is left out, because a pending
// stop request is no upload work.
const QString UnansweredStatement = QStringLiteral("SELECT COUNT(*) FROM MSGQUEUE WHERE QUEUE_POS <> 0 "
                                                   "AND (PROCESS_IND IS NULL OR PROCESS_IND = '')");

// The uploader's statements name their key in the text: its error entries
// show the statement as it ran.
const QString ReadPositionStatement = QStringLiteral("SELECT NEXT_SEQ FROM KEYSEQ WHERE SEQ_KEY = 'MSGQUEUE'");
const QString SetReadPositionStatement = QStringLiteral(
    "INSERT INTO KEYSEQ (SEQ_KEY, NEXT_SEQ) VALUES ('MSGQUEUE', ?) "
    "ON CONFLICT (SEQ_KEY) DO UPDATE SET NEXT_SEQ = excluded.NEXT_SEQ");
// Should several rows share a position, as repeated control rows at 0 can, the one with the lowest
// rowid is read.
const QString ReadRowStatement = QStringLiteral(
    "SELECT QUEUE_POS, DATA, SESSION_ID FROM MSGQUEUE WHERE QUEUE_POS = ? ORDER BY rowid LIMIT 1");
const QString AnswerQueueStatement = QStringLiteral(
    "UPDATE MSGQUEUE SET PROCESS_DT = ?, PROCESS_TM = ?, PROCESS_STATUS = ?, PROCESS_IND = 'KV' "
    "WHERE QUEUE_POS = ?");
// The copy table keeps every row the kiosk ever queued, and positions start
// again at 1 after each reset: only the latest copy is this row's.
const QString AnswerCopyStatement = QStringLiteral(
    "UPDATE MSGQUEUE_BAK SET PROCESS_DT = ?, PROCESS_TM = ?, PROCESS_STATUS = ?, PROCESS_IND = 'KV' "
    "WHERE rowid = (SELECT MAX(rowid) FROM MSGQUEUE_BAK WHERE QUEUE_POS = ?)");
const QString StoreRetryPositionStatement = QStringLiteral(
    "INSERT INTO TEMP_TABLE (VAR_NM, VAR_VALUE) VALUES ('LASTQUEUEDID', ?) "
    "ON CONFLICT (VAR_NM) DO UPDATE SET VAR_VALUE = excluded.VAR_VALUE");

// Year first and zero-padded, so that comparing the texts also compares the times; queuedDataSince
// relies on this for ENTRY_DT.
QString queueEntryTime()
{
    return Clock::instance().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Needs an open transaction around it: the second insert can fail after the first has succeeded,
// and only a rollback keeps the two tables alike.
bool insertInBothQueueTables(Database &db, const QVariantList &values, const QString &procedure)
{
    return db.execute(InsertRowStatement.arg(QStringLiteral("MSGQUEUE")), values, procedure)
        && db.execute(InsertRowStatement.arg(QStringLiteral("MSGQUEUE_BAK")), values, procedure);
}

} // namespace

int queueNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    // Stopping at nine digits keeps the number within an int. " 12ab" gives 12, "abc" gives 0 and
    // "1234567890" gives 123456789.
    while (end < trimmed.size() && trimmed.at(end).isDigit() && end < 9)
        ++end;
    return end == 0 ? 0 : trimmed.left(end).toInt();
}

UploadQueue::UploadQueue(Database &db, FailureLog logFailure) : m_db(db), m_logFailure(std::move(logFailure)) { }

// ---- the kiosk's side --------------------------------------------------------

namespace {

// The kiosk's writes lock the queue first, so that the uploader never sees
// half of one.
class KioskQueueChange
{
public:
    // Opens the transaction and logs when that fails; the caller must then check isActive() before
    // it touches the queue. The methods below leave early on an error without calling commit(),
    // and rely on the transaction's end to undo what was written so far.
    KioskQueueChange(Database &db, const UploadQueue::FailureLog &logFailure, const QString &procedure)
        : m_transaction(db), m_logFailure(logFailure), m_procedure(procedure)
    {
        if (!m_transaction.isActive())
            m_logFailure(QStringLiteral("The queue could not be locked for writing"), m_procedure,
                         QStringLiteral("BEGIN IMMEDIATE"));
    }
    bool isActive() const { return m_transaction.isActive(); }
    bool commit()
    {
        if (m_transaction.commit())
            return true;
        m_logFailure(QStringLiteral("The queue change could not be committed"), m_procedure, QStringLiteral("COMMIT"));
        return false;
    }

private:
    Database::Transaction m_transaction;
    // Refers to the queue's own member, so a change must not outlive the UploadQueue that made it;
    // each is a local of one call.
    const UploadQueue::FailureLog &m_logFailure;
    QString m_procedure;
};

} // namespace

bool UploadQueue::INSERTMSGQUEUE(const QString &id, const QString &data)
{
    const QString procedure = QStringLiteral("INSERTMSGQUEUE");
    KioskQueueChange change(m_db, m_logFailure, procedure);
    if (!change.isActive())
        return false;

    const Recordset stored = m_db.query(PositionStatement, { QueuePositionKey });
    if (stored.isFailed()) {
        m_logFailure(stored.error(), procedure, PositionStatement);
        return false;
    }
    // Position 0 belongs to the control row: a deposit never takes it.
    const int position = qMax(1, stored.hasRows() ? stored.field(0).toInt() : 0);
    if (!m_db.execute(StorePositionStatement, { QueuePositionKey, position + 1 }, procedure))
        return false;
    // ENTRY_DT and ENTRY_TM both receive this full date and time. Counter and rows are in one
    // transaction, so a failed insert uses up no position.
    const QString now = queueEntryTime();
    if (!insertInBothQueueTables(m_db, { now, now, data, id, position }, procedure))
        return false;
    return change.commit();
}

QString UploadQueue::SCANMSGQUEUE()
{
    const QString procedure = QStringLiteral("SCANMSGQUEUE");
    KioskQueueChange change(m_db, m_logFailure, procedure);
    if (!change.isActive())
        return QString();

    const Recordset answer = m_db.query(OldestAnswerStatement);
    if (answer.isFailed()) {
        m_logFailure(answer.error(), procedure, OldestAnswerStatement);
        return QString();
    }
    if (!answer.hasRows())
        return QString();
    const QString status = answer.field(QStringLiteral("PROCESS_STATUS")).toString();
    const QVariant position = answer.field(QStringLiteral("QUEUE_POS"));
    if (!m_db.execute(MarkTakenStatement.arg(QStringLiteral("MSGQUEUE")), { position }, procedure)
        || !m_db.execute(MarkTakenStatement.arg(QStringLiteral("MSGQUEUE_BAK")), { position }, procedure))
        return QString();
    // The answer is handed out only once its 'DQ' mark is committed. When the commit fails the
    // caller gets "", and the row is still 'KV' for a later scan.
    return change.commit() ? status : QString();
}

bool UploadQueue::RESETMSGQUEUE()
{
    const QString procedure = QStringLiteral("RESETMSGQUEUE");
    KioskQueueChange change(m_db, m_logFailure, procedure);
    if (!change.isActive())
        return false;
    // The counters must restart together with the delete. If only the kiosk's went back to 1, new
    // rows would lie behind the position the uploader reads next.
    if (!m_db.execute(QStringLiteral("DELETE FROM MSGQUEUE"), {}, procedure)
        || !m_db.execute(StorePositionStatement, { QueuePositionKey, 1 }, procedure)
        || !m_db.execute(StorePositionStatement, { ReadPositionKey, 1 }, procedure))
        return false;
    return change.commit();
}

bool UploadQueue::CheckQueue(bool *failed)
{
    const QString procedure = QStringLiteral("CheckQueue");
    if (failed)
        *failed = false;
    const Recordset waiting = m_db.query(UnansweredStatement);
    if (waiting.isFailed()) {
        m_logFailure(waiting.error(), procedure, UnansweredStatement);
        if (failed)
            *failed = true;
        // False together with *failed means unknown, not idle; a caller that passes no pointer
        // cannot tell the two apart.
        return false;
    }
    if (waiting.field(0).toInt() > 0)
        return true;
    // Reached only when no row is waiting: a row that was taken, and perhaps answered, may still
    // be due for another try.
    bool readFailed = false;
    const int retry = retryPosition(&readFailed);
    if (readFailed) {
        if (failed)
            *failed = true;
        return false;
    }
    return retry != 0;
}

bool UploadQueue::InsertQueueControlRow(const QString &data)
{
    const QString procedure = QStringLiteral("JOXSHUTDOWN");
    KioskQueueChange change(m_db, m_logFailure, procedure);
    if (!change.isActive())
        return false;
    const QString now = queueEntryTime();
    // The position is fixed, so the QUEUE_POS counter is neither read nor advanced.
    if (!insertInBothQueueTables(m_db, { now, now, data, ControlSessionId, ControlPosition }, procedure))
        return false;
    return change.commit();
}

int UploadQueue::ClearFinishedQueueRows()
{
    const QString procedure = QStringLiteral("RESETMSGQUEUE");
    KioskQueueChange change(m_db, m_logFailure, procedure);
    if (!change.isActive())
        return -1;

    // An unreadable value comes back as 0, which would protect no row from the delete below, so
    // the clean-up stops here instead.
    bool readFailed = false;
    const int retry = retryPosition(&readFailed);
    if (readFailed)
        return -1;
    // With LASTQUEUEDID 5, rows 0, 4 and 5 answered and row 6 waiting, the delete removes 0 and 4.
    // Rows 5 and 6 stay, the result is 2 and the counters keep their values.
    const QString removeFinished = QStringLiteral("DELETE FROM MSGQUEUE WHERE QUEUE_POS = ? OR "
                                                  "(PROCESS_IND IS NOT NULL AND PROCESS_IND <> '' "
                                                  "AND QUEUE_POS <> ?)");
    if (!m_db.execute(removeFinished, { ControlPosition, retry }, procedure))
        return -1;
    const QString countKept = QStringLiteral("SELECT COUNT(*) FROM MSGQUEUE");
    const Recordset kept = m_db.query(countKept);
    if (kept.isFailed()) {
        m_logFailure(kept.error(), procedure, countKept);
        return -1;
    }
    const int keptRows = kept.field(0).toInt();
    // Kept rows hold on to their positions, so restarting the counters while one remains would
    // hand the same position out again.
    if (keptRows == 0) {
        if (!SetNVR(m_db, RetryPositionName, QStringLiteral("0"))
            || !m_db.execute(StorePositionStatement, { QueuePositionKey, 1 }, procedure)
            || !m_db.execute(StorePositionStatement, { ReadPositionKey, 1 }, procedure))
            return -1;
    }
    return change.commit() ? keptRows : -1;
}

bool UploadQueue::IsUploadAcknowledged(const QString &data, bool *failed)
{
    const QString procedure = QStringLiteral("ResetChequeProcess");
    if (failed)
        *failed = false;
    // Only the first three characters of the answer are compared, so text after the code does not
    // matter. One acknowledged copy is enough when the same DATA was queued several times, and the
    // answer still counts after SCANMSGQUEUE, which changes PROCESS_IND but not PROCESS_STATUS.
    const QString statement = QStringLiteral("SELECT COUNT(*) FROM MSGQUEUE_BAK WHERE DATA = ? "
                                             "AND substr(PROCESS_STATUS, 1, 3) = ?");
    const Recordset rows = m_db.query(statement, { data, AcknowledgedCode });
    if (rows.isFailed()) {
        m_logFailure(rows.error(), procedure, statement);
        if (failed)
            *failed = true;
        return false;
    }
    return rows.field(0).toInt() > 0;
}

std::optional<QSet<QString>> UploadQueue::queuedDataSince(const QString &dateTime, const QString &procedure)
{
    const QString statement = QStringLiteral("SELECT DATA FROM MSGQUEUE_BAK WHERE ENTRY_DT >= ?");
    // "2024-05-03 14:20:00" is cut to "2024-05-03". As text, "2024-05-03 00:10:00" is greater than
    // that, so the whole day is included.
    Recordset rows = m_db.query(statement, { dateTime.left(10) });
    if (rows.isFailed()) {
        m_logFailure(rows.error(), procedure, statement);
        // Kept apart from an empty set, which means that the query worked and nothing was queued.
        return std::nullopt;
    }
    QSet<QString> queued;
    for (; rows.hasRows() && !rows.atEnd(); rows.MoveNext())
        queued << rows.field(0).toString();
    return queued;
}

// ---- the uploader's side -----------------------------------------------------

qint64 UploadQueue::readPosition(const QString &procedure)
{
    const Recordset rows = m_db.query(ReadPositionStatement);
    if (rows.isFailed()) {
        m_logFailure(rows.error(), procedure, ReadPositionStatement);
        return -1;
    }
    // A missing counter and a NULL one both give 0, which is also the control row's position, so a
    // caller must not take 0 for a deposit's row.
    if (!rows.hasRows() || rows.field(0).isNull())
        return 0;
    return rows.field(0).toLongLong();
}

bool UploadQueue::setReadPosition(qint64 position, const QString &procedure)
{
    const Recordset result = m_db.query(SetReadPositionStatement, { position });
    if (result.isFailed()) {
        m_logFailure(result.error(), procedure, SetReadPositionStatement);
        return false;
    }
    return true;
}

UploadQueue::Row UploadQueue::readRow(qint64 position, const QString &procedure)
{
    Row row;
    const Recordset rows = m_db.query(ReadRowStatement, { position });
    if (rows.isFailed()) {
        m_logFailure(rows.error(), procedure, ReadRowStatement);
        row.status = Row::Failed;
        return row;
    }
    // The row keeps its initial status Missing, which lets the caller tell an empty position from
    // a failed query.
    if (!rows.hasRows())
        return row;
    row.status = Row::Found;
    row.position = rows.field(0).toLongLong();
    row.data = rows.field(1).toString();
    return row;
}

bool UploadQueue::takeRow(qint64 position, const QString &procedure)
{
    Database::Transaction transaction(m_db);
    if (!transaction.isActive()) {
        m_logFailure(QStringLiteral("The database is busy"), procedure, SetReadPositionStatement);
        return false;
    }
    // For position 7 the read position becomes 8 and LASTQUEUEDID becomes "7".
    const QList<QPair<QString, QVariantList>> statements {
        { SetReadPositionStatement, { position + 1 } },
        { StoreRetryPositionStatement, { QString::number(position) } },
    };
    for (const auto &[statement, values] : statements) {
        const Recordset result = m_db.query(statement, values);
        if (result.isFailed()) {
            m_logFailure(result.error(), procedure, statement);
            // Leaves without a commit, so the read position does not move on without the retry
            // mark.
            return false;
        }
    }
    if (!transaction.commit()) {
        m_logFailure(QStringLiteral("The read position could not be committed"), procedure, SetReadPositionStatement);
        return false;
    }
    return true;
}

int UploadQueue::retryPosition(bool *failed)
{
    // Text without leading digits gives 0 as well; only *failed tells a failed read from no row to
    // retry.
    return queueNumber(GetNVR(m_db, RetryPositionName, failed));
}

bool UploadQueue::setRetryPosition(const QString &value)
{
    return SetNVR(m_db, RetryPositionName, value);
}

bool UploadQueue::writeAnswer(const QString &reply, qint64 position, const QString &procedure,
                              const QString &lastQueuedId)
{
    const QDateTime now = Clock::instance().now();
    // Both UPDATE statements take their parameters in this order, so one list serves the queue and
    // its copy, and both get the same time.
    const QVariantList values { now, now, reply.trimmed(), position };
    Database::Transaction transaction(m_db);
    if (!transaction.isActive()) {
        m_logFailure(QStringLiteral("The database is busy"), procedure, AnswerQueueStatement);
        return false;
    }
    QList<QPair<QString, QVariantList>> statements { { AnswerQueueStatement, values },
                                                     { AnswerCopyStatement, values } };
    // Null and empty differ here: a null string leaves LASTQUEUEDID alone, while any other is
    // stored, such as "0" to end the retry.
    if (!lastQueuedId.isNull())
        statements.append({ StoreRetryPositionStatement, { lastQueuedId } });
    for (const auto &[statement, statementValues] : statements) {
        const Recordset result = m_db.query(statement, statementValues);
        if (result.isFailed()) {
            m_logFailure(result.error(), procedure, statement);
            return false;
        }
    }
    if (!transaction.commit()) {
        m_logFailure(QStringLiteral("The answer could not be committed"), procedure, AnswerQueueStatement);
        return false;
    }
    return true;
}

bool UploadQueue::UPDATEMSGQUEUE(const QString &reply, qint64 position, const QString &lastQueuedId)
{
    return writeAnswer(reply, position, QStringLiteral("UPDATEMSGQUEUE"), lastQueuedId);
}

bool UploadQueue::JoxShutOffRequire()
{
    const Row row = readRow(ControlPosition, QStringLiteral("JoxShutOffRequire"));
    // A failed read counts as no request, so a database error alone does not stop the uploader.
    if (row.status != Row::Found || !row.data.startsWith(StopCommand))
        return false;
    // True only when the answer was stored. DATA is left as it was, so later calls find the
    // request again until DeleteQueueHead removes the row.
    return writeAnswer(StopAnswer, ControlPosition, QStringLiteral("JoxShutOffRequire"));
}

// ---- both --------------------------------------------------------------------

bool UploadQueue::DeleteQueueHead(const QString &procedure)
{
    // One statement that is complete in itself, so it needs no KioskQueueChange. It removes every
    // row at position 0, answered or not, so a stop request left from earlier cannot stop a newly
    // started uploader.
    return m_db.execute(QStringLiteral("DELETE FROM MSGQUEUE WHERE QUEUE_POS = ?"), { ControlPosition }, procedure);
}
