/*
 * Drives the uploader's window inside the test process, calling its load, click and timer methods
 * directly instead of waiting for real timer events. The first part is a table of single ticks,
 * each combining the CanWork value, a stop request, and the busy and ready flags with the expected
 * outcome. The rest covers starting, refusing to start, the instance lock, the running text and
 * the reset. Tests act as the kiosk through the second database connection, and a window must have
 * been started before its ticks mean anything.
 */
#include "UploaderFixture.h"

#include "tests/support/RecordingPrompter.h"

#include <QCoreApplication>
#include <QFile>

namespace {

// One tick: canWork, stopRow, busy and ready are set up before it, and the members from status on
// are what must hold after it.
struct TickCase
{
    const char *name;
    const char *canWork; // nullptr: no CanWork row
    bool stopRow;
    bool busy;
    bool ready;
    const char *status; // nullptr: not checked
    // The batch row is answered with KV and the read position goes from 1 to 2.
    bool rowTaken;
    // The stop row carries 907YN and KV in both queue tables; looked at only when stopRow is set.
    bool stopAnswered;
    bool closed;
    bool readyAfter;
};

// The rows show the order of the decisions. A false CanWork holds back even a stop request, and a
// stop request comes before a waiting batch. During an upload the stop is answered but the window
// stays open. A CanWork that is missing or not a boolean changes nothing but the log, so the start
// text is still showing, while "1" counts as true.
const TickCase tickCases[] = {
    { "CanWorkFalse", "False", true, false, false, "Uploader stopped.", false, false, false, true },
    { "CanWorkMissing", nullptr, false, false, true, "Jox Uploader start OK", false, false, false, true },
    { "CanWorkNotBoolean", "maybe", false, false, true, "Jox Uploader start OK", false, false, false, true },
    { "StopRequest", "True", true, false, true, nullptr, false, true, true, false },
    { "StopRequestDuringUpload", "True", true, true, false, nullptr, false, true, false, false },
    { "Busy", "True", false, true, true, "prepare to upload File..", false, false, false, true },
    { "Ready", "True", false, false, true, nullptr, true, false, false, false },
    { "ReadyWithNumericCanWork", "1", false, false, true, nullptr, true, false, false, false },
    { "NotReady", "True", false, false, false, "Uploader paused.", false, false, false, false },
};

class UploaderTick : public UploaderFixture, public ::testing::WithParamInterface<TickCase>
{
};

} // namespace

TEST_P(UploaderTick, DecidesByCanWorkStopRequestBusyAndReady)
{
    const TickCase &c = GetParam();
    ASSERT_TRUE(start());
    ASSERT_TRUE(window->timerRunning());
    // A marker row: taking it answers it at once, without a send.
    const QString marker = readyFile(QStringLiteral("CQ20260302_01_000001.WTF"));
    queueRow(1, marker);
    if (c.stopRow)
        queueRow(0, QStringLiteral("HTUP05"), QStringLiteral("999"));
    if (c.canWork) {
        setNamed(QStringLiteral("CanWork"), QString::fromLatin1(c.canWork));
    } else {
        ASSERT_TRUE(kiosk.execute(QStringLiteral("DELETE FROM TEMP_TABLE WHERE VAR_NM = 'CanWork'")));
    }
    // Set after the start, because a successful start itself leaves the uploader ready.
    window->upload().SetAmIWork(c.busy);
    window->upload().setReady(c.ready);

    tick();

    if (c.status) {
        EXPECT_EQ(window->statusText(), QString::fromLatin1(c.status));
    }
    EXPECT_EQ(answer(QStringLiteral("MSGQUEUE"), 1).indicator == QLatin1String("KV"), c.rowTaken);
    // A row that was not taken must leave the position at 1, so that a later tick can still find
    // it.
    EXPECT_EQ(readPosition(), c.rowTaken ? 2 : 1);
    if (c.stopRow) {
        for (const QString &table : { QStringLiteral("MSGQUEUE"), QStringLiteral("MSGQUEUE_BAK") }) {
            const Answer stop = answer(table, 0);
            EXPECT_EQ(stop.status == QLatin1String("907YN") && stop.indicator == QLatin1String("KV"), c.stopAnswered)
                << table.toStdString();
        }
    }
    EXPECT_EQ(window->closedDown(), c.closed);
    if (c.closed) {
        EXPECT_FALSE(window->timerRunning());
    }
    EXPECT_EQ(window->upload().ready(), c.readyAfter);
    // An error entry is expected exactly when CanWork could not be read as a boolean. The null
    // test comes first because comparing a null pointer with a string is not allowed.
    EXPECT_EQ(logText().contains(QStringLiteral("Procedure: TimerUpload")), !c.canWork || c.canWork == std::string("maybe"));
}

INSTANTIATE_TEST_SUITE_P(Table, UploaderTick, ::testing::ValuesIn(tickCases),
                         [](const ::testing::TestParamInfo<TickCase> &info) { return std::string(info.param.name); });

using UploaderStart = UploaderFixture;

TEST_F(UploaderStart, RunSwitchInAnyCaseStartsTheTimerAndWithoutItTheStartMenuDoes)
{
    ASSERT_TRUE(start({ QStringLiteral("zarnUpload"), QStringLiteral("/run") }));
    EXPECT_TRUE(window->timerRunning());
    EXPECT_TRUE(window->upload().ready());
    EXPECT_TRUE(logText().contains(QStringLiteral(" - Starting up Jox Uploader.. OK\r\n")));
    EXPECT_EQ(window->statusText(), QStringLiteral("Jox Uploader start OK"));
    // The first window is destroyed before the next one starts, since two live uploaders on one
    // site would exclude each other.
    window.reset();

    window = std::make_unique<frmUpload>(std::make_unique<modUpload>(site.path(), std::make_unique<FakePinger>(), timings));
    ASSERT_TRUE(start({ QStringLiteral("zarnUpload") }));
    EXPECT_FALSE(window->timerRunning());
    window->StartLoader_Click();
    EXPECT_TRUE(window->timerRunning());
}

TEST_F(UploaderStart, SecondInstanceOnTheSameSiteIsRefusedWithALogLine)
{
    ASSERT_TRUE(start());
    // The lock works between two windows of one process as well, so no second program is needed
    // here.
    frmUpload second(std::make_unique<modUpload>(site.path(), std::make_unique<FakePinger>(), timings));
    EXPECT_FALSE(second.Form_Load({ QStringLiteral("zarnUpload"), QStringLiteral("/run") }));
    EXPECT_FALSE(second.started());
    EXPECT_TRUE(logText().contains(QStringLiteral(" - zarnUpload is currently running on the other window.\r\n")));

    // Once the first has ended, a new start works.
    window->Exit_Click();
    ASSERT_TRUE(window->closedDown());
    frmUpload third(std::make_unique<modUpload>(site.path(), std::make_unique<FakePinger>(), timings));
    // The first window object still exists at this point; closing it down was enough to free the
    // site.
    EXPECT_TRUE(third.Form_Load({ QStringLiteral("zarnUpload") }));
}

TEST_F(UploaderStart, MissingHostSettingsFailTheStartAndNothingIsUploaded)
{
    for (const char *key : { "PortNo", "ChequeDepositServlet", "HostName" }) {
        SCOPED_TRACE(key);
        const QString value = QString::fromLatin1(key) == QLatin1String("PortNo") ? QStringLiteral("0") : QString();
        site.setIni(QStringLiteral("JOXPARAMSKELV"), QString::fromLatin1(key), value);
        // The window is built anew after the setting has changed, so each pass starts from the
        // broken INI file.
        window = std::make_unique<frmUpload>(
            std::make_unique<modUpload>(site.path(), std::make_unique<FakePinger>(), timings));
        EXPECT_FALSE(start());
        EXPECT_EQ(window->statusText(), QStringLiteral("Jox Uploader start FAILED"));
        EXPECT_FALSE(window->timerRunning());
        // After a failed start the menu must not get the timer going either.
        window->StartLoader_Click();
        EXPECT_FALSE(window->timerRunning());
        // All three are put back whichever one was changed, so each pass has just one setting
        // missing.
        site.setIni(QStringLiteral("JOXPARAMSKELV"), QStringLiteral("PortNo"), QString::number(jox.port()));
        site.setIni(QStringLiteral("JOXPARAMSKELV"), QStringLiteral("ChequeDepositServlet"), QStringLiteral("chqdep"));
        site.setIni(QStringLiteral("JOXPARAMSKELV"), QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    }
    // The link test servlet is not the uploader's concern.
    site.setIni(QStringLiteral("JOXPARAMSKELV"), QStringLiteral("LinkTestServlet"), QString());
    window = std::make_unique<frmUpload>(std::make_unique<modUpload>(site.path(), std::make_unique<FakePinger>(), timings));
    EXPECT_TRUE(start());
    // The last start succeeded, so this line comes from the failed starts in the loop above.
    EXPECT_TRUE(logText().contains(QStringLiteral("Starting up Jox Uploader.. FAILED")));
}

TEST_F(UploaderStart, MissingDatabaseOrSystemParametersFailTheStart)
{
    RecordingPrompter prompter;
    ASSERT_TRUE(kiosk.execute(QStringLiteral("DELETE FROM SYSTEM_PARAM")));
    EXPECT_FALSE(start());
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.first().text,
              QStringLiteral("System Parameters retrieval failed. \r\nPlease consult with your system administrator for "
                             "further action."));

    window.reset();
    site.setIni(QStringLiteral("CONNECTION"), QStringLiteral("Database"), QStringLiteral("Missing.db"));
    window = std::make_unique<frmUpload>(std::make_unique<modUpload>(site.path(), std::make_unique<FakePinger>(), timings));
    EXPECT_FALSE(start());
    // Still the one box from the first half: a database that cannot be opened is reported in the
    // log and the status text, without a message box.
    EXPECT_EQ(prompter.boxes.size(), 1);
    EXPECT_TRUE(logText().contains(QStringLiteral("Procedure: Init")));
    EXPECT_EQ(window->statusText(), QStringLiteral("Jox Uploader start FAILED"));
}

TEST_F(UploaderStart, StopRequestIsNotAnsweredWhileCanWorkIsFalse)
{
    ASSERT_TRUE(start());
    queueRow(0, QStringLiteral("HTUP05"), QStringLiteral("999"));
    setNamed(QStringLiteral("CanWork"), QStringLiteral("False"));
    // Two ticks show that the request is neither answered nor lost while work is forbidden; the
    // first tick after CanWork turns true answers it.
    tick();
    tick();
    EXPECT_TRUE(answer(QStringLiteral("MSGQUEUE"), 0).status.isEmpty());
    EXPECT_FALSE(window->closedDown());

    setNamed(QStringLiteral("CanWork"), QStringLiteral("True"));
    tick();
    EXPECT_EQ(answer(QStringLiteral("MSGQUEUE"), 0).status, QStringLiteral("907YN"));
    EXPECT_EQ(answer(QStringLiteral("MSGQUEUE_BAK"), 0).status, QStringLiteral("907YN"));
    // The time comes from the fake clock, which has not moved since the fixture set it to
    // 10:00:00.
    EXPECT_EQ(answer(QStringLiteral("MSGQUEUE"), 0).processDt, QStringLiteral("2026-03-02 10:00:00"));
    EXPECT_TRUE(window->closedDown());
    EXPECT_TRUE(logText().contains(QStringLiteral(" - Closing Jox Uploader..\r\n")));
}

TEST_F(UploaderStart, RunningTextShowsOnEveryFifthTickWhileReady)
{
    ASSERT_TRUE(start());
    QStringList shown;
    for (int i = 0; i < 10; ++i) {
        // The text is cleared before each tick, so what is read afterwards was shown by that tick.
        // Indexes 4 and 9 are the fifth and tenth ticks.
        window->DisplayStatus(QString());
        tick();
        shown << window->statusText();
    }
    // Nothing queued: every tick finds nothing and stays ready.
    EXPECT_EQ(shown.count(QStringLiteral("Running .. ")), 2);
    EXPECT_EQ(shown.at(4), QStringLiteral("Running .. "));
    EXPECT_EQ(shown.at(9), QStringLiteral("Running .. "));
}

TEST_F(UploaderStart, ResetRemovesOnlyTheControlRowOfTheQueue)
{
    ASSERT_TRUE(start());
    window->Reset_Click(); // nothing there: nothing changes
    queueRow(0, QStringLiteral("HTUP05"), QStringLiteral("999"));
    queueRow(1, readyFile(QStringLiteral("B.ZIP")));
    window->Reset_Click();
    EXPECT_FALSE(answer(QStringLiteral("MSGQUEUE"), 0).found);
    // The reset works on the queue table alone; the backup keeps its copy of the control row.
    EXPECT_TRUE(answer(QStringLiteral("MSGQUEUE_BAK"), 0).found);
    EXPECT_TRUE(answer(QStringLiteral("MSGQUEUE"), 1).found);
}

// Only a live uploader of this machine holds the lock: one a power cut left
// empty, or one of another machine, does not keep the batches waiting.
TEST_F(UploaderStart, ALockFileNoLiveUploaderOfThisMachineHoldsDoesNotStopTheStart)
{
    // This process is certainly alive, so with its number in the file only the other machine's
    // name can show that the lock is a leftover.
    const QByteArray ownPid = QByteArray::number(QCoreApplication::applicationPid());
    for (const QByteArray &leftover : { QByteArray(), ownPid + "\nzarnUpload\nanother-machine.example\n" }) {
        SCOPED_TRACE(leftover.toStdString());
        // On the second pass the window of the first still holds the lock, and it has to let go
        // before the leftover file is written in its place.
        window->releaseInstanceLock();
        window = std::make_unique<frmUpload>(std::make_unique<modUpload>(site.path(), std::make_unique<FakePinger>(), timings));
        QFile lock(site.path() + QStringLiteral("zarnUpload.lock"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write(leftover);
        lock.close();
        EXPECT_TRUE(start());
        EXPECT_TRUE(window->timerRunning());
        EXPECT_TRUE(logText().contains(QStringLiteral("did not end cleanly"))) << logText().toStdString();
    }
}
