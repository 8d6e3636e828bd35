/*
 * Runs the Jox agent and its client against a simulated image host, from the agent's call down to
 * the rows, files, events and log lines it leaves. A test first loads a scenario into the
 * simulator, then starts a request on the agent or client, and moves it on with tick(). Answers
 * come back through the agent's handler, which changes JoxState, records events and queues the
 * next command. The parameter folder, the database and the agent log are shared by these steps, so
 * good copies, queue rows or a full disk must be in place before the request that should meet
 * them.
 */
#include "JoxAgentFixture.h"

#include "kiosk/foundation/Counters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/host/TeskJox.h"
#include "kiosk/host/clsJox.h"
#include "tests/support/SmallDisk.h"

using namespace JoxTestFiles;

namespace {

// Holds one good example of each parameter file. Tests compare the good copies on disk with these
// same bytes, so a change here changes both what the host sends and what is expected.
class JoxSimulatorTest : public JoxAgentFixture
{
protected:
    // The three tables are emptied after the base set-up, so the row counts and exception codes a
    // test reads come from its own imports and not from rows that were there before.
    void SetUp() override
    {
        JoxAgentFixture::SetUp();
        exec(QStringLiteral("DELETE FROM BANK_BRANCH"));
        exec(QStringLiteral("DELETE FROM CHQ_TRANS_CODE"));
        exec(QStringLiteral("DELETE FROM EVENT_LOG"));
    }
    // Replaces the whole scenario, not just its files: link test steps set earlier are gone
    // afterwards. A file name missing from the map is one the host does not have, which is how a
    // failed download is staged.
    void serve(const QMap<QString, QByteArray> &files)
    {
        JoxScenario scenario;
        scenario.files = files;
        jox.setScenario(scenario);
    }
    // Reads the file again at each call, so lines written since the last call are seen. A log that
    // cannot be opened gives an empty text, and a contains check then fails.
    QString agentLog() const { return QString::fromUtf8(readFile(AgentLogFileName())); }

    // The trailer must agree with the detail lines. Two lines give the count 2, and their second
    // groups of three digits, 001 and 002, give the sum 3. The code file has one line, 07, so its
    // count is 1 and its sum 7.
    const QByteArray bankBranch = tableFile({ "001001THB", "001002THB" }, 2, 3);
    const QByteArray transCodes = tableFile({ "07THB" }, 1, 7);
    // Gives the prefix 12, then 0010000, 0990000 and 0012340 as lowest, highest and current
    // number, each filled to seven digits.
    const QByteArray sorterGroup = sorterGroupLine("12", 10000, 990000, 12340);
};

TEST_F(JoxSimulatorTest, TheStartupChainDownloadsAndImportsTheThreeFiles)
{
    // The sorter-group file is asked for under a name with date and device number, the other two
    // under fixed names. The map keys must match these names exactly, or the host has nothing to
    // send.
    serve({ { QStringLiteral("KV20260305_0001_SRT_GP.DAT"), sorterGroup },
            { QStringLiteral("KV_CQ_BK_BR.DAT"), bankBranch },
            { QStringLiteral("KV_CQ_TC.DAT"), transCodes } });
    // A null date is passed, yet the request below names 20260305, so the date in the file name
    // does not depend on a valid argument.
    agent->GetConfigFile(QDate());
    EXPECT_EQ(agent->JoxState, 1);
    EXPECT_TRUE(agent->timer2().isActive());
    // One tick carries one download to its answer, and handling that answer queues the next
    // command: HTBC after the sorter group, then HTTC after the bank file.
    tick();
    EXPECT_EQ(events, QStringList { QStringLiteral("Paramready 903") });
    EXPECT_EQ(agent->mJox()->MivResponse(), QStringLiteral("HTBC")) << "the chain goes on";
    tick();
    EXPECT_EQ(agent->mJox()->MivResponse(), QStringLiteral("HTTC"));
    // State 2 marks the wait for the last file, where the earlier wait had state 1. The uploader
    // stays blocked until this answer has been handled too.
    EXPECT_EQ(agent->JoxState, 2);
    EXPECT_FALSE(agent->mJox()->CanWork());
    tick();
    EXPECT_EQ(events, (QStringList { QStringLiteral("Paramready 903"), QStringLiteral("Paramready 901"),
                                     QStringLiteral("Paramready 902") }));
    EXPECT_TRUE(agent->mJox()->CanWork()) << "the end of the chain lets the uploader work";
    EXPECT_EQ(GetNVR(QStringLiteral("CanWork")), QStringLiteral("True"));
    EXPECT_FALSE(agent->timer2().isActive());

    // The simulator's own record shows what really went out. The raw query is compared as text, so
    // the order of the parameters counts as well as their values.
    const QList<HostRequest> requests = jox.downloads();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests.at(0).method, "GET");
    EXPECT_EQ(requests.at(0).path, "/app/srtgp");
    EXPECT_EQ(requests.at(0).rawQuery, "deviceid=0001&filename=KV20260305_0001_SRT_GP.DAT");
    EXPECT_EQ(requests.at(1).path, "/app/bkbr");
    EXPECT_EQ(requests.at(1).rawQuery, "deviceid=0001&filename=KV_CQ_BK_BR.DAT");
    EXPECT_EQ(requests.at(2).path, "/app/tc");
    EXPECT_EQ(requests.at(2).rawQuery, "deviceid=0001&filename=KV_CQ_TC.DAT");

    EXPECT_EQ(rowCount(QStringLiteral("BANK_BRANCH")), 2);
    EXPECT_EQ(rowCount(QStringLiteral("CHQ_TRANS_CODE")), 1);
    EXPECT_EQ(KioskStatus::instance().counters.seqPrefix, QStringLiteral("12"));
    // Each imported file became the good copy.
    EXPECT_EQ(readFile(paramsPath(QStringLiteral("KV_CQ_BK_BR.DAT.BAK"))), bankBranch);
    EXPECT_EQ(readFile(paramsPath(QStringLiteral("KV_CQ_TC.DAT.BAK"))), transCodes);
    // The good copy drops the date and device number, so a start on another day finds it under the
    // same name. The dated file itself is gone after the import.
    EXPECT_EQ(readFile(paramsPath(QStringLiteral("_SRT_GP.DAT.BAK"))), sorterGroup);
    EXPECT_FALSE(QFile::exists(paramsPath(QStringLiteral("KV20260305_0001_SRT_GP.DAT"))));
    EXPECT_TRUE(exceptionCodes().isEmpty());
    EXPECT_FALSE(agent->JoxFailed);
}

TEST_F(JoxSimulatorTest, FailedDownloadsAndBadFilesFallBackToTheGoodCopies)
{
    // Good copies and a stored sequence number from an earlier start; the host has no sorter group,
    // sends a bank file that fails its check and an empty code file.
    exec(QStringLiteral("UPDATE KEYSEQ SET NEXT_SEQ = 20000 WHERE SEQ_KEY = 'SEQ_NO'"));
    // This copy has the prefix 34, unlike the 12 the class example uses, so the prefix checked
    // below can only come from the good copy.
    ASSERT_TRUE(writeFile(paramsPath(QStringLiteral("_SRT_GP.DAT.BAK")), sorterGroupLine("34", 10000, 990000, 0)));
    ASSERT_TRUE(writeFile(paramsPath(QStringLiteral("KV_CQ_BK_BR.DAT.BAK")), bankBranch));
    ASSERT_TRUE(writeFile(paramsPath(QStringLiteral("KV_CQ_TC.DAT.BAK")), transCodes));
    // The count is right but the sum says 4 where the lines add up to 3. The file arrives whole
    // and is refused by its content alone.
    const QByteArray badBank = tableFile({ "001001THB", "001002THB" }, 2, 4);
    serve({ { QStringLiteral("KV_CQ_BK_BR.DAT"), badBank }, { QStringLiteral("KV_CQ_TC.DAT"), QByteArray() } });

    agent->GetConfigFile(QDate());
    tick();
    tick();
    tick();
    // The bank file still reports 901, because its download succeeded and only its check failed.
    // The missing sorter group reports 906 and the empty code file 905.
    EXPECT_EQ(events, (QStringList { QStringLiteral("Paramready 906"), QStringLiteral("Paramready 901"),
                                     QStringLiteral("Paramready 905") }));
    EXPECT_TRUE(agent->JoxFailed) << "no sorter group marks the host failed";
    EXPECT_EQ(KioskStatus::instance().counters.seqPrefix, QStringLiteral("34"));
    // The next number is 900 above the stored 20000 and lies inside the copy's range of 10000 to
    // 990000.
    EXPECT_EQ(KioskStatus::instance().counters.nextSeq, 20900);
    EXPECT_EQ(rowCount(QStringLiteral("BANK_BRANCH")), 2) << "the good copy was imported";
    EXPECT_EQ(rowCount(QStringLiteral("CHQ_TRANS_CODE")), 1);
    // Three files fell back to their copies, but a single exception code is logged.
    EXPECT_EQ(exceptionCodes(), QStringList { QStringLiteral("2287") });
    EXPECT_EQ(readFile(paramsPath(QStringLiteral("KV_CQ_BK_BR.DAT"))), badBank) << "the failed file stays";
    // A file that failed its check must not replace the good copy, or the next failed download
    // would have nothing to fall back on.
    EXPECT_EQ(readFile(paramsPath(QStringLiteral("KV_CQ_BK_BR.DAT.BAK"))), bankBranch);
    // Parameter failures do not hold up the uploads: the chain reaches its end and releases the
    // uploader even though no new file was usable.
    EXPECT_TRUE(agent->mJox()->CanWork());
    EXPECT_TRUE(agentLog().contains(QStringLiteral("File not downloaded - ") + paramsPath(QStringLiteral("KV_CQ_TC.DAT"))));
}

TEST_F(JoxSimulatorTest, AHostTextNamesNoFileToImportOrRename)
{
    // A queued answer that looks like a parameter answer and names another
    // file: only the agent's own file under its fixed name is touched.
    const QString elsewhere = site.path() + QStringLiteral("precious.DAT");
    // Both files hold the same valid content, so if the foreign one stays untouched it is because
    // of its name and not because its content was refused.
    ASSERT_TRUE(writeFile(elsewhere, bankBranch));
    ASSERT_TRUE(writeFile(paramsPath(QStringLiteral("KV_CQ_BK_BR.DAT")), bankBranch));
    // The handler is called directly, with no download before it, so the text is the one source
    // from which a wrong path could come.
    agent->mJox_JoxMessageReady(QStringLiteral("901NN") + elsewhere);
    EXPECT_TRUE(QFile::exists(elsewhere));
    EXPECT_FALSE(QFile::exists(elsewhere + QStringLiteral(".BAK")));
    EXPECT_EQ(readFile(paramsPath(QStringLiteral("KV_CQ_BK_BR.DAT.BAK"))), bankBranch);

    // A sorter-group answer without a request of ours imports only the good copy.
    const QString dated = paramsPath(QStringLiteral("KV20260305_0001_SRT_GP.DAT"));
    ASSERT_TRUE(writeFile(dated, sorterGroup));
    agent->mJox_JoxMessageReady(QStringLiteral("903NN") + dated);
    // In the startup test the dated file disappears once it is imported. Here no request named it,
    // so it must stay where it is.
    EXPECT_TRUE(QFile::exists(dated));
}

TEST_F(JoxSimulatorTest, LinkTestAnswers)
{
    // One host answer and what it must lead to. State 0 with event 912 is a passed test, state 7
    // with event 913 a failed one.
    struct Case
    {
        const char *name;
        HostReplyStep step;
        QString event;
        int state;
        bool joxFailed;
    };
    // The code at the start of the last line decides: 103 followed by 000 passes, while 103 alone
    // fails. A well-formed code of another kind, such as 901, counts as a failure and its path is
    // not followed.
    const Case cases[] = {
        { "passed", HostReplyStep::withText("000NNLINK TEST OK\r\n"),
            QStringLiteral("LinkTest 912"), 0, false },
        { "last line counts", HostReplyStep::withText("103NNfirst\r\n000NNsecond"),
            QStringLiteral("LinkTest 912"), 0, false },
        { "host says failed", HostReplyStep::withText("103NNDOWN"), QStringLiteral("LinkTest 913"),
            7, true },
        { "junk", HostReplyStep::withText("\x01\x02<html>oops</html>"),
            QStringLiteral("LinkTest 913"), 7, true },
        { "a parameter code", HostReplyStep::withText("901NN/etc/passwd"),
            QStringLiteral("LinkTest 913"), 7, true },
        // An answer is 80 characters at most: the line is no answer of the host's.
        { "longer than its format",
            HostReplyStep::withText("000NNLINK TEST OK" + QByteArray(3000, '#')),
            QStringLiteral("LinkTest 913"), 7, true },
        { "empty", HostReplyStep::withText(""), QStringLiteral("LinkTest 913"), 7, true },
        { "not found", HostReplyStep::withText("gone", 404), QStringLiteral("LinkTest 913"), 7,
            true },
    };
    for (const Case &c : cases) {
        JoxScenario scenario;
        scenario.linkTest = { c.step };
        jox.setScenario(scenario);
        events.clear();
        agent->JoxFailed = false;
        // The reply file of the case before is removed, so a case whose answer is refused or never
        // written cannot pass on old content.
        QFile::remove(paramsPath(clsJox::LinkTestFileName));
        agent->CheckJoxAvail();
        EXPECT_EQ(agent->JoxState, 9) << c.name;
        tick();
        EXPECT_EQ(events, QStringList { c.event }) << c.name;
        EXPECT_EQ(agent->JoxState, c.state) << c.name;
        EXPECT_EQ(agent->JoxFailed, c.joxFailed) << c.name;
        // last() on an empty list is not allowed, so the test stops here if no request reached the
        // host.
        ASSERT_FALSE(jox.downloads().isEmpty());
        EXPECT_EQ(jox.downloads().last().path, "/app/linktest") << c.name;
        EXPECT_EQ(jox.downloads().last().rawQuery, "deviceid=0001&sendfile=N") << c.name;
    }
    // The 17 characters of the good answer and 3000 fill characters make the 3017 in the log line.
    EXPECT_TRUE(agentLog().contains(QStringLiteral(
        "Link test answer refused as malformed: 3017 characters where its format allows 80")));
    // The last case, the 404, leaves this reply: five characters of code and flags, then the path
    // set to a width of 75, which makes the fixed length of 80.
    EXPECT_EQ(agent->mJox()->LastReply(), QStringLiteral("913NY") + FixWidth(paramsPath(clsJox::LinkTestFileName), 75, 1));
    EXPECT_EQ(agent->mJox()->LastReply().size(), 80);
}

// The host answers the link test, but its reply file cannot be written on
// the full disk: the test fails, and the log says why.
TEST_F(JoxSimulatorTest, ALinkTestReplyOnAFullDiskFailsAndTheLogNamesTheFullDisk)
{
    // The small disk takes the place of the parameter folder. Where it cannot be mounted the test
    // is skipped, since a full disk cannot be staged there.
    SmallDisk disk(gSettings.JoxParamsPath, 1);
    if (!disk.mounted())
        GTEST_SKIP() << disk.error().toStdString();
    JoxScenario scenario;
    scenario.linkTest = { HostReplyStep::withText("000NNLINK TEST OK\r\n") };
    jox.setScenario(scenario);
    // Filled before the check starts. If this failed, the reply would be written and the test
    // would prove nothing, so it must stop here.
    ASSERT_TRUE(disk.fill());

    agent->CheckJoxAvail();
    tick();
    EXPECT_EQ(events, QStringList { QStringLiteral("LinkTest 913") });
    EXPECT_TRUE(logText().contains(
        QStringLiteral("The file from Jox could not be written, the disk is full: ")
        + paramsPath(clsJox::LinkTestFileName)))
        << logText().toStdString();

    // With room again the same answer passes, and nothing is said of the disk.
    disk.makeRoom();
    // Events and log lines of the failed round are dropped, otherwise the check for no disk
    // message would find the earlier one.
    events.clear();
    log->clear();
    agent->CheckJoxAvail();
    tick();
    EXPECT_EQ(events, QStringList { QStringLiteral("LinkTest 912") });
    EXPECT_FALSE(logText().contains(QStringLiteral("disk is full")));
}

TEST_F(JoxSimulatorTest, CommandsTheClientTakes)
{
    // Commands are set on the client by hand here, so the device number that goes with them is set
    // by hand too.
    clsJox *client = agent->mJox();
    QSignalSpy replies(client, &clsJox::JoxMessageReady);
    client->setDeviceid(QStringLiteral("0001"));
    client->setMivResponse(QStringLiteral("HTLTX"));
    tick();
    EXPECT_EQ(replies.size(), 1) << "only the first four letters count";
    // A command is used up by the tick that runs it. An empty MivResponse means the client is free
    // for the next one.
    EXPECT_EQ(client->MivResponse(), QString());

    // An unknown command is logged and raises no answer, so the number of replies stays at 1.
    client->setMivResponse(QStringLiteral("HTZZ"));
    tick();
    EXPECT_EQ(replies.size(), 1);
    EXPECT_TRUE(agentLog().contains(QStringLiteral("Invalid message: HTZZ")));

    // The stop command does not go to the host. It becomes a row at queue position 0, with its own
    // data text and the session number 999.
    client->setMivResponse(QStringLiteral("HTUP"));
    tick();
    const Recordset row = db().query(QStringLiteral("SELECT DATA, SESSION_ID FROM MSGQUEUE WHERE QUEUE_POS = 0"));
    ASSERT_TRUE(row.hasRows());
    EXPECT_EQ(row.field(0).toString(), QStringLiteral("HTUP05"));
    EXPECT_EQ(row.field(1).toString(), QStringLiteral("999"));
}

TEST_F(JoxSimulatorTest, AnIdleClientPollsTheQueueEveryTenthTickWhileItMayWork)
{
    clsJox *client = agent->mJox();
    QSignalSpy replies(client, &clsJox::JoxMessageReady);
    // The row already carries an upload result in PROCESS_STATUS. The poll has to find it and pass
    // that text on as the answer.
    exec(QStringLiteral("INSERT INTO MSGQUEUE (DATA, SESSION_ID, QUEUE_POS, PROCESS_DT, PROCESS_TM, PROCESS_STATUS, "
                        "PROCESS_IND) VALUES ('x.ZIP', '1', 1, '2026-03-05 14:00:00', '2026-03-05 14:00:00', "
                        "'909NN', 'KV')"));
    // Twenty ticks would be enough for two polls, so a countdown still at 10 shows that it does
    // not run at all while CanWork is false.
    for (int i = 0; i < 20; ++i)
        tick();
    EXPECT_EQ(client->PollCountdown(), 10) << "no polling while the uploader may not work";
    EXPECT_EQ(replies.size(), 0);
    client->setCanWork(true);
    // Nine ticks must stay silent and the tenth must poll, which pins the interval from both
    // sides.
    for (int i = 0; i < 9; ++i)
        tick();
    EXPECT_EQ(replies.size(), 0);
    tick();
    ASSERT_EQ(replies.size(), 1);
    EXPECT_EQ(replies.at(0).at(0).toString(), QStringLiteral("909NN"));
    // Ten more ticks bring one more poll. The result already passed on must not be raised a second
    // time.
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_EQ(replies.size(), 1) << "a poll that finds nothing raises nothing";
}

} // namespace
