/*
 * Checks that named values are kept as single rows of TEMP_TABLE and come back as they were
 * written, also across two connections and after a failed statement. GetNVR and SetNVR use
 * gSettings.DBConn unless a connection is passed to them. SaveCanWork and fntCutOffTime are tested
 * through the same table, since they store their state there under fixed names. Failures are
 * observed in the log entries that frmLogger sends out.
 */
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/frmLogger.h"
#include "tests/support/TempSite.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class NamedValuesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.isValid()) << site.error().toStdString();
        // The tests dereference gSettings.DBConn without checking it, so the site must have
        // started; a fatal failure here keeps the test body from running.
        ASSERT_TRUE(site.start());
    }
    int rowsNamed(const QString &name)
    {
        // Counts the rows directly, because GetNVR returns one value and could not show a
        // duplicate.
        return gSettings.DBConn->query(QStringLiteral("SELECT COUNT(*) FROM TEMP_TABLE WHERE VAR_NM = ?"), { name })
            .field(0)
            .toInt();
    }

    TempSite site;
};

TEST_F(NamedValuesTest, InsertThenUpdateKeepsOneRow)
{
    // An unknown name and a stored empty value both compare equal to QString(); only the row count
    // below tells them apart.
    EXPECT_EQ(GetNVR(QStringLiteral("ZARNSCSHUTDOWN")), QString());
    EXPECT_TRUE(SetNVR(QStringLiteral("ZARNSCSHUTDOWN"), QString()));
    EXPECT_EQ(rowsNamed(QStringLiteral("ZARNSCSHUTDOWN")), 1);
    EXPECT_TRUE(SetNVR(QStringLiteral("ZARNSCSHUTDOWN"), QStringLiteral("Y")));
    EXPECT_EQ(rowsNamed(QStringLiteral("ZARNSCSHUTDOWN")), 1);
    EXPECT_EQ(GetNVR(QStringLiteral("ZARNSCSHUTDOWN")), QStringLiteral("Y"));
}

TEST_F(NamedValuesTest, TwoConnectionsWritingTheSameNameLeaveOneRow)
{
    Database uploader;
    ASSERT_TRUE(uploader.open(site.databaseFile()));
    EXPECT_TRUE(SetNVR(uploader, QStringLiteral("LASTQUEUEDID"), QStringLiteral("4")));
    EXPECT_TRUE(SetNVR(QStringLiteral("LASTQUEUEDID"), QStringLiteral("5")));
    // The first connection reads what the second one wrote, so the value 5 must come from the
    // database and not from what uploader wrote itself.
    EXPECT_EQ(GetNVR(uploader, QStringLiteral("LASTQUEUEDID")), QStringLiteral("5"));
    EXPECT_EQ(rowsNamed(QStringLiteral("LASTQUEUEDID")), 1);
}

TEST_F(NamedValuesTest, ValuesWithQuotesAreStoredAsGiven)
{
    // The quotes must arrive as data. Pasted into the statement text, the first one would end the
    // string literal and change the condition.
    EXPECT_TRUE(SetNVR(QStringLiteral("NewReenterAmt"), QStringLiteral("1' OR '1'='1")));
    EXPECT_EQ(GetNVR(QStringLiteral("NewReenterAmt")), QStringLiteral("1' OR '1'='1"));
}

TEST_F(NamedValuesTest, FailuresWriteTheEntryWithTheStatementLast)
{
    ASSERT_TRUE(gSettings.DBConn->execute(QStringLiteral("INSERT INTO TEMP_TABLE (VAR_NM, VAR_VALUE) VALUES ('NullOne', NULL)")));
    QSignalSpy lines(&frmLogger::instance(), &frmLogger::NotifyEvent);
    bool failed = false;
    // A NULL value counts as a failure: the caller gets an empty string and has to look at the
    // flag.
    EXPECT_EQ(GetNVR(QStringLiteral("NullOne"), &failed), QString());
    EXPECT_TRUE(failed);
    ASSERT_EQ(lines.size(), 1);
    const QStringList parts = lines.last().at(0).toString().split(QStringLiteral("\r\n"));
    // The entry is split at CR LF, with the procedure name at index 3 and the statement at index
    // 4. Five parts also mean that the statement itself holds no line break.
    ASSERT_EQ(parts.size(), 5);
    EXPECT_EQ(parts.at(3), QStringLiteral("Procedure: GetNVR"));
    EXPECT_TRUE(parts.at(4).startsWith(QStringLiteral("SELECT VAR_VALUE FROM TEMP_TABLE")));

    // Without its table the write must fail with a false result and an entry, not an exception.
    ASSERT_TRUE(gSettings.DBConn->execute(QStringLiteral("DROP TABLE TEMP_TABLE")));
    EXPECT_FALSE(SetNVR(QStringLiteral("CanWork"), QStringLiteral("True")));
    EXPECT_TRUE(lines.last().at(0).toString().contains(QStringLiteral("\r\nProcedure: SetNVR\r\nINSERT INTO TEMP_TABLE")));
}

TEST_F(NamedValuesTest, SaveCanWorkStoresTheWord)
{
    SaveCanWork(false);
    EXPECT_EQ(GetNVR(QStringLiteral("CanWork")), QStringLiteral("False"));
    SaveCanWork(true);
    EXPECT_EQ(GetNVR(QStringLiteral("CanWork")), QStringLiteral("True"));
}

TEST_F(NamedValuesTest, CutOffReadsTheDefaultThenWritesOnlyChanges)
{
    EXPECT_EQ(fntCutOffTime(), QDateTime(QDate(2004, 1, 1), QTime(0, 0)));

    QSignalSpy lines(&frmLogger::instance(), &frmLogger::NotifyEvent);
    const QDateTime cutOff(QDate(2026, 3, 5), QTime(17, 0, 45));
    fntCutOffTime(cutOff);
    // The same time again must add no entry, even though its 45 seconds are missing from the
    // stored text.
    fntCutOffTime(cutOff);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.at(0).at(0).toString().endsWith(
        QStringLiteral("fntCutOffTime dt: 05/03/2026 17:00 strfntCutoffDate: ")));
    EXPECT_EQ(GetNVR(QStringLiteral("CurrCutOffDt")), QStringLiteral("05/03/2026 17:00"));
    // The text keeps minutes only, so 17:00:45 comes back as 17:00:00.
    EXPECT_EQ(fntCutOffTime(), QDateTime(QDate(2026, 3, 5), QTime(17, 0)));
}

} // namespace
