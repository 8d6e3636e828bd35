/*
 * Checks the agent's state machine by handing answer texts straight to its handler and by calling
 * its timer routine directly, without a host and without waiting. An answer starts with a
 * three-digit code, often followed by two flag letters and data. The result depends on that code,
 * on JoxState and on whether MSGQUEUE holds work, so tests set these before the call. Afterwards
 * they read the state, the failure marks, the events, the timer and the deposit rows. Queue
 * position 0 is kept for the stop command, and uploads are queued above it.
 */
#include "JoxAgentFixture.h"

#include "kiosk/host/queue/KioskUploadQueue.h"

namespace {

// The agent's answer handler, driven by answer texts: the Jox client is
// there but never ticks.
class JoxStateTest : public JoxAgentFixture
{
protected:
    // Position 1 is used because position 0 is the control row. A file there would be counted as a
    // stop command by controlRowQueued.
    void queueWork()
    {
        exec(QStringLiteral("INSERT INTO MSGQUEUE (DATA, SESSION_ID, QUEUE_POS) VALUES ('a.ZIP', '1', 1)"));
    }
    // The number serves as both HEAD_ID and TRANS_NO, and the date as both DT and BUSS_DATE.
    // JOX_SENT starts at -1, so a deposit marked as sent, with 1, can be told from an untouched
    // one.
    void insertDeposit(const QString &machId, int transNo, const QString &bussDate, int cheques)
    {
        exec(QStringLiteral("INSERT INTO TRANS_HEAD (MACH_ID, HEAD_ID, DT, TRANS_NO, BUSS_DATE, TTL_CHQ, JOX_SENT) "
                            "VALUES (?, ?, ?, ?, ?, ?, -1)"),
             { machId, transNo, bussDate, transNo, bussDate, cheques });
    }
    // Returns -99 when there is no such row, which is neither the -1 of an unsent deposit nor the
    // 1 of a sent one. The business date is not part of the search, so deposits that differ only
    // by date need a query of their own.
    int joxSent(const QString &machId, int transNo)
    {
        const Recordset row = db().query(
            QStringLiteral("SELECT JOX_SENT FROM TRANS_HEAD WHERE MACH_ID = ? AND TRANS_NO = ?"), { machId, transNo });
        return row.hasRows() ? row.field(0).toInt() : -99;
    }
    // Looks at position 0 alone, so uploads queued by queueWork do not affect the result.
    bool controlRowQueued()
    {
        return gfbCheckRecordExist(db(), QStringLiteral("SELECT 1 FROM MSGQUEUE WHERE QUEUE_POS = 0"));
    }
};

// The acknowledgement of deposit 1234 of machine "0001" on 5 March 2026.
const QString Acknowledged = QStringLiteral("000NN05032601001234") + QString(61, QLatin1Char(' '));

// One answer, the situation it arrives in and what must hold afterwards. The marks before a case
// are chosen opposite to the usual result where possible, so that a change can be seen.
struct StateCase
{
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char *name;
    int state;
    bool work;            // the queue holds work for the uploader
    bool refused;         // UploadsRefused before
    QString reply;
    int toState;
    bool joxFailed;       // afterwards; JoxFailed is set before every case
    QStringList events;
    bool canWork;         // the client's CanWork afterwards (false before)
    bool timerRunning;    // the Jox time-out afterwards (running before)
};

// The state numbers as the rows use them: 0 idle, 1 a file is awaited, 5 stopping, 6 uploads
// finishing before the stop, 7 host failed, 8 an upload is watched, 9 link check.
std::vector<StateCase> stateCases()
{
    const QString linkOk = QStringLiteral("912NNLINK TEST OK");
    // A passed link test in state 7 leads to 8 when work is queued, but to 0 when the queue is
    // empty or uploads were refused. Of the flags after an upload code, YN leaves states 0 and 8
    // as they are, while NY moves them to 7. In state 6 an upload answer, good or bad, starts the
    // stop and leads to 5.
    return {
        { "LinkPassedAfterFailureNothingQueued", 7, false, false, linkOk, 0, false, {}, true, false },
        { "LinkPassedAfterFailureWorkQueued", 7, true, false, linkOk, 8, true, {}, true, false },
        { "LinkPassedAfterFailureUploadsRefused", 7, true, true, linkOk, 0, false, {}, true, false },
        { "LinkCheckPassed", 9, false, false, linkOk, 0, true, { QStringLiteral("LinkTest 912") }, false, false },
        { "LinkPassedWhileAFileIsAwaited", 1, false, false, linkOk, 1, true, {}, false, false },
        { "HostAnswer103DuringLinkCheck", 9, false, false, QStringLiteral("103NN"), 7, true,
          { QStringLiteral("LinkTest 913") }, false, true },
        { "LinkFailedWhileIdle", 0, false, false, QStringLiteral("913NY/x"), 7, true, {}, false, true },
        { "UploadAcknowledgedQueueEmptied", 8, false, true, Acknowledged, 0, false, { QStringLiteral("ImageCD 000") },
          false, false },
        { "UploadAcknowledgedMoreQueued", 8, true, false, Acknowledged, 8, true, { QStringLiteral("ImageCD 000") }, false,
          false },
        { "UploadAcknowledgedWhileIdle", 0, true, true, Acknowledged, 0, true, { QStringLiteral("ImageCD 000") }, false,
          false },
        { "UploadAcknowledgedBeforeTheStop", 6, false, false, Acknowledged, 5, true, {}, true, true },
        { "UploadAcknowledgedWhileStopping", 5, false, false, Acknowledged, 5, true, { QStringLiteral("ImageCD 000") },
          false, false },
        { "UploadRefusedWhileWatched", 8, true, false, QStringLiteral("909YN"), 8, true, {}, false, false },
        { "UploadToRetryWhileWatched", 8, true, false, QStringLiteral("101NY"), 7, true, {}, false, true },
        { "UploadRefusedWhileIdle", 0, true, false, QStringLiteral("909YN"), 0, true, { QStringLiteral("ImageCD 909") },
          false, false },
        { "UploadToRetryWhileIdle", 0, true, false, QStringLiteral("102NY"), 7, true, { QStringLiteral("ImageCD 102") },
          false, true },
        { "UploadFailedWithoutFlags", 0, true, false, QStringLiteral("909NN"), 0, true, {}, false, false },
        { "UploadFailedBeforeTheStop", 6, true, false, QStringLiteral("909NY"), 5, true, {}, true, true },
        { "UploaderStopped", 5, false, false, QStringLiteral("907YN"), 5, true, { QStringLiteral("UploaderEvt 907") },
          false, false },
        { "UploaderHalted", 0, false, false, QStringLiteral("908"), 0, true, { QStringLiteral("UploaderEvt 908") }, false,
          false },
        { "UnknownCode", 8, true, false, QStringLiteral("abcdefg"), 8, true, {}, false, false },
        { "ShortText", 8, true, false, QStringLiteral("9"), 8, true, {}, false, false },
    };
}

// Joins the fixture with the table's parameter type, so each row runs as a test of its own with a
// fresh set-up.
class JoxStateTable : public JoxStateTest, public ::testing::WithParamInterface<StateCase>
{ };

TEST_P(JoxStateTable, MovesTheStateAndRaisesItsEvents)
{
    const StateCase &c = GetParam();
    // The deposit that the acknowledgement names: machine 0001, number 1234, 5 March 2026, three
    // cheques.
    insertDeposit(QStringLiteral("0001"), 1234, QStringLiteral("2026-03-05"), 3);
    if (c.work)
        queueWork();
    // Written again just before the answer, so that whatever the set-up calls below do to the
    // state does not reach the case.
    agent->JoxState = c.state;
    // Set in advance so that a cleared mark shows the handler's work. A row that expects true says
    // that the answer leaves the mark alone.
    agent->JoxFailed = true;
    agent->UploadsRefused = c.refused;
    agent->mJox()->setCanWork(false);
    agent->uploadControl().setLimits({});
    agent->JoxShutdown(QStringLiteral("HTUP")); // a control row, for the stop answers
    agent->armJoxFailureWait();               // a running time-out...
    agent->JoxState = c.state;                // ...in the case's state

    agent->mJox_JoxMessageReady(c.reply);

    EXPECT_EQ(agent->JoxState, c.toState);
    EXPECT_EQ(agent->JoxFailed, c.joxFailed);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(agent->mJox()->CanWork(), c.canWork);
    EXPECT_EQ(agent->timer2().isActive(), c.timerRunning);
    // Only a move into state 5 asks for the stop and starts its two waiting periods. Rows that are
    // in state 5 from the start have no new request to check.
    if (c.toState == 5 && c.state != 5) {
        EXPECT_EQ(agent->mJox()->MivResponse(), QStringLiteral("HTUP")) << "the stop is asked for";
        EXPECT_EQ(agent->Timer2Count, 2);
    }
    // Only the first three characters are compared, because one stop answer comes with flags,
    // 907YN, and the other without, 908.
    const bool stopAnswer = c.reply.startsWith(QLatin1String("907")) || c.reply.startsWith(QLatin1String("908"));
    EXPECT_EQ(agent->UploaderHalted, stopAnswer);
    EXPECT_EQ(controlRowQueued(), !stopAnswer) << "a stop answer removes the control row";
    if (c.reply == Acknowledged) {
        // The mark goes from -1 to 1, and the cheque count is the 3 that was inserted with the
        // deposit.
        EXPECT_EQ(joxSent(QStringLiteral("0001"), 1234), 1);
        EXPECT_EQ(agent->iJoxUploadcheq, 3);
    }
}

// Runs the table once for each row and takes the test's name from the row, so a failure names its
// situation instead of a number.
INSTANTIATE_TEST_SUITE_P(Answers, JoxStateTable, ::testing::ValuesIn(stateCases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(JoxStateTest, FailureFlagsOfUploadAnswers)
{
    agent->JoxState = 0;
    // The second flag, Y in 102NY, stands for an upload to try again. It sets the failing marks
    // but not the refused one.
    agent->mJox_JoxMessageReady(QStringLiteral("102NY"));
    EXPECT_TRUE(agent->UploadFailed);
    EXPECT_TRUE(agent->UploadsFailing);
    EXPECT_FALSE(agent->UploadsRefused);

    // Two deposits closed while uploads fail mark the host failed.
    agent->JoxFailed = false;
    // The first deposit is only counted. The second, closed while UploadsFailing is still set by
    // the answer above, marks the host failed.
    agent->TotalChequeProcess(1);
    EXPECT_FALSE(agent->JoxFailed);
    agent->TotalChequeProcess(1);
    EXPECT_TRUE(agent->JoxFailed);
    EXPECT_EQ(agent->JoxState, 7);
    EXPECT_EQ(agent->FailedDeposits, 2);

    // A good upload while watching with nothing left clears every mark.
    agent->JoxState = 8;
    // Set by hand because 102NY did not set it. Otherwise the check that the good upload clears it
    // would pass without any clearing.
    agent->UploadsRefused = true;
    agent->mJox_JoxMessageReady(Acknowledged);
    EXPECT_FALSE(agent->UploadFailed);
    EXPECT_FALSE(agent->UploadsFailing);
    EXPECT_FALSE(agent->UploadsRefused);
    EXPECT_EQ(agent->FailedDeposits, 0);
    EXPECT_EQ(agent->FailedCheques, 0);
    EXPECT_TRUE(agent->JoxisOK());
}

TEST_F(JoxStateTest, TheAcknowledgementMarksTheDepositOfThisMachineOnly)
{
    // Three deposits share the number 1234 and differ from each other in machine or date. Their
    // cheque counts 3, 4 and 5 show which one was picked.
    insertDeposit(QStringLiteral("0001"), 1234, QStringLiteral("2026-03-05"), 3);
    insertDeposit(QStringLiteral("01"), 1234, QStringLiteral("2026-03-05"), 4);
    insertDeposit(QStringLiteral("0001"), 1234, QStringLiteral("2026-03-06"), 5);
    // After the code and flags the text reads 050326 for the date, 01 for the machine and 001234
    // for the deposit. The two machine digits stand for 0001.
    agent->mJox_JoxMessageReady(Acknowledged);
    EXPECT_EQ(joxSent(QStringLiteral("0001"), 1234), 1);
    EXPECT_EQ(agent->iJoxUploadcheq, 3);
    EXPECT_EQ(joxSent(QStringLiteral("01"), 1234), -1) << "a two-character id is not this machine";
    // Queried by date, since joxSent cannot tell this deposit from the one of the day before.
    const Recordset otherDay = db().query(QStringLiteral("SELECT JOX_SENT FROM TRANS_HEAD WHERE BUSS_DATE = '2026-03-06'"));
    EXPECT_EQ(otherDay.field(0).toInt(), -1);
    EXPECT_TRUE(logText().contains(QStringLiteral("cleardt: 05/03/2026")));
    EXPECT_TRUE(logText().contains(QStringLiteral("SeqNo: 1234")));

    // Another machine's batch, a batch without a date and junk mark nothing.
    for (const QString &text : { QStringLiteral("000NN05032602001234"), QStringLiteral("000NN99999901001234"),
                                 QStringLiteral("000NN050326010012';DROP TABLE TRANS_HEAD;--"), QStringLiteral("000") }) {
        // Set to 9 first, so that the 0 afterwards proves the handler resets the count for a batch
        // it cannot match.
        agent->iJoxUploadcheq = 9;
        agent->mJox_JoxMessageReady(text);
        EXPECT_EQ(agent->iJoxUploadcheq, 0) << text.toStdString();
    }
    // One of the texts carries a DROP TABLE statement. The table still exists with its three rows,
    // so the answer was not run as SQL.
    EXPECT_EQ(JoxTestFiles::rowCount(QStringLiteral("TRANS_HEAD")), 3);
}

TEST_F(JoxStateTest, TheJoxTimeOut)
{
    // States that wait for an answer only log their time-out.
    agent->GetBankFile();
    // Called directly instead of waiting for the timer. The state stays 1 and no event is raised,
    // so the time-out of a file download does not count as a failed host.
    agent->Timer2_Timer();
    EXPECT_EQ(agent->JoxState, 1);
    EXPECT_FALSE(agent->timer2().isActive());
    EXPECT_TRUE(logText().contains(QStringLiteral("clsJox timeout!")));
    EXPECT_TRUE(events.isEmpty());

    // The stop ends after its two periods without an answer.
    agent->uploadControl().setLimits({});
    agent->JoxShutdown(QStringLiteral("HTUP"));
    agent->JoxState = 5;
    // Two periods are left: the first call uses one up, and the second finds the time over and
    // ends the stop itself.
    agent->Timer2Count = 2;
    agent->Timer2_Timer();
    EXPECT_TRUE(events.isEmpty()) << "the first period passed";
    agent->Timer2_Timer();
    // The time-out raises the same event as a real 907 answer and also removes the control row, so
    // whoever waits for the stop need not tell the two apart.
    EXPECT_EQ(events, QStringList { QStringLiteral("UploaderEvt 907") });
    EXPECT_TRUE(agent->UploaderHalted);
    EXPECT_FALSE(controlRowQueued());
}

TEST_F(JoxStateTest, HaltWaitsForQueuedUploadsThenStops)
{
    // With work in the queue the stop is put off. The uploader is allowed to run, and no stop
    // command is set yet.
    queueWork();
    agent->Halt();
    EXPECT_EQ(agent->JoxState, 6);
    EXPECT_EQ(agent->Timer2Count, 5) << "JOX_WAIT4SEND periods";
    EXPECT_TRUE(agent->mJox()->CanWork());
    EXPECT_EQ(agent->mJox()->MivResponse(), QString());

    // The waiting time ends: the stop is asked for.
    agent->Timer2Count = 1;
    // Four of the five periods are skipped by the line above, so this single call is the one that
    // ends the wait.
    agent->Timer2_Timer();
    EXPECT_EQ(agent->JoxState, 5);
    EXPECT_EQ(agent->mJox()->MivResponse(), QStringLiteral("HTUP"));
    // The count starts afresh at 2, because the wait for the stop answer is separate from the wait
    // for the uploads.
    EXPECT_EQ(agent->Timer2Count, 2);

    // Nothing queued: the stop at once.
    exec(QStringLiteral("DELETE FROM MSGQUEUE"));
    // Clears the HTUP left by the first part, so the one checked below must come from the second
    // Halt.
    agent->mJox()->setMivResponse(QString());
    agent->Halt();
    EXPECT_EQ(agent->JoxState, 5);
    EXPECT_EQ(agent->mJox()->MivResponse(), QStringLiteral("HTUP"));
}

} // namespace
