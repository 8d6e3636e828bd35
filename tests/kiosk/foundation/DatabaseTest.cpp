/*
 * Checks the SQLite wrapper: how queries, cursors and transactions tell success, emptiness and
 * failure apart, and how open() accepts, refuses or upgrades a file. The upgrade tests create a
 * file with the current schema, undo parts of it by script, set an older user_version and close
 * it; the next open() has to bring it up to date. CardKeys keeps its key beyond a single test, so
 * a test that depends on the key sets it before open(), which masks and seals card numbers with
 * it. Log lines are caught through the signal of frmLogger.
 */
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/cards/CardKeyCheck.h"
#include "kiosk/foundation/cards/CardKeys.h"
#include "kiosk/foundation/frmLogger.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TempSite.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

class DatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.isValid()) << site.error().toStdString();
        ASSERT_TRUE(db.open(site.databaseFile()));
        ASSERT_TRUE(db.execute(QStringLiteral("CREATE TABLE T (NAME TEXT, AMOUNT INTEGER)")));
    }

    // Declared before db, so db is destroyed first and lets go of its file before the site goes.
    TempSite site;
    Database db;
};

TEST_F(DatabaseTest, EmptyAndFailedQueriesAreTold)
{
    // Listens before the first query, because an empty result must log nothing and a failed one a
    // single entry.
    QSignalSpy lines(&frmLogger::instance(), &frmLogger::NotifyEvent);
    const Recordset empty = GetRst(db, QStringLiteral("SELECT * FROM T"));
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isFailed());
    // A result tests true when it has rows, so empty and failed look alike here; isFailed()
    // separates them.
    EXPECT_FALSE(empty);
    EXPECT_TRUE(lines.isEmpty());

    const Recordset failed = GetRst(db, QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
    EXPECT_TRUE(failed.isFailed());
    EXPECT_FALSE(failed);
    ASSERT_EQ(lines.size(), 1);
    // One entry spans five lines parted by CRLF, with the statement and the procedure's name in
    // the last two.
    const QStringList entry = lines.at(0).at(0).toString().split(QStringLiteral("\r\n"));
    ASSERT_EQ(entry.size(), 5);
    EXPECT_TRUE(entry.at(0).startsWith(QStringLiteral("E ")));
    EXPECT_TRUE(entry.at(0).contains(QStringLiteral(" :Error Number: ")));
    EXPECT_TRUE(entry.at(1).startsWith(QStringLiteral("Error Source: ")));
    EXPECT_TRUE(entry.at(2).startsWith(QStringLiteral("Error Description: ")));
    EXPECT_EQ(entry.at(3), QStringLiteral("Error SQL SELECT * FROM NO_SUCH_TABLE"));
    EXPECT_EQ(entry.at(4), QStringLiteral("Procedure: GetRst"));
}

TEST_F(DatabaseTest, ExistenceTestTellsAFailureApart)
{
    // Starts as true to show that a look-up that works clears the flag.
    bool failed = true;
    EXPECT_FALSE(gfbCheckRecordExist(db, QStringLiteral("SELECT * FROM T"), {}, &failed));
    EXPECT_FALSE(failed);
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T VALUES (?, ?)"), { QStringLiteral("a"), 5 }));
    EXPECT_TRUE(gfbCheckRecordExist(db, QStringLiteral("SELECT * FROM T WHERE NAME = ?"), { QStringLiteral("a") }));
    // No record and a broken statement both return false, so a caller that must not mistake one
    // for the other has to pass the flag.
    EXPECT_FALSE(gfbCheckRecordExist(db, QStringLiteral("SELECT nonsense FROM"), {}, &failed));
    EXPECT_TRUE(failed);
}

TEST_F(DatabaseTest, OutsideValuesAreBoundAndCannotChangeTheStatement)
{
    // Pasted into the INSERT, this text would close the value, drop the table and comment out the
    // rest. Bound, it is stored and found again letter for letter.
    const QString hostile = QStringLiteral("x'); DROP TABLE T; --");
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (NAME, AMOUNT) VALUES (?, ?)"), { hostile, 12345 }));
    Recordset rs = GetRst(db, QStringLiteral("SELECT NAME, AMOUNT FROM T WHERE NAME = ?"), { hostile });
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs.field(0).toString(), hostile);
    // The column is found without regard to case: the table calls it AMOUNT.
    EXPECT_EQ(rs.field(QStringLiteral("amount")).toLongLong(), 12345);
    rs.MoveNext();
    EXPECT_TRUE(rs.EOF_());
}

// The file cannot grow (as on a full disk): the write that needs room says
// so, and the mark stays through reads and other failures until a write
// succeeds again.
TEST_F(DatabaseTest, AWriteWithoutRoomMarksTheFileFullUntilAWriteSucceeds)
{
    // Holding the file at its present page count acts like a full disk: a value of 20000
    // characters needs pages that may no longer be added.
    const int pages = db.query(QStringLiteral("PRAGMA page_count")).field(0).toInt();
    ASSERT_TRUE(db.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)));
    EXPECT_FALSE(db.isFull());

    EXPECT_FALSE(
        db.execute(QStringLiteral("INSERT INTO T VALUES (?, ?)"), { QString(20000, u'x'), 1 }));
    EXPECT_TRUE(db.isFull());
    // This fails for a reason other than room, so it must not clear the mark.
    EXPECT_FALSE(db.execute(QStringLiteral("INSERT INTO NO_SUCH_TABLE VALUES (1)")));
    EXPECT_TRUE(GetRst(db, QStringLiteral("SELECT * FROM T")).isEmpty());
    EXPECT_TRUE(db.isFull());

    // With 100 more pages allowed the same insert fits, and its success clears the mark.
    ASSERT_TRUE(db.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 100)));
    ASSERT_TRUE(
        db.execute(QStringLiteral("INSERT INTO T VALUES (?, ?)"), { QString(20000, u'x'), 1 }));
    EXPECT_FALSE(db.isFull());
}

// The database's own disk is asked, not a write's outcome: a disk filled by
// anything has no room, and has it again once the filler is gone.
TEST(DatabaseDiskTest, TellsWhetherItsDiskHasRoom)
{
    QTemporaryDir folder;
    // Declared after the folder, so it is destroyed before the folder that holds it.
    SmallDisk disk(folder.path() + QStringLiteral("/disk"), 2);
    // Where the small disk cannot be mounted the test is skipped, not failed.
    if (!disk.mounted())
        GTEST_SKIP() << disk.error().toStdString();
    const QString file = folder.path() + QStringLiteral("/disk/zarn.db");
    ASSERT_TRUE(Database::createFromSchema(file));
    Database db;
    ASSERT_TRUE(db.open(file));
    EXPECT_TRUE(db.diskHasRoom());
    ASSERT_TRUE(disk.fill());
    // Nothing was written through db since the disk filled up, so no failed write can have told
    // it; it has to look at the disk.
    EXPECT_FALSE(db.diskHasRoom());
    disk.makeRoom();
    EXPECT_TRUE(db.diskHasRoom());
    db.close();
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommitted)
{
    {
        // Leaving the block without commit() makes the destructor undo the insert. The second
        // block starts its own transaction, so the first must have ended by then.
        Database::Transaction transaction(db);
        db.execute(QStringLiteral("INSERT INTO T VALUES ('gone', 1)"));
    }
    {
        Database::Transaction transaction(db);
        db.execute(QStringLiteral("INSERT INTO T VALUES ('kept', 2)"));
        EXPECT_TRUE(transaction.commit());
    }
    const Recordset rs = GetRst(db, QStringLiteral("SELECT NAME FROM T"));
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.field(0).toString(), QStringLiteral("kept"));
}

TEST_F(DatabaseTest, NewDatabaseCarriesTheSchemaVersionAndRunsInWalMode)
{
    EXPECT_EQ(GetRst(db, QStringLiteral("PRAGMA user_version")).field(0).toInt(), Database::SchemaVersion);
    // WAL mode is kept in the file, while synchronous belongs to the connection and so has to be
    // read through db itself.
    EXPECT_EQ(GetRst(db, QStringLiteral("PRAGMA journal_mode")).field(0).toString(), QStringLiteral("wal"));
    // Every commit is synced: a committed record survives a power cut.
    EXPECT_EQ(GetRst(db, QStringLiteral("PRAGMA synchronous")).field(0).toInt(), 2);
}

TEST_F(DatabaseTest, CursorReadsRowByRowAndAQueryInsideItsRowsWorks)
{
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T VALUES (?, ?)"), { QStringLiteral("n%1").arg(i), i }));
    // The cursor and the inner query use this same text. If the inner one took over the statement
    // the cursor is reading, the outer loop would lose its place and its parameter.
    const QString select = QStringLiteral("SELECT NAME, AMOUNT FROM T WHERE AMOUNT >= ? ORDER BY AMOUNT");
    QStringList seen;
    RowCursor rows = db.cursor(select, { 2 });
    // Starting at 2, the cursor meets n2, where the inner query finds the amounts 2 and 3 and
    // gives 2 rows, then n3, which gives 1.
    while (rows.next()) {
        // The same text again while its statement is reading.
        const Recordset inner = db.query(select, { rows.integer(1) });
        seen << rows.text(0) + QLatin1Char(':') + QString::number(inner.rowCount());
        EXPECT_EQ(rows.value(1).toLongLong(), rows.integer(1));
    }
    EXPECT_FALSE(rows.isFailed());
    EXPECT_EQ(seen, QStringList({ "n2:2", "n3:1" }));
    // The statement is back for its next use, with new parameters.
    EXPECT_EQ(db.query(select, { 3 }).rowCount(), 1);
    EXPECT_EQ(db.query(select, { 1 }).rowCount(), 3);

    RowCursor failed = db.cursor(QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
    // next() returns false at the end and on failure alike, so a loop over a cursor has to ask
    // isFailed() afterwards.
    EXPECT_FALSE(failed.next());
    EXPECT_TRUE(failed.isFailed());
}

TEST_F(DatabaseTest, StatementsKeptForReuseHoldNoReadOpen)
{
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T VALUES ('a', 1)")));
    const QString count = QStringLiteral("SELECT COUNT(*) FROM T");
    EXPECT_EQ(db.query(count).field(0).toInt(), 1);
    {
        // A cursor left before its end gives its statement back as well.
        RowCursor rows = db.cursor(QStringLiteral("SELECT NAME FROM T"));
        // The statement has given a row but has not reached its end. Unless the cursor resets it
        // on leaving the block, its read stays open and blocks the checkpoint below.
        ASSERT_TRUE(rows.next());
    }
    // Another connection writes, and the whole log can be checkpointed:
    // no reader of this connection holds an old snapshot.
    Database other;
    ASSERT_TRUE(other.open(site.databaseFile()));
    ASSERT_TRUE(other.execute(QStringLiteral("INSERT INTO T VALUES ('b', 2)")));
    const Recordset checkpoint = other.query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    ASSERT_FALSE(checkpoint.isFailed());
    EXPECT_EQ(checkpoint.field(0).toInt(), 0) << "the checkpoint was blocked";
    // The reused statement begins a fresh read and so counts the row the other connection wrote.
    EXPECT_EQ(db.query(count).field(0).toInt(), 2);
}

TEST(DatabaseOpenTest, RefusesMissingForeignAndNewerFiles)
{
    QTemporaryDir dir;
    Database db;
    // A missing file is refused, although SQLite by default would create it.
    EXPECT_FALSE(db.open(dir.filePath(QStringLiteral("missing.db"))));

    QFile junk(dir.filePath(QStringLiteral("junk.db")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // Long enough to hold pages but without SQLite's header, so it is no database.
    junk.write(QByteArray(8192, '\x07'));
    junk.close();
    EXPECT_FALSE(db.open(junk.fileName()));

    const QString newer = dir.filePath(QStringLiteral("newer.db"));
    ASSERT_TRUE(Database::createFromSchema(newer));
    {
        // Scoped so that this connection is closed before db opens the file.
        Database setup;
        ASSERT_TRUE(setup.open(newer));
        setup.executeScript(QStringLiteral("PRAGMA user_version = 99"));
    }
    QString error;
    EXPECT_FALSE(db.open(newer, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("newer")));
}

// Before version 6 a cheque row named its deposit by machine, date and
// transaction number, and its indexes were on those.
const QString BeforeVersion6 = QStringLiteral(
    "DROP INDEX TRANS_DET_DEPOSIT; DROP INDEX TRANS_DET_UNREAD_MICR; ALTER TABLE TRANS_DET DROP COLUMN HEAD_ID;"
    "CREATE INDEX TRANS_DET_DEPOSIT ON TRANS_DET (MACH_ID, DT, TRANS_NO);"
    "CREATE INDEX TRANS_DET_UNREAD_MICR ON TRANS_DET (MACH_ID, DT, TRANS_NO) WHERE INSTR(MICR, '?') > 0;");

// A database as the version before card numbers left the tables kept them:
// whole in the deposit's head, its event and the account table.
QString versionOneDatabase(QTemporaryDir &dir, bool withCards)
{
    // The names differ so that one test can keep both kinds in the same folder.
    const QString file = dir.filePath(withCards ? QStringLiteral("cards.db") : QStringLiteral("accounts.db"));
    EXPECT_TRUE(Database::createFromSchema(file));
    Database old;
    EXPECT_TRUE(old.open(file));
    // The file is still current when it is opened, so no upgrade runs here; the lowered
    // user_version takes effect at the next open. BeforeVersion6 drops the indexes before the
    // column, since SQLite refuses to drop a column that an index uses.
    EXPECT_TRUE(old.executeScript(BeforeVersion6 + QStringLiteral(
        "ALTER TABLE TRANS_HEAD DROP COLUMN ACC_NO_SEALED; PRAGMA user_version = 1;"
        "INSERT INTO TRANS_HEAD (MACH_ID, HEAD_ID, DT, ACC_NO, PAN_CARD, CARD_DDATA) "
        "VALUES ('0001', 1, '2026-03-05', '123456782012', '123456782012', '12345');"
        "INSERT INTO ACCNUMBER VALUES ('123456782012', 'ACCOUNT HOLDER', 'TH', 'A01', '20260301', ' ');")));
    if (withCards) {
        EXPECT_TRUE(old.executeScript(QStringLiteral(
            "INSERT INTO TRANS_HEAD (MACH_ID, HEAD_ID, DT, ACC_NO, PAN_CARD, CARD_DDATA) "
            "VALUES ('0001', 2, '2026-03-05', '4921875959750987', '4921875959750987', '987654321');"
            "INSERT INTO EVENT_LOG (MACH_ID, HEAD_ID, DT, SEVE_LEVEL, EXCEP_CODE, ACC_NO) "
            "VALUES ('0001', 2, '2026-03-05', 'T', '1', '4921875959750987');"
            "INSERT INTO ACCNUMBER (ACCNUMBER, NAME, LASTUPDATE) VALUES ('4921875959750987', 'CARD HOLDER', '20260301');")));
    }
    return file;
}

TEST(DatabaseUpgradeTest, CardNumbersLeaveTheTablesWithTheSitesKey)
{
    QTemporaryDir dir;
    const QString file = versionOneDatabase(dir, true);
    // Set before open(), because the upgrade seals the card number with this key.
    CardKeys::setKey(QByteArray(CardKeys::KeyBytes, '\x21'));
    Database db;
    QString error;
    ASSERT_TRUE(db.open(file, &error)) << error.toStdString();
    EXPECT_EQ(db.query(QStringLiteral("PRAGMA user_version")).field(0).toInt(), Database::SchemaVersion);

    Recordset heads = db.query(QStringLiteral("SELECT ACC_NO, PAN_CARD, CARD_DDATA, ACC_NO_SEALED FROM TRANS_HEAD "
                                              "ORDER BY HEAD_ID"));
    // The first deposit holds a 12-digit account number, which stays readable and gets no sealed
    // copy; its CARD_DDATA is cleared all the same.
    ASSERT_EQ(heads.rowCount(), 2);
    EXPECT_EQ(heads.field(0).toString(), QStringLiteral("123456782012"));
    EXPECT_EQ(heads.field(1).toString(), QStringLiteral("123456782012"));
    EXPECT_TRUE(heads.field(2).isNull());
    EXPECT_TRUE(heads.field(3).isNull());
    heads.MoveNext();
    // Of the 16 digits the first six and the last four stay, with six stars between them. The
    // whole number can still be had from the sealed column, but only with the key.
    EXPECT_EQ(heads.field(0).toString(), QStringLiteral("492187******0987"));
    EXPECT_EQ(heads.field(1).toString(), QStringLiteral("492187******0987"));
    EXPECT_TRUE(heads.field(2).isNull());
    QString credited;
    ASSERT_TRUE(CardKeys::unseal(heads.field(3).toString(), &credited));
    EXPECT_EQ(credited, QStringLiteral("4921875959750987"));
    EXPECT_EQ(db.query(QStringLiteral("SELECT ACC_NO FROM EVENT_LOG")).field(0).toString(),
              QStringLiteral("492187******0987"));
    // The card's row is now found by a value made from the number with CardKeys, while the plain
    // account below keeps its number as the key.
    EXPECT_EQ(db.query(QStringLiteral("SELECT NAME FROM ACCNUMBER WHERE ACCNUMBER = ?"),
                       { CardKeys::lookupKey(QStringLiteral("4921875959750987")) })
                  .field(0)
                  .toString(),
              QStringLiteral("CARD HOLDER"));
    EXPECT_EQ(db.query(QStringLiteral("SELECT NAME FROM ACCNUMBER WHERE ACCNUMBER = '123456782012'")).field(0).toString(),
              QStringLiteral("ACCOUNT HOLDER"));
    // The key would outlive this test, so it is taken away for those that follow.
    CardKeys::setKey({});
}

TEST(DatabaseUpgradeTest, WithoutTheKeyCardNumbersStayAsTheyWereAndTheFileIsRefused)
{
    QTemporaryDir dir;
    // Cleared here as well, so the result does not hang on what an earlier test left behind.
    CardKeys::setKey({});
    const QString file = versionOneDatabase(dir, true);
    Database db;
    QString error;
    EXPECT_FALSE(db.open(file, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("card key"))) << error.toStdString();
    db.close();

    // The failed upgrade changed nothing.
    sqlite3 *raw = nullptr;
    // Read through plain SQLite, since Database::open() would try the upgrade again and refuse the
    // file.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *statement = nullptr;
    // The first column gives 0 when the added column is gone again, the second shows the number
    // unmasked, so the table change and the data change are undone together.
    sqlite3_prepare_v2(raw, "SELECT (SELECT count(*) FROM pragma_table_info('TRANS_HEAD') WHERE name = 'ACC_NO_SEALED'), "
                            "(SELECT ACC_NO FROM TRANS_HEAD WHERE HEAD_ID = 2)",
                       -1, &statement, nullptr);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 0);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1)), "4921875959750987");
    // Finalized first, because sqlite3_close() refuses to close while a statement is still open.
    sqlite3_finalize(statement);
    sqlite3_close(raw);

    // A file without card numbers needs no key.
    ASSERT_TRUE(db.open(versionOneDatabase(dir, false), &error)) << error.toStdString();
    EXPECT_EQ(db.query(QStringLiteral("PRAGMA user_version")).field(0).toInt(), Database::SchemaVersion);
}

// A database of version 6 keeps no check value of the card key yet, and its
// deposits closed at a restart were logged as scanner failures (2291).
TEST(DatabaseUpgradeTest, VersionSixGetsTheCardKeyTableAndTheRestartExceptionForItsClosedDeposits)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("six.db"));
    ASSERT_TRUE(Database::createFromSchema(file));
    {
        Database old;
        ASSERT_TRUE(old.open(file));
        // One event carries the code that has to change and one a different code, which shows
        // whether the upgrade touches more than it should.
        ASSERT_TRUE(old.executeScript(QStringLiteral(
            "DROP TABLE CARD_KEY; DELETE FROM ERR_EXCEPTION WHERE EXCEP_CODE = '2302';"
            "INSERT INTO EVENT_LOG (MACH_ID, HEAD_ID, DT, SEVE_LEVEL, EXCEP_CODE) VALUES "
            "('0001', 1, '2026-03-05', 'T', '2291'), ('0001', 2, '2026-03-05', 'T', '2156');"
            "PRAGMA user_version = 6;")));
    }
    Database db;
    QString error;
    ASSERT_TRUE(db.open(file, &error)) << error.toStdString();
    EXPECT_EQ(db.query(QStringLiteral("PRAGMA user_version")).field(0).toInt(), Database::SchemaVersion);
    EXPECT_TRUE(db.hasWholeSchema(&error)) << error.toStdString();
    // The table is back but holds no check value: the file has no card rows and this test sets no
    // key.
    EXPECT_TRUE(db.query(QStringLiteral("SELECT CHECK_VALUE FROM CARD_KEY")).isEmpty());
    EXPECT_EQ(db.query(QStringLiteral("SELECT EXCEP_DESC FROM ERR_EXCEPTION WHERE EXCEP_CODE = '2302'")).field(0).toString(),
              QStringLiteral("Deposit interrupted by a restart, closed at start-up"));
    Recordset codes = db.query(QStringLiteral("SELECT EXCEP_CODE FROM EVENT_LOG ORDER BY HEAD_ID"));
    QStringList found;
    for (const QVariantList &row : codes.rows())
        found << row.at(0).toString();
    EXPECT_EQ(found, QStringList({ QStringLiteral("2302"), QStringLiteral("2156") }));
}

// The upgrade that brings the check value's table keeps the key the site
// upgrades with, the one its card rows were kept under, unless that key fails
// to open a sealed card number: then the table stays empty and the start
// refuses the key.
TEST(DatabaseUpgradeTest, VersionSixKeepsTheCheckValueOfTheKeyItUpgradesWith)
{
    const QByteArray siteKey(32, '\x11');
    const QByteArray otherKey(32, '\x22');
    const struct
    {
        const char *name;
        QByteArray sealedWith; // empty: no sealed number
        QByteArray upgradedWith;
        // What check() must answer after the upgrade, with the same key still set.
        CardKeyCheck::Result atStart;
    } cases[] = {
        { "card rows only", {}, siteKey, CardKeyCheck::Result::Matches },
        { "a sealed number the key opens", siteKey, siteKey, CardKeyCheck::Result::Matches },
        { "a sealed number under another key", otherKey, siteKey, CardKeyCheck::Result::Differs },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("six.db"));
        ASSERT_TRUE(Database::createFromSchema(file));
        {
            Database old;
            ASSERT_TRUE(old.open(file));
            // The account row is made under the site key in each case, whatever key seals the
            // deposit's number afterwards.
            CardKeys::setKey(siteKey);
            ASSERT_TRUE(old.execute(QStringLiteral("INSERT INTO ACCNUMBER (ACCNUMBER, NAME, LASTUPDATE) "
                                                   "VALUES (?, 'SOMCHAI JAIDEE', '20260201')"),
                                    { CardKeys::lookupKey(QStringLiteral("4921875959750987")) }));
            if (!c.sealedWith.isEmpty()) {
                CardKeys::setKey(c.sealedWith);
                ASSERT_TRUE(old.execute(
                    QStringLiteral("INSERT INTO TRANS_HEAD (MACH_ID, HEAD_ID, DT, ACC_NO, ACC_NO_SEALED) "
                                   "VALUES ('0001', 9, '2026-03-05', '492187******0987', ?)"),
                    { CardKeys::seal(QStringLiteral("4921875959750987")) }));
            }
            ASSERT_TRUE(old.executeScript(QStringLiteral("DROP TABLE CARD_KEY; PRAGMA user_version = 6;")));
        }
        // In the last case the number was sealed under the other key, so the site key cannot open
        // it. No check value is stored, yet open() itself succeeds and the later check reports
        // Differs. Without a sealed number nothing contradicts the key, and its check value is
        // kept.
        CardKeys::setKey(c.upgradedWith);
        Database db;
        QString error;
        ASSERT_TRUE(db.open(file, &error)) << error.toStdString();
        EXPECT_EQ(db.query(QStringLiteral("PRAGMA user_version")).field(0).toInt(), Database::SchemaVersion);
        EXPECT_EQ(db.query(QStringLiteral("SELECT CHECK_VALUE FROM CARD_KEY")).isEmpty(),
                  c.atStart == CardKeyCheck::Result::Differs);
        EXPECT_EQ(CardKeyCheck::check(db, &error), c.atStart) << error.toStdString();
        CardKeys::setKey({});
    }
}

// A database of an older version (its indexes as they were) opens with the
// indexes of a new one, and keeps its rows.
TEST(DatabaseOpenTest, UpgradeGivesTheIndexesOfANewDatabase)
{
    // Version 4 found a deposit's exception code in the table; version 3
    // had, besides, no deposit-by-code indexes; version 2 had its deposit and
    // event indexes in another order.
    const QString beforeVersion5 = BeforeVersion6 + QStringLiteral(
        "DROP INDEX EVENT_LOG_DEPOSIT;"
        "CREATE INDEX EVENT_LOG_DEPOSIT ON EVENT_LOG (MACH_ID, DT, HEAD_ID, SEVE_LEVEL, LOG_TM);");
    // The scripts for versions 4 and 3 each build on the next newer one. Version 2 starts from
    // BeforeVersion6 again, as it replaces EVENT_LOG_DEPOSIT with an order of its own.
    const QString beforeVersion4
        = beforeVersion5 + QStringLiteral("DROP INDEX TRANS_HEAD_DEPOSIT; DROP INDEX EVENT_LOG_CODE_DEPOSIT;");
    const std::pair<int, QString> versions[] = {
        { 5, BeforeVersion6 },
        { 4, beforeVersion5 },
        { 3, beforeVersion4 },
        { 2, BeforeVersion6 + QStringLiteral("DROP INDEX TRANS_HEAD_DEPOSIT; DROP INDEX EVENT_LOG_CODE_DEPOSIT;")
              + QStringLiteral(
                  "DROP INDEX TRANS_HEAD_TM; CREATE INDEX TRANS_HEAD_TM ON TRANS_HEAD (MACH_ID, TM);"
                  "DROP INDEX TRANS_DET_UNREAD_MICR;"
                  "DROP INDEX EVENT_LOG_DEPOSIT; CREATE INDEX EVENT_LOG_DEPOSIT ON EVENT_LOG (MACH_ID, HEAD_ID, DT);"
                  "DROP INDEX EVENT_LOG_CODE; CREATE INDEX EVENT_LOG_CODE ON EVENT_LOG (EXCEP_CODE, LOG_TM);"
                  "DROP INDEX EVENT_LOG_DEPOSIT_CODE;"
                  "CREATE INDEX EVENT_LOG_DEPOSIT_CODE ON EVENT_LOG (MACH_ID, HEAD_ID, DT, EXCEP_CODE);") },
    };
    // Opening the file runs the upgrade, so the list shows the indexes after it. Indexes that
    // SQLite makes itself for keys have no SQL text and are left out, and simplified() evens out
    // the white space, so that only the definitions are compared.
    const auto indexes = [](const QString &file) {
        Database db;
        EXPECT_TRUE(db.open(file));
        QStringList definitions;
        const Recordset rows = db.query(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name"));
        for (const QVariantList &row : rows.rows())
            definitions << row.at(0).toString().simplified();
        EXPECT_EQ(db.query(QStringLiteral("PRAGMA user_version")).field(0).toInt(), Database::SchemaVersion);
        return definitions;
    };
    QTemporaryDir dir;
    const QString fresh = dir.filePath(QStringLiteral("fresh.db"));
    ASSERT_TRUE(Database::createFromSchema(fresh));
    for (const auto &[version, changes] : versions) {
        const QString old = dir.filePath(QStringLiteral("version-%1.db").arg(version));
        ASSERT_TRUE(Database::createFromSchema(old));
        {
            Database setup;
            ASSERT_TRUE(setup.open(old));
            ASSERT_TRUE(setup.executeScript(
                changes
                + QStringLiteral("INSERT INTO TRANS_HEAD (MACH_ID, HEAD_ID, DT, TM) "
                                 "VALUES ('01', 1, '2026-03-05', '2026-03-05 10:00:00');"
                                 "PRAGMA user_version = %1;")
                      .arg(version)));
        }
        // indexes(old) is the call that upgrades the file; the open below finds it current and
        // checks that the row survived.
        EXPECT_EQ(indexes(old), indexes(fresh)) << "version " << version;
        Database upgraded;
        ASSERT_TRUE(upgraded.open(old));
        EXPECT_EQ(upgraded.query(QStringLiteral("SELECT COUNT(*) FROM TRANS_HEAD")).field(0).toInt(), 1)
            << "version " << version;
    }
}

// A version 5 file on a day with deposits before and after the cut-off:
// deposit 1 (business date 5 March) and deposit 5 (6 March) are both number
// 2 of DT 5 March; deposit 3 is number 3.
TEST(DatabaseUpgradeTest, ChequeRowsGetTheHeadIdOfTheOneDepositTheyBelongTo)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("version-5.db"));
    ASSERT_TRUE(Database::createFromSchema(file));
    {
        Database old;
        ASSERT_TRUE(old.open(file));
        // Row 31 has a single deposit with number 3 and needs no image. Rows 11 and 51 have two
        // candidates, and the date in the image path picks deposit 1 for 05Mar26 and deposit 5 for
        // 06Mar26, with either slash. Row 52 has no image to decide by, and row 91 names a number
        // that no deposit has.
        ASSERT_TRUE(old.executeScript(BeforeVersion6 + QStringLiteral(
            "INSERT INTO TRANS_HEAD (MACH_ID, HEAD_ID, DT, TM, TRANS_NO, BUSS_DATE) VALUES "
            "('0001', 1, '2026-03-05', '2026-03-05 09:15:00', 2, '2026-03-05'),"
            "('0001', 3, '2026-03-05', '2026-03-05 10:00:00', 3, '2026-03-05'),"
            "('0001', 5, '2026-03-05', '2026-03-05 17:45:00', 2, '2026-03-06');"
            "INSERT INTO TRANS_DET (MACH_ID, TRANS_NO, DT, SEQ_NO, FRONT) VALUES "
            "('0001', 3, '2026-03-05', 31, ''),"
            "('0001', 2, '2026-03-05', 11, '05Mar26\\05032601000002F01.jpg'),"
            "('0001', 2, '2026-03-05', 51, '06Mar26/06032601000002F01.jpg'),"
            "('0001', 2, '2026-03-05', 52, ''),"
            "('0001', 9, '2026-03-05', 91, '05Mar26\\05032601000009F01.jpg');"
            "PRAGMA user_version = 5;")));
    }
    // Attached after the setup, so that the lines caught come from the upgrade.
    QSignalSpy lines(&frmLogger::instance(), &frmLogger::NotifyEvent);
    Database db;
    QString error;
    ASSERT_TRUE(db.open(file, &error)) << error.toStdString();
    EXPECT_EQ(db.query(QStringLiteral("PRAGMA user_version")).field(0).toInt(), Database::SchemaVersion);
    const Recordset rows = db.query(QStringLiteral("SELECT SEQ_NO, HEAD_ID FROM TRANS_DET ORDER BY SEQ_NO"));
    QStringList heads;
    for (const QVariantList &row : rows.rows())
        heads << row.at(0).toString() + QLatin1Char(':') + (row.at(1).isNull() ? QStringLiteral("-") : row.at(1).toString());
    // The dash marks a null head id: a row that fits no single deposit is left without one instead
    // of being given to a likely deposit.
    EXPECT_EQ(heads, QStringList({ "11:1", "31:3", "51:5", "52:-", "91:-" }));

    QStringList told;
    for (const QList<QVariant> &line : lines)
        told << line.at(0).toString();
    const QString said = told.join(QLatin1Char('\n'));
    // Unmatched rows are reported but do not stop the upgrade. The count in brackets separates too
    // many deposits (row 52) from none (row 91).
    EXPECT_TRUE(said.contains(QStringLiteral("1 cheque row(s) of machine 0001, date 2026-03-05, transaction number 2 "
                                             "belong to no single deposit (2 deposits have that key)")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("1 cheque row(s) of machine 0001, date 2026-03-05, transaction number 9 "
                                             "belong to no single deposit (0 deposits have that key)")))
        << said.toStdString();
}

TEST(ValidateSqlStatementTest, DoublesEverySingleQuote)
{
    // A quote pair that is already doubled is doubled again, so text must pass through this once
    // only. No quotes are put around the result, and empty text stays empty.
    const std::pair<const char *, const char *> cases[] = {
        { "O'Brien", "O''Brien" }, { "a''b", "a''''b" }, { "", "" }, { "plain", "plain" },
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(validateSqlStatement(QString::fromLatin1(input)), QString::fromLatin1(expected)) << input;
}

} // namespace
