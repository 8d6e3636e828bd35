/*
 * Exercises the queue functions shared with the uploader and the control object that starts, stops
 * and resets it. Deposits are inserted as numbered rows in a queue table and its backup, answer()
 * plays the uploader by marking a row KV, and SCANMSGQUEUE takes an answer and marks it DQ.
 * Position 0 is kept for the control row, and KEYSEQ holds the next free position and the
 * uploader's read position. What the control object decides is read from a recording agent, and
 * the reset tests also follow the files from the Ready to the Done folder.
 */
#include "kiosk/host/queue/KioskUploadQueue.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/host/queue/JoxUploadAgent.h"
#include "kiosk/host/queue/JoxUploadControl.h"
#include "kiosk/host/batch/ZipArchiver.h"
#include "platform/WaitUntil.h"
#include "tests/kiosk/host/batch/BatchSite.h"
#include "tests/support/ZipContent.h"

namespace {

// Writes each call as text into one list, so a test can compare the calls, their arguments and
// their order in a single step. Booleans appear as 1 or 0.
class RecordingAgent : public JoxUploadAgent
{
public:
    void markJoxFailed() override { calls << QStringLiteral("JoxFailed"); }
    void armJoxFailureWait() override { calls << QStringLiteral("wait"); }
    void setJoxState(int state) override { calls << QStringLiteral("JoxState %1").arg(state); }
    void setJoxClientCanWork(bool canWork) override
    {
        calls << QStringLiteral("CanWork %1").arg(canWork);
    }
    void setUploaderHalted(bool halted) override
    {
        calls << QStringLiteral("halted %1").arg(halted);
    }
    QStringList calls;
};

class UploadQueueTest : public BatchSite
{
protected:
    // What the uploader writes when it answers a row.
    void answer(int pos, const QString &status, const QString &when)
    {
        // The backup table has to carry the same answer, because the tests compare both tables row
        // by row. The ASSERT ends only this helper, not the test that called it.
        for (const QString &table :
            { QStringLiteral("MSGQUEUE"), QStringLiteral("MSGQUEUE_BAK") }) {
            ASSERT_TRUE(db().execute(QStringLiteral("UPDATE ") + table
                    + QStringLiteral(" SET PROCESS_DT = ?, PROCESS_TM = ?, PROCESS_STATUS = ?, "
                                     "PROCESS_IND = 'KV' WHERE QUEUE_POS = ?"),
                { when, when, status, pos }));
        }
    }

    // The agent is declared before the control object, which holds a pointer to it, so it is
    // constructed first and destroyed last.
    RecordingAgent agent;
    JoxUploadControl control { &agent };
};

TEST_F(UploadQueueTest, FirstRowAfterResetTakesPositionOne)
{
    ASSERT_TRUE(INSERTMSGQUEUE(QStringLiteral("old"), QStringLiteral("/a.ZIP")));
    ASSERT_TRUE(RESETMSGQUEUE());
    EXPECT_EQ(queueRows(), QStringList());
    // The reset empties the working table only; the backup keeps its row.
    EXPECT_EQ(queueRows(QStringLiteral("MSGQUEUE_BAK")).size(), 1);
    EXPECT_EQ(keySeq(QStringLiteral("MSGQUEUE")), 1);

    ASSERT_TRUE(
        INSERTMSGQUEUE(QStringLiteral("032607000042"), QStringLiteral("/r/05032607000042.ZIP")));
    EXPECT_EQ(queueRows(), QStringList { QStringLiteral("1|032607000042|/r/05032607000042.ZIP|") });
    EXPECT_EQ(keySeq(QStringLiteral("QUEUE_POS")), 2);
    // Both columns hold the full date and time, not a date in one and a time in the other.
    const Recordset row = db().query(QStringLiteral("SELECT ENTRY_DT, ENTRY_TM FROM MSGQUEUE"));
    EXPECT_EQ(row.field(0).toString(), QStringLiteral("2026-03-05 18:30:00"));
    EXPECT_EQ(row.field(1).toString(), QStringLiteral("2026-03-05 18:30:00"));
}

TEST_F(UploadQueueTest, DepositNeverTakesTheControlPosition)
{
    // With the counter row missing, numbering must begin at 1 and not at 0, where a deposit would
    // sit in the place of the control row. The insert also creates the counter again.
    ASSERT_TRUE(db().execute(QStringLiteral("DELETE FROM KEYSEQ WHERE SEQ_KEY = 'QUEUE_POS'")));
    ASSERT_TRUE(INSERTMSGQUEUE(QStringLiteral("a"), QStringLiteral("/a.ZIP")));
    EXPECT_EQ(queueRows(), QStringList { QStringLiteral("1|a|/a.ZIP|") });
    EXPECT_EQ(keySeq(QStringLiteral("QUEUE_POS")), 2);
}

TEST_F(UploadQueueTest, ControlRowCarriesTheWaitAsTwoDigits)
{
    for (const auto &[wait, data] : { std::pair { 12, "HTUP12" }, std::pair { 5, "HTUP05" } }) {
        // The control row sits at position 0, so the one from the previous round has to go before
        // the next can be checked alone. On the first round there is nothing to delete and the
        // call still succeeds.
        ASSERT_TRUE(DeleteQueueHead());
        // Only the first limit, the wait, enters the row: 12 gives HTUP12, and 5 is padded to
        // HTUP05.
        control.setLimits({ wait, 7, 59 });
        ASSERT_TRUE(control.JoxShutdown(QStringLiteral("HTUP")));
        EXPECT_EQ(queueRows(),
            QStringList { QStringLiteral("0|999|%1|").arg(QString::fromLatin1(data)) });
    }
    // Deleting the head leaves the backup alone, so both control rows remain there. QUEUE_POS is
    // still 1 because control rows use up no deposit number.
    EXPECT_EQ(queueRows(QStringLiteral("MSGQUEUE_BAK")).size(), 2);
    EXPECT_EQ(keySeq(QStringLiteral("QUEUE_POS")), 1);
}

TEST_F(UploadQueueTest, ScanTakesTheOldestAnswerOnceAndMarksBothTables)
{
    EXPECT_EQ(SCANMSGQUEUE(), QString());
    ASSERT_TRUE(INSERTMSGQUEUE(QStringLiteral("a"), QStringLiteral("/a.ZIP")));
    ASSERT_TRUE(INSERTMSGQUEUE(QStringLiteral("b"), QStringLiteral("/b.ZIP")));
    ASSERT_TRUE(INSERTMSGQUEUE(QStringLiteral("c"), QStringLiteral("/c.ZIP")));
    // Row 1 is answered one second after row 2, so the scan must go by the time of the answer and
    // not by position: row 2 comes out first.
    answer(1, QStringLiteral("000NNlater"), QStringLiteral("2026-03-05 18:31:10"));
    answer(2, QStringLiteral("000NNearlier"), QStringLiteral("2026-03-05 18:31:09"));

    EXPECT_EQ(SCANMSGQUEUE(), QStringLiteral("000NNearlier"));
    EXPECT_EQ(SCANMSGQUEUE(), QStringLiteral("000NNlater"));
    // Row 3 has no answer yet, so the scan returns an empty text and leaves its mark empty.
    EXPECT_EQ(SCANMSGQUEUE(), QString());
    const QStringList expected { QStringLiteral("1|a|/a.ZIP|DQ"), QStringLiteral("2|b|/b.ZIP|DQ"),
        QStringLiteral("3|c|/c.ZIP|") };
    EXPECT_EQ(queueRows(), expected);
    EXPECT_EQ(queueRows(QStringLiteral("MSGQUEUE_BAK")), expected);
}

TEST_F(UploadQueueTest, CheckQueueSeesOnlyWorkForTheUploader)
{
    struct Case
    {
        const char *name;
        const char *lastQueued;
        bool controlRow;
        int deposits;
        int answered;
        bool expected;
    };
    // Work means an unanswered deposit or a retry number other than 0 or empty. The control row
    // alone does not count, nor do answered rows that nobody has scanned yet.
    const Case cases[] = {
        { "empty, retry 0", "0", false, 0, 0, false },
        { "empty, retry empty", "", false, 0, 0, false },
        { "only a retry of 3", "3", false, 0, 0, true },
        { "control row alone", "0", true, 0, 0, false },
        { "one queued deposit", "0", false, 1, 0, true },
        { "all answered", "0", false, 2, 2, false },
    };
    for (const Case &c : cases) {
        // Each case starts from an empty table with numbering back at 1, so answer(i) meets the
        // deposit inserted as number i.
        ASSERT_TRUE(RESETMSGQUEUE());
        ASSERT_TRUE(SetNVR(QStringLiteral("LASTQUEUEDID"), QString::fromLatin1(c.lastQueued)));
        if (c.controlRow) {
            ASSERT_TRUE(control.JoxShutdown(QStringLiteral("HTUP")));
        }
        for (int i = 1; i <= c.deposits; ++i) {
            ASSERT_TRUE(INSERTMSGQUEUE(QStringLiteral("s"), QStringLiteral("/f.ZIP")));
        }
        for (int i = 1; i <= c.answered; ++i)
            answer(i, QStringLiteral("000"), QStringLiteral("2026-03-05 18:31:00"));
        // Starts as true so that the check below proves CheckQueue clears it on success.
        bool failed = true;
        EXPECT_EQ(CheckQueue(&failed), c.expected) << c.name;
        EXPECT_FALSE(failed) << c.name;
    }
}

TEST_F(UploadQueueTest, StartupLetsTheUploaderWorkAndStartsItWithRun)
{
    const QString script = site.path() + QStringLiteral("zarnUpload");
    const QString argsFile = script + QStringLiteral("-args");
    writeFile(script,
        "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0-args.tmp\" && mv \"$0-args.tmp\" \"$0-args\"\n");
    QFile(script).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The program path is static and outlives this fixture, so it is set back right after
    // JoxStartup, before an ASSERT could end the test early.
    JoxUploadControl::setUploaderProgram(script);
    ASSERT_TRUE(SetNVR(QStringLiteral("CanWork"), QStringLiteral("False")));
    // Leaves a control row in the queue, which JoxStartup has to remove along with setting CanWork
    // back to True.
    ASSERT_TRUE(control.JoxShutdown(QStringLiteral("HTUP")));

    EXPECT_TRUE(control.JoxStartup());
    JoxUploadControl::setUploaderProgram(QString());

    EXPECT_EQ(GetNVR(QStringLiteral("CanWork")), QStringLiteral("True"));
    EXPECT_EQ(queueRows(), QStringList());
    // The list covers the shutdown as well, so this also shows that JoxShutdown makes no call on
    // the agent.
    EXPECT_EQ(
        agent.calls, (QStringList { QStringLiteral("CanWork 1"), QStringLiteral("halted 0") }));
    // The program runs as its own process after JoxStartup returns, so its output has to be waited
    // for, here up to ten seconds.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(argsFile); }, 10000));
    EXPECT_EQ(readFile(argsFile), (QStringLiteral("--home\n") + site.path() + QStringLiteral("\n/run\n")).toUtf8());
}

TEST_F(UploadQueueTest, StartupWithoutTheProgramLogsIt)
{
    JoxUploadControl::setUploaderProgram(site.path() + QStringLiteral("missing/zarnUpload"));
    // The missing program is reported through the return value and one log line.
    EXPECT_FALSE(control.JoxStartup());
    JoxUploadControl::setUploaderProgram(QString());
    EXPECT_EQ(linesContaining(QStringLiteral("the uploader could not be started")), 1);
}

TEST_F(UploadQueueTest, FailingUploadsCountDepositsAgainstTheThresholds)
{
    // While uploads work, even 31 cheques in one deposit cause no call.
    control.TotalChequeProcess(31);
    EXPECT_TRUE(agent.calls.isEmpty());

    control.UploadsFailing = true;
    // A single deposit is enough here because of its 31 cheques; a single deposit of one cheque,
    // further down, only starts the wait.
    control.TotalChequeProcess(31);
    EXPECT_EQ(agent.calls, (QStringList { QStringLiteral("JoxFailed"), QStringLiteral("wait") }));

    agent.calls.clear();
    // The counters add up over calls, so they are cleared to test small deposits from zero.
    control.FailedCheques = control.FailedDeposits = 0;
    control.TotalChequeProcess(1);
    EXPECT_EQ(agent.calls, QStringList { QStringLiteral("wait") });
    // The second deposit brings both counters to 2 and reports the failure. The wait is armed on
    // every call made while uploads fail, after the failure report if there is one.
    control.TotalChequeProcess(1);
    EXPECT_EQ(agent.calls,
        (QStringList {
            QStringLiteral("wait"), QStringLiteral("JoxFailed"), QStringLiteral("wait") }));
    EXPECT_EQ(control.FailedCheques, 2);
    EXPECT_EQ(control.FailedDeposits, 2);
}

TEST_F(UploadQueueTest, UploadAliveComparesWithTheStoredLimits)
{
    bool alive = false;
    // Both values lie one below their limits of 7 and 59. Reaching a limit already counts as not
    // alive, as the next call shows with 7.
    control.JoxUploadAlive(6, 58, alive);
    EXPECT_TRUE(alive);
    EXPECT_TRUE(agent.calls.isEmpty());
    control.JoxUploadAlive(7, 0, alive);
    EXPECT_FALSE(alive);
    EXPECT_TRUE(control.UploadsFailing);
    EXPECT_EQ(
        agent.calls, (QStringList { QStringLiteral("JoxFailed"), QStringLiteral("JoxState 8") }));
    EXPECT_EQ(linesContaining(QStringLiteral("joxerr")), 1);
    // Set to true so that the false below must come from the call. This time only the second value
    // has reached its limit.
    alive = true;
    control.JoxUploadAlive(0, 59, alive);
    EXPECT_FALSE(alive);
}

class ResetChequeProcessTest : public UploadQueueTest
{
protected:
    void SetUp() override
    {
        UploadQueueTest::SetUp();
        // Puts the cut-off at 16:00 on 5 March, ahead of the 18:30 that queue rows get as their
        // entry time in these tests.
        fntCutOffTime(QDateTime(QDate(2026, 3, 5), QTime(16, 0)));
    }
    QString ready(const QString &name) const { return gSettings.JoxReadyPath + name; }
    QString done(const QString &name) const { return gSettings.JoxDonePath + name; }
    void queueZip(const QString &name)
    {
        writeFile(ready(name), "zip");
        // The session number drops the two day digits and the extension: 05032607000010.ZIP gives
        // 032607000010.
        ASSERT_TRUE(INSERTMSGQUEUE(name.mid(2, 12), ready(name)));
    }
};

TEST_F(ResetChequeProcessTest, MovesOnlyWhatIsFinishedAndKeepsPendingWork)
{
    // Of these four markers only the first may move. The second is dated a day later, the third
    // has a lower-case extension and the fourth has no readable date.
    writeFile(ready(QStringLiteral("CQ20260305_07_000001.WTF")), "m");
    writeFile(ready(QStringLiteral("CQ20260306_07_000002.WTF")), "m");
    writeFile(ready(QStringLiteral("CQ20260301_07_000003.wtf")), "m");
    writeFile(ready(QStringLiteral("CQabcdefgh_07.WTF")), "m");
    queueZip(QStringLiteral("05032607000010.ZIP")); // 1: acknowledged
    queueZip(QStringLiteral("05032607000011.ZIP")); // 2: not answered yet
    queueZip(QStringLiteral("05032607000012.ZIP")); // 3: refused, not to be retried
    queueZip(QStringLiteral("05032607000013.ZIP")); // 4: failed, to be retried
    writeFile(ready(QStringLiteral("05032607000010.IDX")), "i");
    writeFile(ready(QStringLiteral("05032607000011.IDX")), "i");
    answer(1, QStringLiteral("000NN05032607000010"), QStringLiteral("2026-03-05 18:31:00"));
    answer(3, QStringLiteral("101NN"), QStringLiteral("2026-03-05 18:31:01"));
    answer(4, QStringLiteral("909NY"), QStringLiteral("2026-03-05 18:31:02"));
    // Names row 4 as the one to send again, so its row and this value must both survive the reset.
    ASSERT_TRUE(SetNVR(QStringLiteral("LASTQUEUEDID"), QStringLiteral("4")));
    // Adds the control row at position 0, which the reset must drop although other rows stay.
    ASSERT_TRUE(control.JoxShutdown(QStringLiteral("HTUP")));
    // The failure state is set to non-zero values so that the reset can be seen to clear it.
    control.UploadsFailing = true;
    control.FailedCheques = 3;
    control.FailedDeposits = 1;

    control.ResetChequeProcess();

    EXPECT_FALSE(control.UploadsFailing);
    EXPECT_EQ(control.FailedCheques, 0);
    EXPECT_EQ(control.FailedDeposits, 0);
    // The index file goes with its acknowledged zip, and neither leaves a copy in Ready.
    for (const char *moved :
        { "CQ20260305_07_000001.WTF", "05032607000010.ZIP", "05032607000010.IDX" }) {
        EXPECT_TRUE(QFileInfo::exists(done(QString::fromLatin1(moved)))) << moved;
        EXPECT_FALSE(QFileInfo::exists(ready(QString::fromLatin1(moved)))) << moved;
    }
    // The refused zip 000012 stays in Ready even though its queue row is removed, while the index
    // file of the unanswered batch stays beside its zip.
    for (const char *kept : { "CQ20260306_07_000002.WTF", "CQ20260301_07_000003.wtf",
             "CQabcdefgh_07.WTF", "05032607000011.ZIP", "05032607000011.IDX", "05032607000012.ZIP",
             "05032607000013.ZIP" })
        EXPECT_TRUE(QFileInfo::exists(ready(QString::fromLatin1(kept)))) << kept;
    // Rows 0, 1 and 3 are gone. Rows 2 and 4 keep their positions and marks, since renumbering
    // them would break the link from LASTQUEUEDID to row 4.
    EXPECT_EQ(queueRows(),
        (QStringList { QStringLiteral("2|032607000011|")
                + ready(QStringLiteral("05032607000011.ZIP")) + QStringLiteral("|"),
            QStringLiteral("4|032607000013|") + ready(QStringLiteral("05032607000013.ZIP"))
                + QStringLiteral("|KV") }));
    EXPECT_EQ(GetNVR(QStringLiteral("LASTQUEUEDID")), QStringLiteral("4"));
    // Numbering goes on at 5 because rows are still pending. The backup holds all five rows, the
    // four deposits and the control row.
    EXPECT_EQ(keySeq(QStringLiteral("QUEUE_POS")), 5);
    EXPECT_EQ(queueRows(QStringLiteral("MSGQUEUE_BAK")).size(), 5);
}

// The supervisor's reset keeps an acknowledged batch as the uploader does:
// the kept zip holds the card number masked, and no moment leaves it whole
// in the Done folder.
TEST_F(ResetChequeProcessTest, AnAcknowledgedBatchIsKeptWithItsCardNumberMasked)
{
    const QString name = QStringLiteral("05032607000010.ZIP");
    const QString xml = gSettings.JoxReadyPath + QStringLiteral("05032607000010.xml");
    writeFile(xml, "<Batch><DepAccount>4921875959750987</DepAccount></Batch>");
    writeFile(gSettings.JoxReadyPath + QStringLiteral("05032607000010F01.jpg"), "picture");
    QString error;
    ASSERT_TRUE(ZipArchiver::create(
        ready(name), { xml, gSettings.JoxReadyPath + QStringLiteral("05032607000010F01.jpg") }, &error))
        << error.toStdString();
    // The loose files are removed once they are in the archive, so the content checked later can
    // come only from the zip.
    QFile::remove(xml);
    QFile::remove(gSettings.JoxReadyPath + QStringLiteral("05032607000010F01.jpg"));
    ASSERT_TRUE(INSERTMSGQUEUE(name.mid(2, 12), ready(name)));
    answer(1, QStringLiteral("000NN05032607000010"), QStringLiteral("2026-03-05 18:31:00"));

    control.ResetChequeProcess();

    EXPECT_FALSE(QFileInfo::exists(ready(name)));
    const QMap<QString, QByteArray> kept = zipContent(done(name));
    EXPECT_EQ(kept.value(QStringLiteral("05032607000010.xml")),
        QByteArray("<Batch><DepAccount>492187******0987</DepAccount></Batch>"));
    // Masking rewrites the batch text inside the zip and has to carry the other entries over
    // unchanged.
    EXPECT_EQ(kept.value(QStringLiteral("05032607000010F01.jpg")), QByteArray("picture"));
}

TEST_F(ResetChequeProcessTest, EmptiesTheQueueWhenAllWorkIsDone)
{
    queueZip(QStringLiteral("05032607000010.ZIP"));
    queueZip(QStringLiteral("05032607000011.ZIP"));
    answer(1, QStringLiteral("000NN05032607000010"), QStringLiteral("2026-03-05 18:31:00"));
    answer(2, QStringLiteral("000NN05032607000011"), QStringLiteral("2026-03-05 18:31:01"));
    // Leaves row 1 marked DQ and row 2 still KV, so the reset meets a scanned answer and an
    // unscanned one and must treat both as finished.
    ASSERT_EQ(SCANMSGQUEUE(), QStringLiteral("000NN05032607000010"));
    // The Done folder already holds one of them: the finished copy in Ready goes.
    writeFile(done(QStringLiteral("05032607000011.ZIP")), "earlier");

    control.ResetChequeProcess();

    EXPECT_TRUE(QFileInfo::exists(done(QStringLiteral("05032607000010.ZIP"))));
    EXPECT_FALSE(QFileInfo::exists(ready(QStringLiteral("05032607000011.ZIP"))));
    // The trailing space makes the search match the path as a whole word in the message about the
    // copy that could not be moved.
    EXPECT_EQ(
        linesContaining(ready(QStringLiteral("05032607000011.ZIP")) + QStringLiteral(" ")), 1);
    // With no work pending, the reset also puts the retry number back to 0 and both counters to 1,
    // unlike the case with pending rows, where numbering continued.
    EXPECT_EQ(queueRows(), QStringList());
    EXPECT_EQ(GetNVR(QStringLiteral("LASTQUEUEDID")), QStringLiteral("0"));
    EXPECT_EQ(keySeq(QStringLiteral("QUEUE_POS")), 1);
    EXPECT_EQ(keySeq(QStringLiteral("MSGQUEUE")), 1);
}

} // namespace
