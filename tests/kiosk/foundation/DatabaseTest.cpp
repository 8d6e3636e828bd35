#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/frmLogger.h"
#include "tests/support/TempSite.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

    TempSite site;
    Database db;
};

TEST_F(DatabaseTest, EmptyAndFailedQueriesAreTold)
{
    QSignalSpy lines(&frmLogger::instance(), &frmLogger::NotifyEvent);
    const Recordset empty = GetRst(db, QStringLiteral("SELECT * FROM T"));
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isFailed());
    EXPECT_FALSE(empty);
    EXPECT_TRUE(lines.isEmpty());

    const Recordset failed = GetRst(db, QStringLiteral("SELECT * FROM NO_SUCH_TABLE"));
    EXPECT_TRUE(failed.isFailed());
    EXPECT_FALSE(failed);
    ASSERT_EQ(lines.size(), 1);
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
    bool failed = true;
    EXPECT_FALSE(gfbCheckRecordExist(db, QStringLiteral("SELECT * FROM T"), {}, &failed));
    EXPECT_FALSE(failed);
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T VALUES (?, ?)"), { QStringLiteral("a"), 5 }));
    EXPECT_TRUE(gfbCheckRecordExist(db, QStringLiteral("SELECT * FROM T WHERE NAME = ?"), { QStringLiteral("a") }));
    EXPECT_FALSE(gfbCheckRecordExist(db, QStringLiteral("SELECT nonsense FROM"), {}, &failed));
    EXPECT_TRUE(failed);
}

TEST_F(DatabaseTest, OutsideValuesAreBoundAndCannotChangeTheStatement)
{
    const QString hostile = QStringLiteral("x'); DROP TABLE T; --");
    ASSERT_TRUE(db.execute(QStringLiteral("INSERT INTO T (NAME, AMOUNT) VALUES (?, ?)"), { hostile, 12345 }));
    Recordset rs = GetRst(db, QStringLiteral("SELECT NAME, AMOUNT FROM T WHERE NAME = ?"), { hostile });
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs.field(0).toString(), hostile);
    EXPECT_EQ(rs.field(QStringLiteral("amount")).toLongLong(), 12345);
    rs.MoveNext();
    EXPECT_TRUE(rs.EOF_());
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommitted)
{
    {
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
    EXPECT_EQ(GetRst(db, QStringLiteral("PRAGMA journal_mode")).field(0).toString(), QStringLiteral("wal"));
}

TEST(DatabaseOpenTest, RefusesMissingForeignAndNewerFiles)
{
    QTemporaryDir dir;
    Database db;
    EXPECT_FALSE(db.open(dir.filePath(QStringLiteral("missing.db"))));

    QFile junk(dir.filePath(QStringLiteral("junk.db")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(8192, '\x07'));
    junk.close();
    EXPECT_FALSE(db.open(junk.fileName()));

    const QString newer = dir.filePath(QStringLiteral("newer.db"));
    ASSERT_TRUE(Database::createFromSchema(newer));
    {
        Database setup;
        ASSERT_TRUE(setup.open(newer));
        setup.executeScript(QStringLiteral("PRAGMA user_version = 99"));
    }
    QString error;
    EXPECT_FALSE(db.open(newer, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("newer")));
}

TEST(ValidateSqlStatementTest, DoublesEverySingleQuote)
{
    const std::pair<const char *, const char *> cases[] = {
        { "O'Brien", "O''Brien" }, { "a''b", "a''''b" }, { "", "" }, { "plain", "plain" },
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(validateSqlStatement(QString::fromLatin1(input)), QString::fromLatin1(expected)) << input;
}

} // namespace
