/*
 * Checks how the uploader picks rows from the queue, answers them and moves on, one tick at a
 * time. Each test writes rows and counters through the kiosk's database connection, calls tick(),
 * then reads back the answers, the read position and the uploads the simulated host received. Two
 * values steer which row is taken: the read position in KEYSEQ, and LASTQUEUEDID, which names a
 * row to be sent again and goes first unless it is "0".
 */
#include "UploaderFixture.h"

#include "kiosk/foundation/TextFunctions.h"

#include <QDir>
#include <QFile>

namespace {

// Starts the uploader before each test body, so rows and counters set there are first seen by the
// next tick.
class UploaderQueue : public UploaderFixture
{
protected:
    void SetUp() override
    {
        UploaderFixture::SetUp();
        ASSERT_TRUE(start());
    }
    int sends() const { return int(jox.uploads().size()); }
};

// The answer expected for a refused row: the code 909YN and then the row's own data at a fixed
// width. Callers trim it, because answers are stored without outer blanks.
QString refusal(const QString &data)
{
    return QStringLiteral("909YN") + FixWidth(data, 75, 1);
}

} // namespace

// Row 1 is there to be sent, yet neither a read position of 0 nor a missing counter row makes the
// uploader take it. It stays ready both times, so it is idle and not stuck.
TEST_F(UploaderQueue, NothingIsTakenAtPositionZeroOrWithoutTheCounter)
{
    queueRow(1, readyFile(QStringLiteral("A.ZIP")));
    setReadPosition(0);
    tick();
    EXPECT_TRUE(window->upload().ready());
    EXPECT_EQ(sends(), 0);

    ASSERT_TRUE(kiosk.execute(QStringLiteral("DELETE FROM KEYSEQ WHERE SEQ_KEY = 'MSGQUEUE'")));
    tick();
    EXPECT_TRUE(window->upload().ready());
    EXPECT_EQ(sends(), 0);
}

// Rows are looked up by exact position. With the read position at 2, row 1 is neither sent nor
// used to fill the gap, and the position stays at 2 until row 2 exists; then B.ZIP goes out and
// the position becomes 3.
TEST_F(UploaderQueue, AGapWaitsForTheRowAndTakesItOnceTheKioskHasWrittenIt)
{
    setReadPosition(2);
    queueRow(1, readyFile(QStringLiteral("A.ZIP")));
    tick();
    EXPECT_EQ(sends(), 0);
    EXPECT_EQ(readPosition(), 2);
    queueRow(2, readyFile(QStringLiteral("B.ZIP")));
    tick();
    ASSERT_EQ(sends(), 1);
    EXPECT_EQ(jox.uploads().first().fileName, QStringLiteral("B.ZIP"));
    EXPECT_EQ(readPosition(), 3);
}

// Data made only of blanks counts as no file. The first tick only marks row 1 and moves the
// position to 2; row 2 goes out on the second tick.
TEST_F(UploaderQueue, ARowWithoutAFileIsMarkedAndPassed)
{
    queueRow(1, QStringLiteral("    "));
    queueRow(2, readyFile(QStringLiteral("B.ZIP")));
    tick();
    EXPECT_EQ(answer(QStringLiteral("MSGQUEUE"), 1).status, QStringLiteral("909YN"));
    EXPECT_EQ(answer(QStringLiteral("MSGQUEUE"), 1).indicator, QStringLiteral("KV"));
    EXPECT_EQ(readPosition(), 2);
    EXPECT_TRUE(window->upload().ready());
    tick();
    EXPECT_EQ(sends(), 1);
    EXPECT_EQ(answer(QStringLiteral("MSGQUEUE"), 2).status.left(3), QStringLiteral("000"));
}

TEST_F(UploaderQueue, AFileOutsideTheReadyFolderIsRefusedAndPassed)
{
    QDir().mkpath(site.path() + QStringLiteral("Elsewhere"));
    const QString outside = site.path() + QStringLiteral("Elsewhere/SECRET.ZIP");
    QFile(outside).open(QIODevice::WriteOnly);
    const QString linked = readyFolder() + QStringLiteral("LINKED.ZIP");
    // The link's own path lies in the Ready folder and only its target is outside, so comparing
    // path text alone would let it through.
    ASSERT_TRUE(QFile::link(outside, linked));
    // In order: a plain path outside, a path that starts in the Ready folder and climbs out with
    // "..", a link leading out, a relative path, and the Ready folder's parent. Each is answered
    // in both tables and passed, so one refused row does not hold up the queue.
    const QString cases[] = {
        outside,
        readyFolder() + QStringLiteral("../../Elsewhere/SECRET.ZIP"),
        linked,
        QStringLiteral("Jox/Ready/RELATIVE.ZIP"),
        readyFolder() + QStringLiteral(".."),
    };
    qint64 position = 0;
    for (const QString &data : cases) {
        SCOPED_TRACE(data.toStdString());
        queueRow(++position, data);
        tick();
        EXPECT_EQ(answer(QStringLiteral("MSGQUEUE"), position).status, refusal(data).trimmed());
        EXPECT_EQ(answer(QStringLiteral("MSGQUEUE_BAK"), position).status, refusal(data).trimmed());
        EXPECT_EQ(readPosition(), position + 1);
        EXPECT_TRUE(window->upload().ready());
    }
    EXPECT_EQ(sends(), 0);
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(logText().contains(QStringLiteral("Queue row refused, the file is not in the Jox Ready folder")));
}

// No row 3 exists, so the first tick only resets LASTQUEUEDID to "0" and sends nothing. The second
// tick then takes row 1 at the read position.
TEST_F(UploaderQueue, LastQueuedIdWithoutItsRowIsClearedAndTheQueueGoesOn)
{
    setNamed(QStringLiteral("LASTQUEUEDID"), QStringLiteral("3"));
    queueRow(1, readyFile(QStringLiteral("A.ZIP")));
    tick();
    EXPECT_EQ(named(QStringLiteral("LASTQUEUEDID")), QStringLiteral("0"));
    EXPECT_EQ(sends(), 0);
    tick();
    EXPECT_EQ(sends(), 1);
}

// Row 3 lies behind the read position of 5 and is reached only through LASTQUEUEDID. The position
// stays 5 after both the refused and the accepted send; moving it would skip or repeat rows.
TEST_F(UploaderQueue, LastQueuedIdRowIsTakenAgainWithoutMovingTheReadPosition)
{
    setNamed(QStringLiteral("LASTQUEUEDID"), QStringLiteral("3"));
    setReadPosition(5);
    queueRow(3, readyFile(QStringLiteral("C.ZIP")));
    // The host refuses once: LASTQUEUEDID is "0" while it is sent, then the
    // position again.
    jox.setScenario(uploadAnswers({ HostReplyStep::withText("102NNREFUSED") }));
    tick();
    EXPECT_EQ(sends(), 1);
    EXPECT_EQ(readPosition(), 5);
    EXPECT_EQ(named(QStringLiteral("LASTQUEUEDID")), QStringLiteral("3"));

    // The host accepts again. Setting ready by hand lets the very next tick make the second
    // attempt.
    jox.setScenario({});
    setNamed(QStringLiteral("LASTQUEUEDID"), QStringLiteral("3"));
    window->upload().setReady(true);
    tick();
    EXPECT_EQ(sends(), 2);
    EXPECT_EQ(named(QStringLiteral("LASTQUEUEDID")), QStringLiteral("0"));
    EXPECT_EQ(readPosition(), 5);
    EXPECT_EQ(answer(QStringLiteral("MSGQUEUE"), 3).status.left(5), QStringLiteral("000NN"));
}

// A stop command is read from the row at position 0. These three miss it by letter case, by other
// letters and by a leading blank; the row must stay unanswered and the window open.
TEST_F(UploaderQueue, StopCommandMustBeExactlyHtupAtTheStart)
{
    for (const char *data : { "htup05", "HTSS05", " HTUP05" }) {
        SCOPED_TRACE(data);
        // Removes the previous case's row, so that position 0 holds only the text under test.
        ASSERT_TRUE(kiosk.execute(QStringLiteral("DELETE FROM MSGQUEUE WHERE QUEUE_POS = 0")));
        queueRow(0, QString::fromLatin1(data), QStringLiteral("999"));
        tick();
        EXPECT_TRUE(answer(QStringLiteral("MSGQUEUE"), 0).status.isEmpty());
        EXPECT_FALSE(window->closedDown());
    }
}

// The apostrophe is in both the file name and the host's answer, so it passes through the queue's
// SQL in each direction. The time stamps can be compared exactly because the fixture installs its
// own clock.
TEST_F(UploaderQueue, AnswerIsStoredWithoutOuterBlanksAndQuotesStayText)
{
    jox.setScenario(uploadAnswers({ HostReplyStep::withText("000NNO'NEIL   ") }));
    queueRow(1, readyFile(QStringLiteral("O'NEIL.ZIP")));
    tick();
    EXPECT_EQ(answer(QStringLiteral("MSGQUEUE"), 1).status, QStringLiteral("000NNO'NEIL"));
    EXPECT_EQ(answer(QStringLiteral("MSGQUEUE"), 1).processDt, QStringLiteral("2026-03-02 10:00:00"));
    EXPECT_EQ(answer(QStringLiteral("MSGQUEUE"), 1).processTm, QStringLiteral("2026-03-02 10:00:00"));
}

TEST_F(UploaderQueue, OnlyTheLatestCopyOfAPositionIsAnswered)
{
    // An earlier queue, emptied by the kiosk, left its copy at position 1.
    queueRow(1, QStringLiteral("/old/batch.ZIP"));
    // Marks the older copy so that it can be told from the new one. Only MSGQUEUE is emptied next,
    // which leaves two copies at position 1 once NEW.ZIP is queued.
    ASSERT_TRUE(kiosk.execute(QStringLiteral("UPDATE MSGQUEUE_BAK SET PROCESS_STATUS = 'OLD', PROCESS_IND = 'DQ'")));
    ASSERT_TRUE(kiosk.execute(QStringLiteral("DELETE FROM MSGQUEUE")));
    queueRow(1, readyFile(QStringLiteral("NEW.ZIP")));
    tick();
    // Row ids follow the order of insertion here, so row 0 is the old copy, which must still say
    // OLD, and row 1 is the new one.
    const Recordset rows = kiosk.query(QStringLiteral("SELECT PROCESS_STATUS FROM MSGQUEUE_BAK ORDER BY rowid"));
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.rows().at(0).at(0).toString(), QStringLiteral("OLD"));
    EXPECT_EQ(rows.rows().at(1).at(0).toString().left(3), QStringLiteral("000"));
}

TEST_F(UploaderQueue, AnAnswerThatCannotBeWrittenIsKeptAndTheFileWaitsUntilItIsRecorded)
{
    const QString file = readyFile(QStringLiteral("KEEP.ZIP"));
    queueRow(1, file);
    queueRow(2, readyFile(QStringLiteral("NEXT.ZIP")));
    // The trigger makes the status update fail on MSGQUEUE only. MSGQUEUE_BAK could still be
    // written, so its empty status shows that the two updates stand or fall together.
    ASSERT_TRUE(kiosk.execute(QStringLiteral(
        "CREATE TRIGGER refuse_answer BEFORE UPDATE OF PROCESS_STATUS ON MSGQUEUE "
        "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END")));
    tick();
    EXPECT_EQ(sends(), 1);
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(answer(QStringLiteral("MSGQUEUE"), 1).status.isEmpty());
    EXPECT_TRUE(answer(QStringLiteral("MSGQUEUE_BAK"), 1).status.isEmpty()); // both or neither
    EXPECT_TRUE(logText().contains(QStringLiteral("SQL Statement: UPDATE MSGQUEUE SET")));
    EXPECT_TRUE(logText().contains(QStringLiteral("Procedure: UPDATEMSGQUEUE")));

    tick(); // still failing: nothing new is taken
    EXPECT_EQ(sends(), 1);
    EXPECT_EQ(window->statusText(), QStringLiteral("Waiting to record the last answer.."));

    ASSERT_TRUE(kiosk.execute(QStringLiteral("DROP TRIGGER refuse_answer")));
    // One tick records the kept answer, moves KEEP.ZIP to the Done folder and sends NEXT.ZIP. The
    // total of 2 sends shows that KEEP.ZIP was not sent a second time.
    tick();
    EXPECT_EQ(answer(QStringLiteral("MSGQUEUE"), 1).status.left(3), QStringLiteral("000"));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(QFile::exists(doneFolder() + QStringLiteral("KEEP.ZIP")));
    EXPECT_EQ(sends(), 2); // and the same tick went on with the next row
}

// An uploader that dies while a row is on its way to Jox (killed, power cut)
// leaves the read position past that row and no answer in it; the row must
// still be named for the next uploader to send again, whether it was taken
// at the read position or as a row to try again.
TEST_F(UploaderQueue, ARowInFlightIsNamedToBeSentAgainUntilItsAnswerIsRecorded)
{
    struct Case
    {
        const char *name;
        bool takenAgain; // through LASTQUEUEDID, else at the read position
    };
    const Case cases[] = { { "taken at the read position", false }, { "taken again", true } };
    // The first case runs at position 4 with the read position at 4; the second at position 5 with
    // LASTQUEUEDID "5" and the read position already at 6. In flight both must look alike: the row
    // named, and the read position one past it.
    qint64 position = 3;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ++position;
        ASSERT_TRUE(kiosk.execute(QStringLiteral("DELETE FROM MSGQUEUE")));
        queueRow(position, readyFile(QStringLiteral("FLIGHT%1.ZIP").arg(position)));
        setNamed(QStringLiteral("LASTQUEUEDID"), c.takenAgain ? QString::number(position) : QStringLiteral("0"));
        setReadPosition(c.takenAgain ? position + 1 : position);
        window->upload().setReady(true);

        QString namedDuring;
        qint64 readPositionDuring = -1;
        // The echo runs inside tick(), after the row is taken and before its answer is recorded,
        // which gives the test a look at the database in mid-flight. Only the first echo is kept;
        // -1 means none has come yet.
        pinger->onEcho = [&] {
            if (readPositionDuring < 0) {
                namedDuring = named(QStringLiteral("LASTQUEUEDID"));
                readPositionDuring = readPosition();
            }
        };
        const int sendsBefore = sends();
        tick();
        // The callback refers to variables of this loop pass, so it must not outlive it.
        pinger->onEcho = nullptr;

        EXPECT_EQ(namedDuring, QString::number(position));
        EXPECT_EQ(readPositionDuring, position + 1);
        EXPECT_EQ(sends(), sendsBefore + 1);
        EXPECT_EQ(answer(QStringLiteral("MSGQUEUE"), position).status.left(3), QStringLiteral("000"));
        EXPECT_EQ(named(QStringLiteral("LASTQUEUEDID")), QStringLiteral("0"));
        EXPECT_EQ(readPosition(), position + 1);
    }
}
