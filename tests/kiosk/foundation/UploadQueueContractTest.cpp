/*
 * These tests check the message queue that two programs share through one database file, with a
 * queue object and a connection for each side. The kiosk side queues file names and scans for
 * answers, while the uploader side reads a row, takes it and writes the answer back. The two sides
 * meet only in the database, so each test acts on one side and looks at the result from the other.
 * Failed statements go to a separate list per side, which shows whose log was used.
 */
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/queue/UploadQueue.h"
#include "platform/Clock.h"
#include "tests/support/TempSite.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// One call of the failure callback, kept with its three texts so that a test can check each of
// them.
struct LoggedFailure
{
    QString error;
    QString procedure;
    QString statement;
};

// The kiosk and the uploader each on their own connection to one site
// database, as the two programs run.
class UploadQueueContractTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.isValid()) << site.error().toStdString();
        ASSERT_TRUE(site.start());
        ASSERT_TRUE(uploaderConnection.open(site.databaseFile()));
        // The queues are created here and not as plain members because they need the connections,
        // which are open only after the site has started.
        kioskQueue.emplace(*gSettings.DBConn, recordInto(kioskFailures));
        uploaderQueue.emplace(uploaderConnection, recordInto(uploaderFailures));
        ASSERT_TRUE(kiosk().RESETMSGQUEUE());
    }

    UploadQueue::FailureLog recordInto(QList<LoggedFailure> &failures)
    {
        // The callback keeps a reference to the list, so the list must outlive the queue. The
        // fixture declares the lists before the queues, and members are destroyed in reverse
        // order.
        return [&failures](const QString &error, const QString &procedure, const QString &statement) {
            failures.append({ error, procedure, statement });
        };
    }

    TempSite site;
    Database uploaderConnection;
    QList<LoggedFailure> kioskFailures;
    QList<LoggedFailure> uploaderFailures;
    std::optional<UploadQueue> kioskQueue;
    std::optional<UploadQueue> uploaderQueue;
    UploadQueue &kiosk() { return *kioskQueue; }
    UploadQueue &uploader() { return *uploaderQueue; }
};

TEST_F(UploadQueueContractTest, ARowQueuedByTheKioskIsTakenAnsweredAndScannedBack)
{
    ASSERT_TRUE(kiosk().INSERTMSGQUEUE(QStringLiteral("0001"), QStringLiteral("Jox/Ready/B1.ZIP")));

    ASSERT_EQ(uploader().readPosition(QStringLiteral("GETQUEUE")), 1);
    const UploadQueue::Row row = uploader().readRow(1, QStringLiteral("GETQUEUE"));
    ASSERT_EQ(row.status, UploadQueue::Row::Found);
    EXPECT_EQ(row.data, QStringLiteral("Jox/Ready/B1.ZIP"));
    // Taking row 1 moves the read position on to 2 and leaves 1 as the row to try again. Until the
    // answer arrives CheckQueue is true and a scan gives an empty string.
    ASSERT_TRUE(uploader().takeRow(1, QStringLiteral("GETQUEUE")));
    EXPECT_EQ(uploader().readPosition(QStringLiteral("GETQUEUE")), 2);
    EXPECT_EQ(kiosk().retryPosition(), 1);
    EXPECT_TRUE(kiosk().CheckQueue());
    EXPECT_EQ(kiosk().SCANMSGQUEUE(), QString());

    // The answer is written with two trailing blanks and scanned back without them.
    ASSERT_TRUE(uploader().UPDATEMSGQUEUE(QStringLiteral("000YNB1  "), 1, QStringLiteral("0")));
    // Starts as true so that the check below proves CheckQueue sets it to false on success.
    bool failed = true;
    EXPECT_FALSE(kiosk().CheckQueue(&failed));
    EXPECT_FALSE(failed);
    EXPECT_EQ(kiosk().SCANMSGQUEUE(), QStringLiteral("000YNB1"));
    EXPECT_EQ(kiosk().SCANMSGQUEUE(), QString()) << "an answer is taken once";
    EXPECT_TRUE(kiosk().IsUploadAcknowledged(QStringLiteral("Jox/Ready/B1.ZIP")));
    EXPECT_TRUE(kioskFailures.isEmpty());
    EXPECT_TRUE(uploaderFailures.isEmpty());
}

TEST_F(UploadQueueContractTest, TheStopRequestOnTheControlRowIsAnsweredOnlyWhenItIsOne)
{
    struct Case
    {
        const char *data;
        bool stops;
    };
    // Both texts sit on the control row, but just the first is a stop request. For the second, the
    // uploader reports no stop and the kiosk scans no answer.
    const Case cases[] = { { "HTUP05", true }, { "HTSS05", false } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data);
        ASSERT_TRUE(kiosk().InsertQueueControlRow(QString::fromLatin1(c.data)));
        EXPECT_EQ(uploader().JoxShutOffRequire(), c.stops);
        EXPECT_EQ(kiosk().SCANMSGQUEUE(), c.stops ? UploadQueue::StopAnswer : QString());
        // Removing the control row lets the next case start without one. The read must then say
        // Missing, which differs from the Failed of a broken statement.
        ASSERT_TRUE(uploader().DeleteQueueHead(QStringLiteral("JoxUploadShutCompleted")));
        EXPECT_EQ(uploader().readRow(UploadQueue::ControlPosition, QStringLiteral("test")).status,
                  UploadQueue::Row::Missing);
    }
    // Each of the two cases queued one control row, and the deletions above did not touch their
    // copies, hence 2.
    const Recordset copies = gSettings.DBConn->query(
        QStringLiteral("SELECT COUNT(*) FROM MSGQUEUE_BAK WHERE QUEUE_POS = 0 AND SESSION_ID = '999'"));
    EXPECT_EQ(copies.field(0).toInt(), 2) << "the copy table keeps the control rows";
}

TEST_F(UploadQueueContractTest, BothProgramsReadTheRowToTryAgainByItsLeadingDigits)
{
    struct Case
    {
        const char *stored;
        int position;
    };
    // Blanks in front are skipped and reading stops at the first other character, so 12abc gives
    // 12. Text without leading digits gives 0, which means that no row is waiting.
    const Case cases[] = { { "7", 7 }, { " 12 ", 12 }, { "12abc", 12 }, { "abc", 0 }, { "", 0 }, { "0", 0 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(uploader().setRetryPosition(QString::fromLatin1(c.stored)));
        EXPECT_EQ(uploader().retryPosition(), c.position);
        EXPECT_EQ(kiosk().CheckQueue(), c.position != 0);
    }
}

TEST_F(UploadQueueContractTest, AFailedStatementIsReportedThroughTheProgramsOwnLog)
{
    ASSERT_TRUE(uploaderConnection.execute(QStringLiteral("DROP TABLE MSGQUEUE"), {}, QStringLiteral("test")));

    // The procedure name in the log is the one passed by the caller, so the same read can be
    // traced to different places.
    EXPECT_EQ(uploader().readRow(3, QStringLiteral("GETQUEUEII")).status, UploadQueue::Row::Failed);
    ASSERT_EQ(uploaderFailures.size(), 1);
    EXPECT_EQ(uploaderFailures.first().procedure, QStringLiteral("GETQUEUEII"));
    EXPECT_TRUE(uploaderFailures.first().statement.contains(QStringLiteral("FROM MSGQUEUE WHERE QUEUE_POS = ?")));
    EXPECT_FALSE(uploaderFailures.first().error.isEmpty());

    // CheckQueue returns false both when nothing waits and when the statement fails; this flag is
    // what tells the two apart.
    bool failed = false;
    EXPECT_FALSE(kiosk().CheckQueue(&failed));
    EXPECT_TRUE(failed);
    ASSERT_EQ(kioskFailures.size(), 1);
    EXPECT_EQ(kioskFailures.first().procedure, QStringLiteral("CheckQueue"));
}

// What was ever queued since a day is read from the copy of the queue, which
// the kiosk's emptying of the queue leaves whole.
TEST_F(UploadQueueContractTest, TheFilesQueuedSinceADayOutliveTheEmptiedQueue)
{
    // The rows lie on both sides of midnight: B1 at 23:59 on the first, B2 and B3 one second into
    // the second.
    FakeClock clock(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 0)));
    Clock::setInstance(&clock);
    ASSERT_TRUE(kiosk().INSERTMSGQUEUE(QStringLiteral("0001"), QStringLiteral("Jox/Ready/B1.ZIP")));
    clock.set(QDateTime(QDate(2026, 3, 2), QTime(0, 0, 1)));
    ASSERT_TRUE(kiosk().INSERTMSGQUEUE(QStringLiteral("0002"), QStringLiteral("Jox/Ready/B2.ZIP")));
    ASSERT_TRUE(kiosk().INSERTMSGQUEUE(QStringLiteral("0003"), QStringLiteral("Jox/Ready/B3.WTF")));
    ASSERT_TRUE(kiosk().RESETMSGQUEUE());
    Clock::setInstance(nullptr);

    // The time of day in the argument does not count: rows queued at 00:00:01 are found although
    // 10:00:00 is asked for.
    const std::optional<QSet<QString>> since
        = kiosk().queuedDataSince(QStringLiteral("2026-03-02 10:00:00"), QStringLiteral("start-up"));
    ASSERT_TRUE(since.has_value());
    EXPECT_EQ(*since, QSet<QString>({ QStringLiteral("Jox/Ready/B2.ZIP"), QStringLiteral("Jox/Ready/B3.WTF") }));
    EXPECT_TRUE(kioskFailures.isEmpty());

    ASSERT_TRUE(gSettings.DBConn->execute(QStringLiteral("DROP TABLE MSGQUEUE_BAK"), {}, QStringLiteral("test")));
    // A failed read gives no set at all, so it cannot be mistaken for a day on which nothing was
    // queued.
    EXPECT_FALSE(kiosk().queuedDataSince(QStringLiteral("2026-03-02"), QStringLiteral("start-up")).has_value());
    ASSERT_EQ(kioskFailures.size(), 1);
    EXPECT_EQ(kioskFailures.first().procedure, QStringLiteral("start-up"));
}

} // namespace
