/*
 * Runs the SQL that takes queue rows, answers them and handles the stop request, with every
 * statement held as a constant so that a failure logs the text that ran. A row is read by readRow,
 * claimed by takeRow and answered by writeAnswer; the last two each wrap their updates in one
 * transaction, so the counter, the retry marker and both copies of a row cannot drift apart. The
 * stop request uses the same reading and answering path at position 0. A failed statement comes
 * back as -1, Failed or false after its log entry, and the caller decides whether to try again.
 */
#include "uploader/UploadQueue.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "platform/Clock.h"
#include "uploader/UploaderLog.h"

const QString UploadQueue::StopCommand = QStringLiteral("HTUP");
const QString UploadQueue::StopAnswer = QStringLiteral("907") + QStringLiteral("YN");

namespace {

const QString ReadPositionStatement = QStringLiteral("SELECT NEXT_SEQ FROM KEYSEQ WHERE SEQ_KEY = 'MSGQUEUE'");
// The insert covers a database that has no counter row yet. ON CONFLICT relies on SEQ_KEY being
// unique; without that constraint SQLite rejects the statement.
const QString SetReadPositionStatement = QStringLiteral(
    "INSERT INTO KEYSEQ (SEQ_KEY, NEXT_SEQ) VALUES ('MSGQUEUE', ?) "
    "ON CONFLICT (SEQ_KEY) DO UPDATE SET NEXT_SEQ = excluded.NEXT_SEQ");
// If several rows share a position, the one with the lowest rowid is read, while the answer below
// goes to every queue row at that position.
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
const QString StoreLastQueuedIdStatement = QStringLiteral(
    "INSERT INTO TEMP_TABLE (VAR_NM, VAR_VALUE) VALUES ('LASTQUEUEDID', ?) "
    "ON CONFLICT (VAR_NM) DO UPDATE SET VAR_VALUE = excluded.VAR_VALUE");
const QString DeleteControlRowStatement = QStringLiteral("DELETE FROM MSGQUEUE WHERE QUEUE_POS = 0");

// The statement is logged with its question marks, so the bound values do not appear in it.
void logStatementFailure(const QString &error, const QString &procedure, const QString &statement)
{
    writeUploadErrorEntry({ 0, QStringLiteral("SQLite"), error }, procedure, statement);
}

} // namespace

// A counter that does not hold a number also reads as 0, because toLongLong gives 0 for such text.
qint64 UploadQueue::readPosition(const QString &procedure)
{
    const Recordset rows = m_db.query(ReadPositionStatement);
    if (rows.isFailed()) {
        logStatementFailure(rows.error(), procedure, ReadPositionStatement);
        return -1;
    }
    if (!rows.hasRows() || rows.field(0).isNull())
        return 0;
    return rows.field(0).toLongLong();
}

bool UploadQueue::setReadPosition(qint64 position, const QString &procedure)
{
    const Recordset result = m_db.query(SetReadPositionStatement, { position });
    if (result.isFailed()) {
        logStatementFailure(result.error(), procedure, SetReadPositionStatement);
        return false;
    }
    return true;
}

// A null DATA comes back as an empty string with status Found, so the caller has to check for a
// row without a file itself.
UploadQueue::Row UploadQueue::readRow(qint64 position, const QString &procedure)
{
    Row row;
    const Recordset rows = m_db.query(ReadRowStatement, { position });
    if (rows.isFailed()) {
        logStatementFailure(rows.error(), procedure, ReadRowStatement);
        row.status = Row::Failed;
        return row;
    }
    if (!rows.hasRows())
        return row;
    row.status = Row::Found;
    row.position = rows.field(0).toLongLong();
    row.data = rows.field(1).toString();
    return row;
}

// For position 7 the counter becomes 8 and LASTQUEUEDID becomes "7". Each early return leaves
// before the commit, so the caller must not send the row when this returns false.
bool UploadQueue::takeRow(qint64 position, const QString &procedure)
{
    Database::Transaction transaction(m_db);
    if (!transaction.isActive()) {
        logStatementFailure(QStringLiteral("The database is busy"), procedure, SetReadPositionStatement);
        return false;
    }
    const QList<QPair<QString, QVariantList>> statements {
        { SetReadPositionStatement, { position + 1 } },
        { StoreLastQueuedIdStatement, { QString::number(position) } },
    };
    for (const auto &[statement, values] : statements) {
        const Recordset result = m_db.query(statement, values);
        if (result.isFailed()) {
            logStatementFailure(result.error(), procedure, statement);
            return false;
        }
    }
    if (!transaction.commit()) {
        logStatementFailure(QStringLiteral("The read position could not be committed"), procedure,
                            SetReadPositionStatement);
        return false;
    }
    return true;
}

bool UploadQueue::writeAnswer(const QString &reply, qint64 position, const QString &procedure,
                              const QString &lastQueuedId)
{
    // The clock is read once and the same value fills both the date and the time column, so the
    // two cannot fall on either side of midnight. The position comes last because both answer
    // statements share this parameter order.
    const QDateTime now = Clock::instance().now();
    const QVariantList values { now, now, reply.trimmed(), position };
    Database::Transaction transaction(m_db);
    if (!transaction.isActive()) {
        logStatementFailure(QStringLiteral("The database is busy"), procedure, AnswerQueueStatement);
        return false;
    }
    QList<QPair<QString, QVariantList>> statements { { AnswerQueueStatement, values },
                                                     { AnswerCopyStatement, values } };
    // Tests for null, not for empty: an empty string that is not null would still be stored.
    if (!lastQueuedId.isNull())
        statements.append({ StoreLastQueuedIdStatement, { lastQueuedId } });
    for (const auto &[statement, statementValues] : statements) {
        const Recordset result = m_db.query(statement, statementValues);
        if (result.isFailed()) {
            logStatementFailure(result.error(), procedure, statement);
            return false;
        }
    }
    if (!transaction.commit()) {
        logStatementFailure(QStringLiteral("The answer could not be committed"), procedure, AnswerQueueStatement);
        return false;
    }
    return true;
}

bool UploadQueue::UPDATEMSGQUEUE(const QString &reply, qint64 position, const QString &lastQueuedId)
{
    return writeAnswer(reply, position, QStringLiteral("UPDATEMSGQUEUE"), lastQueuedId);
}

// Returns true only once the answer is committed, so a failed write makes the caller ask again
// later. Answering leaves DATA as it is, so the request keeps being found until the control row is
// deleted.
bool UploadQueue::JoxShutOffRequire()
{
    const Row row = readRow(0, QStringLiteral("JoxShutOffRequire"));
    if (row.status != Row::Found || !row.data.startsWith(StopCommand))
        return false;
    return writeAnswer(StopAnswer, 0, QStringLiteral("JoxShutOffRequire"));
}

// The caller is not told of a failure; the row then stays and the next look at position 0 finds
// the stop request again.
void UploadQueue::JoxUploadShutCompleted()
{
    const Recordset result = m_db.query(DeleteControlRowStatement);
    if (result.isFailed())
        logStatementFailure(result.error(), QStringLiteral("JoxUploadShutCompleted"), DeleteControlRowStatement);
}
