/*
 * Checks that exceptions and events end up as EVENT_LOG rows, journal lines and host messages of
 * the right form. Each test gets a fake clock, a temporary site and a cleared deposit, logs
 * through LogException or LogEvent, then reads back the newest row, the journal file or the texts
 * the recording sink collected. The database, the log path and the machine id are reached through
 * the gSettings and SP globals, so the site must be started before anything is logged.
 */
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/Deposit.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "platform/Clock.h"
#include "tests/support/RecordingHostExceptionSink.h"
#include "tests/support/TempSite.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class EventLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fake clock goes in before the site starts, so time read through Clock is fixed from
        // the outset. A failed assertion here skips the test body, but TearDown still runs.
        Clock::setInstance(&clock);
        ASSERT_TRUE(site.isValid()) << site.error().toStdString();
        ASSERT_TRUE(site.start());
        ClearTrans(deposit);
    }
    // Clock was given the address of a fixture member, so it must let go of it before that member
    // is destroyed.
    void TearDown() override { Clock::setInstance(nullptr); }

    QByteArray journal()
    {
        // The name carries the fake clock's date, 050326 for 5 March 2026, so a test that moves
        // the clock to another day would no longer find its journal here. A missing file reads as
        // empty bytes and simply fails the comparison.
        QFile file(gSettings.LogPath + QStringLiteral("Jn05032601.log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    Recordset lastEvent()
    {
        // Ordered by rowid and not by LOG_TM, because the fake clock stands still and several
        // events can share one second.
        return gSettings.DBConn->query(QStringLiteral("SELECT LOG_DT, LOG_TM, MACH_ID, HEAD_ID, DT, SEVE_LEVEL, "
                                                      "EXCEP_CODE, ACC_NO, CHQ_ID, EVENT FROM EVENT_LOG "
                                                      "ORDER BY rowid DESC LIMIT 1"));
    }
    void openTransaction()
    {
        tr.strdt = QStringLiteral("2026-03-05");
        tr.intheadid = 7;
        tr.straccno = QStringLiteral("123456789012");
    }

    FakeClock clock { QDateTime(QDate(2026, 3, 5), QTime(14, 3, 9)) };
    TempSite site;
    RecordingHostExceptionSink host;
    Deposit deposit;
    // An alias into deposit, so changes made through tr are what LogEvent sees. It must stay
    // declared after deposit, as members are initialised in declaration order.
    TransHeadRecord &tr = deposit.tr;
};

TEST_F(EventLogTest, OfflineExceptionSendsNothingAndWritesRowAndJournalLines)
{
    // The flag lives in a singleton that outlasts the fixture, so a test that checks sending sets
    // it itself.
    KioskStatus::instance().flags.HostOnline = false;
    LogException(deposit, QStringLiteral("OEX"), QStringLiteral("H"), QStringLiteral("2230"), QString());
    EXPECT_TRUE(host.sent.isEmpty());
    const Recordset row = lastEvent();
    ASSERT_TRUE(row.hasRows());
    EXPECT_EQ(row.field(QStringLiteral("LOG_DT")).toString(), QStringLiteral("2026-03-05"));
    EXPECT_EQ(row.field(QStringLiteral("LOG_TM")).toString(), QStringLiteral("2026-03-05 14:03:09"));
    EXPECT_EQ(row.field(QStringLiteral("MACH_ID")).toString(), SP.strMachID);
    EXPECT_FALSE(SP.strMachID.isEmpty());
    EXPECT_EQ(row.field(QStringLiteral("HEAD_ID")).toInt(), 0);
    EXPECT_TRUE(row.field(QStringLiteral("DT")).isNull());
    EXPECT_EQ(row.field(QStringLiteral("SEVE_LEVEL")).toString(), QStringLiteral("H"));
    EXPECT_EQ(row.field(QStringLiteral("EXCEP_CODE")).toString(), QStringLiteral("2230"));
    EXPECT_EQ(row.field(QStringLiteral("ACC_NO")).toString(), QString());
    EXPECT_EQ(row.field(QStringLiteral("EVENT")).toString(), QString());
    // Only the code 2230 was passed in, so the text after the dash is looked up from it. Each
    // journal line ends in CR LF.
    EXPECT_EQ(journal(), QByteArray("2230 - Pocket 1 full\r\n05Mar2026 14:03:09\r\n"));
}

TEST_F(EventLogTest, OnlineSendsByMessageType)
{
    KioskStatus::instance().flags.HostOnline = true;
    LogException(deposit, QStringLiteral("OEX"), QStringLiteral("H"), QStringLiteral("2230"), QString());
    LogException(deposit, QStringLiteral("AEX"), QStringLiteral("T"), QStringLiteral("2010"), QString());
    // An empty message type sends nothing, and neither does the lower-case one below: the type is
    // matched by case. Four calls therefore leave two messages.
    LogException(deposit, QString(), QStringLiteral("I"), QStringLiteral("2038"), QString());
    LogException(deposit, QStringLiteral("oex"), QStringLiteral("I"), QStringLiteral("2038"), QString());
    EXPECT_EQ(host.sent, QStringList({ QStringLiteral("OEX 2230"), QStringLiteral("AEX 2010") }));
}

TEST_F(EventLogTest, LongDescriptionWrapsAt42BeforeTheDateLine)
{
    ASSERT_TRUE(gSettings.DBConn->execute(
        QStringLiteral("INSERT INTO ERR_EXCEPTION (EXCEP_CODE, EXCEP_DESC) VALUES ('9001', ?)"),
        { QStringLiteral("Scanner reported a jam while the cheque was in the output slot") }));
    LogException(deposit, QString(), QStringLiteral("H"), QStringLiteral("9001"), QString());
    // The code prefix counts towards the width. The first line has 39 characters, and adding "
    // cheque" would make 46, past 42. Without the 7-character prefix that word would still have
    // fitted.
    EXPECT_EQ(journal(), QByteArray("9001 - Scanner reported a jam while the\r\n"
                                    "cheque was in the output slot\r\n"
                                    "05Mar2026 14:03:09\r\n"));
}

TEST_F(EventLogTest, CodeWithoutDescriptionGivesCodeAndDash)
{
    // The apostrophe checks that event text reaches the table intact and does not end an SQL
    // literal early.
    LogException(deposit, QString(), QStringLiteral("H"), QStringLiteral("8888"), QStringLiteral("it's odd"));
    // The replace drops the blank after the dash, so the line expected is "8888 -" with no
    // trailing space.
    EXPECT_EQ(journal(), QByteArray("8888 - \r\n05Mar2026 14:03:09\r\n").replace(" \r\n", "\r\n"));
    EXPECT_EQ(lastEvent().field(QStringLiteral("EVENT")).toString(), QStringLiteral("it's odd"));
}

TEST_F(EventLogTest, OnlyTransactionEventsCarryTheTransactionKeys)
{
    openTransaction();
    LogEvent(deposit, QStringLiteral("T"), QStringLiteral("2010"), QString());
    Recordset row = lastEvent();
    EXPECT_EQ(row.field(QStringLiteral("HEAD_ID")).toInt(), 7);
    EXPECT_EQ(row.field(QStringLiteral("DT")).toString(), QStringLiteral("2026-03-05"));
    EXPECT_EQ(row.field(QStringLiteral("ACC_NO")).toString(), QStringLiteral("123456789012"));

    // The transaction is still open; severity H alone keeps its keys out of the row.
    LogEvent(deposit, QStringLiteral("H"), QStringLiteral("2010"), QString());
    row = lastEvent();
    EXPECT_EQ(row.field(QStringLiteral("HEAD_ID")).toInt(), 0);
    EXPECT_TRUE(row.field(QStringLiteral("DT")).isNull());
    EXPECT_EQ(row.field(QStringLiteral("ACC_NO")).toString(), QString());

    // A card number is kept masked.
    tr.straccno = QStringLiteral("4921875959750987");
    // The first six and last four digits stay and the six between become asterisks, so the length
    // is kept. The 12-digit account number above was stored unmasked.
    LogEvent(deposit, QStringLiteral("T"), QStringLiteral("2010"), QString());
    EXPECT_EQ(lastEvent().field(QStringLiteral("ACC_NO")).toString(), QStringLiteral("492187******0987"));

    // Severity T is not enough by itself: once the transaction is cleared, the row has head id 0
    // and a null date again.
    ClearTrans(deposit);
    LogEvent(deposit, QStringLiteral("T"), QStringLiteral("2010"), QString());
    row = lastEvent();
    EXPECT_EQ(row.field(QStringLiteral("HEAD_ID")).toInt(), 0);
    EXPECT_TRUE(row.field(QStringLiteral("DT")).isNull());
}

TEST_F(EventLogTest, TransExceptionCodeIsTheEarliestFourDigitCode)
{
    openTransaction();
    const QString mach = SP.strMachID;
    EXPECT_EQ(GetTransExceptionCode(mach, 7, QStringLiteral("2026-03-05")), QString());
    LogEvent(deposit, QStringLiteral("T"), QStringLiteral("1"), QString());
    // Moving the clock gives the rows different times, which makes "earliest" well defined.
    clock.advanceSecs(1);
    LogEvent(deposit, QStringLiteral("T"), QStringLiteral("16"), QString());
    EXPECT_EQ(GetTransExceptionCode(mach, 7, QStringLiteral("2026-03-05")), QString()) << "markers only";
    LogEvent(deposit, QStringLiteral("T"), QStringLiteral("2010"), QString());
    clock.advanceSecs(1);
    LogEvent(deposit, QStringLiteral("T"), QStringLiteral("2024"), QString());
    LogEvent(deposit, QStringLiteral("H"), QStringLiteral("2000"), QString());
    // 2010 was logged a second before 2024. The H row belongs to no transaction, as its head id is
    // 0, and the markers 1 and 16 are earlier but too short to count.
    EXPECT_EQ(GetTransExceptionCode(mach, 7, QStringLiteral("2026-03-05")), QStringLiteral("2010"));
    EXPECT_EQ(GetTransExceptionCode(mach, 8, QStringLiteral("2026-03-05")), QString());
}

TEST_F(EventLogTest, FailedInsertIsLoggedAndTheJournalStillWritten)
{
    ASSERT_TRUE(gSettings.DBConn->execute(QStringLiteral("DROP TABLE EVENT_LOG")));
    EXPECT_FALSE(LogEvent(deposit, QStringLiteral("H"), QStringLiteral("2230"), QString()));
    // LogException goes on to the journal although its insert fails. The journal then holds a
    // single entry, which shows that the LogEvent call above writes none.
    LogException(deposit, QString(), QStringLiteral("H"), QStringLiteral("2230"), QString());
    EXPECT_EQ(journal(), QByteArray("2230 - Pocket 1 full\r\n05Mar2026 14:03:09\r\n"));
}

} // namespace
