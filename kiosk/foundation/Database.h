#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

struct sqlite3;
struct sqlite3_stmt;
class Database;

// The result of a query: its rows, walked like a recordset, and whether the
// query failed. A failed query is never mistaken for one that found nothing.
class Recordset
{
public:
    enum class Status { Rows, Empty, Failed };

    Recordset() = default;
    static Recordset failed(const QString &error);

    Status status() const { return m_status; }
    bool isFailed() const { return m_status == Status::Failed; }
    bool isEmpty() const { return m_status == Status::Empty; }
    bool hasRows() const { return m_status == Status::Rows; }
    explicit operator bool() const { return hasRows(); }
    QString error() const { return m_error; }

    // Cursor over the rows, as callers walk a recordset.
    bool EOF_() const { return m_row >= m_rows.size(); }
    bool atEnd() const { return EOF_(); }
    void MoveNext() { ++m_row; }
    void MoveFirst() { m_row = 0; }

    // Field of the current row by position or by column name (any case).
    QVariant field(int index) const;
    QVariant field(const QString &name) const;
    QVariant operator[](int index) const { return field(index); }
    QVariant operator[](const QString &name) const { return field(name); }

    int rowCount() const { return int(m_rows.size()); }
    const QStringList &columns() const { return m_columns; }
    const QVector<QVariantList> &rows() const { return m_rows; }

private:
    friend class Database;
    Status m_status = Status::Empty;
    QString m_error;
    QStringList m_columns;
    QVector<QVariantList> m_rows;
    qsizetype m_row = 0;
};

// The rows of a query read one at a time, for results too large to hold
// whole (reports over years of deposits). It borrows a statement of its
// connection and must not outlive it. A failed query reads no row and says
// so; a failure part way stops the reading and says so as well.
class RowCursor
{
public:
    RowCursor() = default;
    RowCursor(RowCursor &&other) noexcept;
    RowCursor &operator=(RowCursor &&other) noexcept;
    RowCursor(const RowCursor &) = delete;
    RowCursor &operator=(const RowCursor &) = delete;
    ~RowCursor();

    // Moves to the next row; false at the end and on a failure.
    bool next();
    bool isFailed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }

    int columnCount() const;
    QVariant value(int column) const;
    bool isNull(int column) const;
    QString text(int column) const;
    qint64 integer(int column) const;

private:
    friend class Database;
    void release();

    Database *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QString m_error;
};

// The one SQLite connection of a program. Every value from outside the program
// is bound as a parameter ("?" in the statement), never pasted into its text.
class Database
{
public:
    static constexpr int SchemaVersion = 8;

    Database() = default;
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens an existing database file: WAL journal, busy time-out, and an
    // upgrade to the current schema when the file is older. Fails for a file
    // that is missing or is not a database of ours.
    bool open(const QString &fileName, QString *error = nullptr);
    // Opens an existing database file at whatever schema it has, for the
    // programs that must not upgrade it (the switch applier, which runs before
    // the program that owns the schema).
    bool openAsStored(const QString &fileName, QString *error = nullptr);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString fileName() const { return m_fileName; }

    // Builds a new database file from the schema that ships with the program.
    static bool createFromSchema(const QString &fileName, QString *error = nullptr);
    static QString schemaText();

    // Runs one statement; returns false (and has written the error entry under
    // the given procedure name) when it fails.
    bool execute(const QString &sql, const QVariantList &params = {},
                 const QString &procedure = QStringLiteral("Execute"), int *rowsAffected = nullptr);
    // Runs a query; no error entry of its own (GetRst writes that).
    Recordset query(const QString &sql, const QVariantList &params = {});
    // Starts a query whose rows are read one at a time.
    RowCursor cursor(const QString &sql, const QVariantList &params = {});
    // Runs a script of several statements without parameters.
    bool executeScript(const QString &sql, QString *error = nullptr);

    qint64 lastInsertRowId() const;

    // Writes a consistent copy of the whole database to a new file through
    // SQLite's online backup, and checks the copy (quick check, same schema
    // version). False, with no file left behind, when either fails.
    bool backupTo(const QString &fileName, QString *error = nullptr);
    // SQLite's quick check of the whole file (every page and index entry,
    // without comparing indexes with their tables). A failure, or a check
    // that cannot run, marks the connection damaged for as long as it is
    // open, and the reasons come back in *error.
    bool quickCheck(QString *error = nullptr);
    // A quick check failed: nothing new may be written into this file.
    bool isDamaged() const { return m_damaged; }
    // The last write found no room (the file system is full, or the file
    // reached its size limit); the next write that succeeds clears it.
    bool isFull() const { return m_full; }
    // Whether the file system that holds the file has a block left to give.
    bool diskHasRoom() const;
    // Whether the file holds every table and every column of the schema the
    // programs are built for (the one a new database is made from); the
    // missing ones come back in *error.
    bool hasWholeSchema(QString *error = nullptr);
    // Counts the rows per key of every index (SQLite's ANALYZE), from which
    // the query planner picks the index a report's query reads; without
    // them it prefers an index that spares it a sort, even one that walks
    // the whole history. Seconds for years of deposits, as the quick check.
    bool updateStatistics(QString *error = nullptr);

    // Groups writes that must be seen together or not at all.
    class Transaction
    {
    public:
        explicit Transaction(Database &db);
        ~Transaction(); // rolls back unless committed
        bool commit();
        bool isActive() const { return m_active; }

    private:
        Database &m_db;
        bool m_active = false;
    };

private:
    friend class RowCursor;
    bool openFile(const QString &fileName, bool upgradeSchema, QString *error);
    bool upgrade(QString *error);
    QString lastError() const;
    // A prepared statement for the text, bound to the parameters: the cached
    // one when it is free (statements are prepared once per connection),
    // else one of its own. nullptr with *error set when it cannot be had.
    sqlite3_stmt *acquireStatement(const QString &sql, const QVariantList &params, QString *error);
    // Gives a statement back: a cached one is reset for its next use (so
    // that it holds no read transaction open), any other is finalized.
    void releaseStatement(sqlite3_stmt *statement);
    void finalizeStatements();

    struct CachedStatement
    {
        sqlite3_stmt *statement = nullptr;
        bool inUse = false;
    };

    sqlite3 *m_db = nullptr;
    QString m_fileName;
    bool m_damaged = false;
    bool m_full = false;
    QHash<QByteArray, CachedStatement> m_statements;
};

// Runs a query on the connection. Returns a recordset positioned on its first
// row; an empty or failed one converts to false. A failure writes the error
// entry with the statement text.
Recordset GetRst(Database &conn, const QString &sql, const QVariantList &params = {});

// Whether the query has a row. A failed query gives false and sets *failed,
// so callers on a safety path can fail closed.
bool gfbCheckRecordExist(Database &conn, const QString &sql, const QVariantList &params = {},
                         bool *failed = nullptr);

// Doubles every single quote, for the few texts that must be written as a
// literal (statement scripts run from files).
QString validateSqlStatement(const QString &text);
