/*
 * Wraps one SQLite connection: opening and upgrading the file, running statements, reading rows,
 * transactions, backup and integrity checks. query() and cursor() both get their prepared
 * statement from acquireStatement() and hand it back through releaseStatement(); query() copies
 * the rows into a Recordset, while a RowCursor keeps the statement until its end. execute(),
 * GetRst() and gfbCheckRecordExist() build on query() and add the error entry. Scripts go straight
 * to sqlite3_exec and bypass the statement cache. The connection handle, the cache and the damaged
 * and full flags are shared state, and close() resets both flags.
 */
#include "kiosk/foundation/Database.h"

#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/SchemaUpgrades.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

#include <utility>

#include <sqlite3.h>

namespace {

// One minute: a statement that meets another connection's lock is retried for this long before it
// fails as busy.
constexpr int BusyTimeoutMs = 60000;
// Statements kept prepared per connection: more than the kiosk's own set of
// statement texts, so that the busy paths never prepare again; a full cache
// starts afresh rather than grow with texts that are used once.
constexpr int StatementCacheLimit = 200;

// Value i goes to parameter i + 1, since SQLite counts parameters from 1. Parameters without a
// value stay NULL, whereas a value too many makes the bind fail and so refuses the whole
// statement.
bool bindAll(sqlite3_stmt *statement, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &value = params.at(i);
        const int index = i + 1;
        int rc = SQLITE_OK;
        // Only a variant that is itself null becomes SQL NULL. Under Qt 6 a variant holding a null
        // QString does not count as null, so it falls to the default case and is stored as empty
        // text.
        if (value.isNull() || !value.isValid()) {
            rc = sqlite3_bind_null(statement, index);
        } else {
            switch (value.typeId()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int(statement, index, value.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::ULongLong:
            case QMetaType::ULong:
                rc = sqlite3_bind_int64(statement, index, value.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(statement, index, value.toDouble());
                break;
            case QMetaType::QDate:
                // SQLITE_TRANSIENT makes SQLite take its own copy during the call. The UTF-8 bytes
                // are a temporary that is gone after this statement, so a borrowed pointer would
                // dangle by the time the statement is stepped.
                rc = sqlite3_bind_text(statement, index,
                                       value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8().constData(),
                                       -1, SQLITE_TRANSIENT);
                break;
            case QMetaType::QDateTime:
                // Stored to the second, without milliseconds or time zone. Year first with fixed
                // widths means that comparing the texts also orders them by time.
                rc = sqlite3_bind_text(
                    statement, index,
                    value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8().constData(), -1,
                    SQLITE_TRANSIENT);
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                rc = sqlite3_bind_blob(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            default:
                rc = sqlite3_bind_text(statement, index, value.toString().toUtf8().constData(), -1,
                                       SQLITE_TRANSIENT);
                break;
            }
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

// The kind of variant follows the value stored in this row, not the column's declared type, so one
// column can give different kinds from row to row. Integers come as 64-bit values, and NULL as an
// invalid variant.
QVariant columnValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                                          sqlite3_column_bytes(statement, column)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                                   sqlite3_column_bytes(statement, column)));
    default:
        return QVariant();
    }
}

} // namespace

Recordset Recordset::failed(const QString &error)
{
    Recordset result;
    result.m_status = Status::Failed;
    result.m_error = error;
    return result;
}

// Past the last row, or for a position outside the row, this gives an invalid variant, which
// converts to 0 or an empty text. That is why a chain such as query(...).field(0).toInt() needs no
// check for a missing row, though it cannot tell one from a stored 0.
QVariant Recordset::field(int index) const
{
    if (EOF_() || index < 0 || index >= m_rows.at(m_row).size())
        return QVariant();
    return m_rows.at(m_row).at(index);
}

// The first match wins, so when a join yields two columns of the same name the later one can only
// be reached by its position. An unknown name gives an invalid variant, just like NULL.
QVariant Recordset::field(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return field(i);
    }
    return QVariant();
}

Database::~Database()
{
    close();
}

bool Database::open(const QString &fileName, QString *error)
{
    return openFile(fileName, true, error);
}

bool Database::openAsStored(const QString &fileName, QString *error)
{
    return openFile(fileName, false, error);
}

bool Database::openFile(const QString &fileName, bool upgradeSchema, QString *error)
{
    close();
    if (!QFileInfo(fileName).isFile()) {
        if (error)
            *error = QStringLiteral("No database file: ") + fileName;
        return false;
    }
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(fileName.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite hands out a handle even when opening fails, except when memory runs out. The
        // reason is read from it before it is closed, and closing a null handle does nothing.
        if (error)
            *error = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return false;
    }
    m_db = db;
    m_fileName = fileName;
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    sqlite3_extended_result_codes(m_db, 1);

    // Reading the schema proves the file is a database at all: a corrupt or
    // foreign file fails here instead of at the first customer.
    const Recordset version = query(QStringLiteral("PRAGMA user_version"));
    // SQLite accepts a file of zero bytes as a valid empty database, so a successful read alone is
    // not enough. The count is 0 for such a file, and it is refused below.
    const Recordset tables = query(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'"));
    if (version.isFailed() || tables.isFailed() || tables.field(0).toInt() == 0) {
        if (error)
            *error = version.isFailed() ? version.error()
                : tables.isFailed()     ? tables.error()
                                        : QStringLiteral("The file holds no tables");
        close();
        return false;
    }
    // Under WAL, synchronous NORMAL syncs only at checkpoints: a power cut
    // could take back the last commits, an accepted cheque's record among
    // them. FULL syncs the log at every commit, so a committed record stays.
    if (!executeScript(QStringLiteral("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON;"),
                       error)
        || (upgradeSchema && !upgrade(error))) {
        close();
        return false;
    }
    return true;
}

// Statements are finalized before their connection. One that a cursor still holds is skipped by
// finalizeStatements(), and sqlite3_close_v2 allows for that by keeping the connection's resources
// until the last statement is gone.
void Database::close()
{
    m_damaged = false;
    m_full = false;
    finalizeStatements();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

// The script is read from the program's own Qt resources, not from disk. A failure gives an empty
// text, which schemaColumns() turns into an empty set and hasWholeSchema() then reports.
QString Database::schemaText()
{
    QFile file(QStringLiteral(":/data/schema.sql"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

bool Database::createFromSchema(const QString &fileName, QString *error)
{
    if (QFileInfo::exists(fileName)) {
        if (error)
            *error = QStringLiteral("The database file exists already: ") + fileName;
        return false;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(fileName.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return false;
    }
    // The schema script is one transaction of its own.
    const QByteArray script = schemaText().toUtf8();
    char *message = nullptr;
    const bool ok = sqlite3_exec(db, script.constData(), nullptr, nullptr, &message) == SQLITE_OK;
    if (!ok && error)
        *error = QString::fromUtf8(message);
    sqlite3_free(message);
    sqlite3_close(db);
    // An existing file was refused at the start, so what is removed here is the half-built file of
    // this call. It goes after the handle is closed, because an open file cannot be deleted on
    // every platform.
    if (!ok)
        QFile::remove(fileName);
    return ok;
}

// With SchemaVersion 8, a file at version 6 runs step 6, then step 7, and is then marked 8. Each
// early return inside the loop leaves the rollback to the Transaction's destructor. The steps must
// not begin a transaction themselves, since SQLite does not nest BEGIN.
bool Database::upgrade(QString *error)
{
    const int current = query(QStringLiteral("PRAGMA user_version")).field(0).toInt();
    if (current == SchemaVersion)
        return true;
    if (current > SchemaVersion) {
        if (error)
            *error = QStringLiteral("The database is newer (version %1) than this program (version %2)")
                         .arg(current)
                         .arg(SchemaVersion);
        return false;
    }
    // Each step takes the schema from version N to N + 1; all of them run in
    // one transaction so a failed upgrade leaves the file as it was.
    const std::map<int, SchemaUpgradeStep> &steps = schemaUpgradeSteps();
    Transaction transaction(*this);
    if (!transaction.isActive()) {
        if (error)
            *error = lastError();
        return false;
    }
    for (int version = current; version < SchemaVersion; ++version) {
        const auto step = steps.find(version);
        if (step == steps.end()) {
            if (error)
                *error = QStringLiteral("No upgrade from database version %1").arg(version);
            return false;
        }
        if (!step->second(*this, error))
            return false;
    }
    if (!executeScript(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion), error))
        return false;
    return transaction.commit();
}

namespace {

// A statement that writes rows (a pragma that changes a setting does not
// tell whether the disk has room).
bool changesData(sqlite3_stmt *statement)
{
    // SQLite counts COMMIT and ROLLBACK as read-only too, so their success does not clear the full
    // flag in query().
    if (sqlite3_stmt_readonly(statement))
        return false;
    const char *text = sqlite3_sql(statement);
    while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n')
        ++text;
    return qstrnicmp(text, "PRAGMA", 6) != 0;
}

} // namespace

// What cannot be determined counts as room: no file opened yet, or a volume Qt cannot identify.
// With blocks of 4096 bytes, 4000 bytes left give false; a reported block size of 0 or less is
// raised to 1, so that at least one byte is still asked for.
bool Database::diskHasRoom() const
{
    if (m_fileName.isEmpty())
        return true;
    const QStorageInfo disk(QFileInfo(m_fileName).absolutePath());
    return !disk.isValid() || disk.bytesAvailable() >= qMax(disk.blockSize(), 1);
}

QString Database::lastError() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("The database is not open");
}

// error must not be null here, unlike in the public methods. The cache is keyed by the exact UTF-8
// text, so two spellings of one query take two entries. Each statement returned must go back
// through releaseStatement(), or its entry stays in use and later calls with that text prepare
// their own.
sqlite3_stmt *Database::acquireStatement(const QString &sql, const QVariantList &params, QString *error)
{
    if (!m_db) {
        *error = lastError();
        return nullptr;
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    const auto cached = m_statements.find(text);
    if (cached != m_statements.end() && !cached->inUse) {
        cached->inUse = true;
        statement = cached->statement;
    } else {
        // A text in use already (a query inside the rows of the same query)
        // gets a statement of its own.
        const bool keep = cached == m_statements.end();
        // At 200 entries all the free statements are dropped at once; those in use survive, so the
        // cache may start again with a few entries rather than none.
        if (keep && m_statements.size() >= StatementCacheLimit)
            finalizeStatements();
        if (sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), keep ? SQLITE_PREPARE_PERSISTENT : 0,
                               &statement, nullptr)
            != SQLITE_OK) {
            *error = lastError();
            sqlite3_finalize(statement);
            return nullptr;
        }
        // Preparing a text of only blanks or comments succeeds but yields no statement, which the
        // bind and step calls could not work with.
        if (!statement) {
            *error = QStringLiteral("The statement is empty");
            return nullptr;
        }
        // Entered only after a successful prepare, so a faulty text never takes a place in the
        // cache. It also comes before the binding: if that fails, releaseStatement() finds the
        // entry and keeps the statement for its next use.
        if (keep)
            m_statements.insert(text, { statement, true });
    }
    if (!bindAll(statement, params)) {
        *error = lastError();
        releaseStatement(statement);
        return nullptr;
    }
    return statement;
}

void Database::releaseStatement(sqlite3_stmt *statement)
{
    if (!statement)
        return;
    const auto cached = m_statements.find(QByteArray(sqlite3_sql(statement)));
    // The pointer is compared as well as the text, because a second statement of the same text
    // finds the entry of the first. Without that check the extra one would never be finalized, and
    // the first would be marked free while still being read.
    if (cached != m_statements.end() && cached->statement == statement) {
        sqlite3_reset(statement);
        // A reset keeps the bound values. Clearing them stops a later use with fewer parameters
        // from running with the values of this one.
        sqlite3_clear_bindings(statement);
        cached->inUse = false;
    } else {
        sqlite3_finalize(statement);
    }
}

void Database::finalizeStatements()
{
    for (auto it = m_statements.begin(); it != m_statements.end();) {
        // A statement in use belongs to a query or cursor that is still stepping it; finalizing it
        // would leave that reader with a dead pointer.
        if (it->inUse) {
            ++it;
            continue;
        }
        sqlite3_finalize(it->statement);
        it = m_statements.erase(it);
    }
}

Recordset Database::query(const QString &sql, const QVariantList &params)
{
    QString error;
    sqlite3_stmt *statement = acquireStatement(sql, params, &error);
    if (!statement)
        return Recordset::failed(error);
    Recordset result;
    // The column names are taken before the first step, so columns() is filled even when no row is
    // found.
    const int columns = sqlite3_column_count(statement);
    for (int c = 0; c < columns; ++c)
        result.m_columns << QString::fromUtf8(sqlite3_column_name(statement, c));
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << columnValue(statement, c);
        result.m_rows << row;
    }
    if (rc != SQLITE_DONE) {
        // Message and code describe the connection's latest call, so both are read before
        // releaseStatement() makes further calls. Extended codes are switched on in openFile(),
        // and the primary code is their low byte, hence the mask before comparing with
        // SQLITE_FULL.
        const QString message = lastError();
        if ((sqlite3_extended_errcode(m_db) & 0xff) == SQLITE_FULL)
            m_full = true;
        releaseStatement(statement);
        return Recordset::failed(message);
    }
    // Asked before the release, which may finalize the statement whose text changesData() reads.
    if (changesData(statement))
        m_full = false;
    releaseStatement(statement);
    // A successful INSERT or UPDATE returns no rows and ends as Empty, which converts to false.
    // Callers that write must therefore test isFailed() and not the recordset itself.
    result.m_status = result.m_rows.isEmpty() ? Recordset::Status::Empty : Recordset::Status::Rows;
    return result;
}

// Nothing is stepped yet, so the first row needs a call of next(). If the statement cannot be had,
// the cursor carries the error and a null statement: next() gives false at once and isFailed()
// tells why.
RowCursor Database::cursor(const QString &sql, const QVariantList &params)
{
    RowCursor cursor;
    cursor.m_db = this;
    cursor.m_statement = acquireStatement(sql, params, &cursor.m_error);
    return cursor;
}

bool Database::execute(const QString &sql, const QVariantList &params, const QString &procedure,
                       int *rowsAffected)
{
    const Recordset result = query(sql, params);
    if (result.isFailed()) {
        // The entry names the statement's text but not the bound values.
        logErrorEntry({ sqlite3_errcode(m_db ? m_db : nullptr), QStringLiteral("SQLite"), result.error() },
                      procedure, QStringLiteral("Error SQL ") + sql);
        return false;
    }
    // SQLite keeps the count of the latest INSERT, UPDATE or DELETE, so after any other statement
    // this is an older figure. An UPDATE that matches no row still returns true, with 0 here.
    if (rowsAffected)
        *rowsAffected = m_db ? sqlite3_changes(m_db) : 0;
    return true;
}

// Runs up to the first statement that fails. It opens no transaction, so what ran before stays in
// effect unless the script or the caller holds one, as upgrade() does. Rows that the statements
// return are discarded.
bool Database::executeScript(const QString &sql, QString *error)
{
    if (!m_db) {
        if (error)
            *error = lastError();
        return false;
    }
    char *message = nullptr;
    const bool ok = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) == SQLITE_OK;
    if (!ok && error)
        *error = QString::fromUtf8(message);
    sqlite3_free(message);
    return ok;
}

qint64 Database::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

namespace {

// Works on a bare handle, since the backup copy has no Database object. Any failure gives an empty
// text, which backupTo() does not accept as "ok", so a check that cannot run fails the backup.
QString backupQueryText(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    QString text;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    return text;
}

} // namespace

bool Database::backupTo(const QString &fileName, QString *error)
{
    const auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        QFile::remove(fileName);
        return false;
    };
    if (!m_db)
        return fail(lastError());
    // An older file of this name is gone from here on, even if the backup then fails. To keep the
    // previous backup until the new one is good, pass a different name.
    QFile::remove(fileName);
    sqlite3 *copy = nullptr;
    if (sqlite3_open_v2(fileName.toUtf8().constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        const QString reason = QString::fromUtf8(copy ? sqlite3_errmsg(copy) : "out of memory");
        sqlite3_close(copy);
        return fail(reason);
    }
    // The step count of -1 copies all pages in one call. SQLite reports backup errors on the
    // destination handle, and those of the step arrive there through sqlite3_backup_finish, so the
    // message is read from copy and only after the finish.
    sqlite3_backup *backup = sqlite3_backup_init(copy, "main", m_db, "main");
    const bool copied = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
    sqlite3_backup_finish(backup);
    QString reason = copied ? QString() : QString::fromUtf8(sqlite3_errmsg(copy));
    if (copied) {
        // The copy is one file of its own, whatever journal the original keeps.
        sqlite3_exec(copy, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
        const QString check = backupQueryText(copy, "PRAGMA quick_check");
        const QString copyVersion = backupQueryText(copy, "PRAGMA user_version");
        const QString ownVersion = query(QStringLiteral("PRAGMA user_version")).field(0).toString();
        if (check != QLatin1String("ok"))
            reason = QStringLiteral("The copy fails its check: ") + check;
        else if (copyVersion != ownVersion)
            reason = QStringLiteral("The copy has schema version %1, the database %2").arg(copyVersion, ownVersion);
    }
    sqlite3_close(copy);
    if (!reason.isEmpty())
        return fail(reason);
    return true;
}

// A sound file gives the single row "ok"; otherwise each row describes a problem. A failed query
// has its own status and is not Empty, so it adds just its error and not the "no answer" text as
// well.
bool Database::quickCheck(QString *error)
{
    const Recordset result = query(QStringLiteral("PRAGMA quick_check"));
    QStringList problems;
    if (result.isFailed())
        problems << result.error();
    for (const QVariantList &row : result.rows()) {
        const QString line = row.value(0).toString();
        if (line != QLatin1String("ok"))
            problems << line;
    }
    if (result.isEmpty())
        problems << QStringLiteral("The quick check gave no answer");
    if (problems.isEmpty())
        return true;
    // A later check that succeeds does not take this back; only close() does, which openFile()
    // also calls.
    m_damaged = true;
    if (error)
        *error = problems.join(QStringLiteral("; "));
    return false;
}

namespace {

// "TABLE.COLUMN" of every column of every table of the database.
QSet<QString> columnsOf(sqlite3 *db)
{
    QSet<QString> columns;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT m.name, p.name FROM sqlite_master m, pragma_table_info(m.name) p "
                           "WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite_%'",
                           -1, &statement, nullptr)
        == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            columns.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)))
                           + QLatin1Char('.')
                           + QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1))));
    }
    sqlite3_finalize(statement);
    return columns;
}

// The columns of the schema a new database is made from, read once from a
// copy in memory.
const QSet<QString> &schemaColumns()
{
    // Running the script in memory lets SQLite itself name the columns, so no SQL has to be parsed
    // here. The result is kept for the life of the program, including an empty set if the script
    // could not be run.
    static const QSet<QString> columns = [] {
        sqlite3 *db = nullptr;
        QSet<QString> found;
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK
            && sqlite3_exec(db, Database::schemaText().toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK)
            found = columnsOf(db);
        sqlite3_close(db);
        return found;
    }();
    return columns;
}

} // namespace

// Only what is lacking counts: additional tables or columns in the file pass. Names are compared
// with exact case, and types, indexes and constraints are not looked at.
bool Database::hasWholeSchema(QString *error)
{
    const QSet<QString> &wanted = schemaColumns();
    if (!m_db || wanted.isEmpty()) {
        if (error)
            *error = m_db ? QStringLiteral("The programs' schema cannot be read") : lastError();
        return false;
    }
    const QSet<QString> present = columnsOf(m_db);
    QSet<QString> presentTables;
    for (const QString &column : present)
        presentTables.insert(column.section(QLatin1Char('.'), 0, 0));
    QSet<QString> missing;
    for (const QString &column : wanted) {
        const QString table = column.section(QLatin1Char('.'), 0, 0);
        // Each column of an absent table arrives here and inserts the same "table ..." text, which
        // the set keeps once. A missing table of five columns is thus named once and not five
        // times.
        if (!presentTables.contains(table))
            missing.insert(QStringLiteral("table ") + table);
        else if (!present.contains(column))
            missing.insert(QStringLiteral("column ") + column);
    }
    if (missing.isEmpty())
        return true;
    QStringList named = missing.values();
    // A set has no fixed order; sorting gives the same message for the same gaps each time.
    named.sort();
    if (error)
        *error = QStringLiteral("The database lacks ") + named.join(QStringLiteral(", "));
    return false;
}

bool Database::updateStatistics(QString *error)
{
    return executeScript(QStringLiteral("ANALYZE"), error);
}

Database::Transaction::Transaction(Database &db) : m_db(db)
{
    // IMMEDIATE takes the write lock now, so any wait for another writer happens here and not
    // halfway through the writes. Inside an open transaction BEGIN fails: the inner object stays
    // inactive, its commit() gives false and its destructor leaves the outer one alone. Check
    // isActive() first, as writes made without a transaction commit one by one.
    m_active = !m_db.query(QStringLiteral("BEGIN IMMEDIATE")).isFailed();
}

Database::Transaction::~Transaction()
{
    if (m_active)
        m_db.query(QStringLiteral("ROLLBACK"));
}

bool Database::Transaction::commit()
{
    // Covers a BEGIN that failed as well as a second call of commit(); neither sends anything to
    // the database.
    if (!m_active)
        return false;
    m_active = false;
    return !m_db.query(QStringLiteral("COMMIT")).isFailed();
}

// The source is left without a statement, so its destructor does not give back the one that now
// belongs to this cursor.
RowCursor::RowCursor(RowCursor &&other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_statement(std::exchange(other.m_statement, nullptr)),
      m_error(std::move(other.m_error))
{
}

RowCursor &RowCursor::operator=(RowCursor &&other) noexcept
{
    if (this != &other) {
        // The statement held so far goes back before it is overwritten; otherwise its cache entry
        // would stay in use.
        release();
        m_db = std::exchange(other.m_db, nullptr);
        m_statement = std::exchange(other.m_statement, nullptr);
        m_error = std::move(other.m_error);
    }
    return *this;
}

RowCursor::~RowCursor()
{
    release();
}

// Clearing the pointer makes a second call do nothing, so next() can release at the end of the
// rows and the destructor can call this again.
void RowCursor::release()
{
    if (m_db && m_statement)
        m_db->releaseStatement(m_statement);
    m_statement = nullptr;
}

bool RowCursor::next()
{
    if (!m_statement)
        return false;
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    // The error is read before release(), whose calls on the connection could replace it. The
    // statement goes back as soon as reading ends, so a cursor that lives on holds no read
    // transaction open; from then on the value methods give null, empty or 0.
    if (rc != SQLITE_DONE)
        m_error = m_db->lastError();
    release();
    return false;
}

int RowCursor::columnCount() const
{
    return m_statement ? sqlite3_column_count(m_statement) : 0;
}

QVariant RowCursor::value(int column) const
{
    return m_statement ? columnValue(m_statement, column) : QVariant();
}

// Ask this before text() or integer() on the same column: those may convert the value in place,
// and SQLite leaves the column type undefined after a conversion.
bool RowCursor::isNull(int column) const
{
    return !m_statement || sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

// SQLite converts other types, so a stored 12 reads as "12". NULL gives an empty text, which only
// isNull() tells from a stored empty one.
QString RowCursor::text(int column) const
{
    if (!m_statement)
        return QString();
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column)),
                             sqlite3_column_bytes(m_statement, column));
}

// Text is converted by its leading digits, so "12ab" gives 12; NULL and text without a leading
// number give 0.
qint64 RowCursor::integer(int column) const
{
    return m_statement ? sqlite3_column_int64(m_statement, column) : 0;
}

Recordset GetRst(Database &conn, const QString &sql, const QVariantList &params)
{
    Recordset result = conn.query(sql, params);
    if (result.isFailed()) {
        logErrorEntry({ 0, QStringLiteral("SQLite"), result.error() }, QStringLiteral("GetRst"),
                      QStringLiteral("Error SQL ") + sql);
    }
    return result;
}

// False means either no row or a failed query, and only *failed separates the two. It is set on
// success too, so the caller need not initialise it.
bool gfbCheckRecordExist(Database &conn, const QString &sql, const QVariantList &params, bool *failed)
{
    const Recordset result = conn.query(sql, params);
    if (failed)
        *failed = result.isFailed();
    if (result.isFailed()) {
        logErrorEntry({ 0, QStringLiteral("SQLite"), result.error() }, QStringLiteral("gfbCheckRecordExist"));
        return false;
    }
    return result.hasRows();
}

QString validateSqlStatement(const QString &text)
{
    QString result = text;
    // "driver's" becomes "driver''s". The enclosing quotes are not added and remain the caller's
    // part.
    result.replace(QLatin1Char('\''), QStringLiteral("''"));
    return result;
}
