#include "UploaderFixture.h"

#include "kiosk/foundation/TextFunctions.h"

#include <QFile>

namespace {

HostReplyStep status(int httpStatus)
{
    return HostReplyStep::withText("server error", httpStatus);
}

HostReplyStep ack(const QByteArray &text)
{
    return HostReplyStep::withText(text);
}

enum class Where { Ready, Done, Gone };

struct UploadCase
{
    const char *name;
    QList<HostReplyStep> answers;
    bool vanished;       // the file is gone before the upload
    bool marker;         // the row names a ".WTF" marker
    int sends;           // what the simulator received
    QString statusStart; // the start of PROCESS_STATUS; "909" answers are checked whole
    bool lastQueuedIsRow; // LASTQUEUEDID holds the row's position afterwards (else "0")
    bool readyAfter;
    Where file;
    int pings;
    const char *logLine;
};

const QString BatchName = QStringLiteral("CQ20260302_01_000007.ZIP");

QList<UploadCase> uploadCases()
{
    return {
        { "TwoFailedSends", { status(500), status(503) }, false, false, 2, QStringLiteral("909NY"), true, false,
          Where::Ready, 3, "File not uploaded ... %1 , Retry: 2, Return code: 503" },
        { "RefusedWithRetryThreeTimes", { ack("101NYREFUSED") }, false, false, 3, QStringLiteral("101NYREFUSED"),
          true, false, Where::Ready, 4, "Perform retrying: 3" },
        { "RefusedWithoutRetry", { ack("102NNREFUSED") }, false, false, 1, QStringLiteral("102NNREFUSED"), true,
          false, Where::Ready, 2, "File not uploaded ... %1 , Return code: 102" },
        { "Acknowledged", {}, false, false, 1, QStringLiteral("000NNCQ20260302_01_"), false, true, Where::Done, 1,
          "File uploaded ... %1" },
        { "FailedSendThenRefusedThenAcknowledged", { status(500), ack("101NYAGAIN"), ack("000NN{BATCH}") }, false,
          false, 3, QStringLiteral("000NNCQ20260302_01_"), false, true, Where::Done, 3, "Perform retrying: 2" },
        { "EmptyAcknowledgementIsAFailure", { ack("") }, false, false, 2, QStringLiteral("909NY"), true, false,
          Where::Ready, 3, "Upload Acknowledgement not recognised ... %1 , Retry: 2" },
        { "UnknownAcknowledgementIsAFailure", { ack("999XXWHAT") }, false, false, 2, QStringLiteral("909NY"), true,
          false, Where::Ready, 3, "Upload Acknowledgement not recognised ... %1 , Retry: 1" },
        { "AcknowledgementOfAnotherBatchIsAFailure", { ack("000NNCQ20260302_02_") }, false, false, 2,
          QStringLiteral("909NY"), true, false, Where::Ready, 3,
          "Upload Acknowledgement names another batch ... %1 , Retry: 2" },
        { "VanishedFile", {}, true, false, 0, QStringLiteral("909NY"), false, true, Where::Gone, 3,
          "ZipFile Not Exists ... %1" },
        { "MarkerRow", {}, false, true, 0, QStringLiteral("909YN"), false, false, Where::Ready, 0, "WTF EXIST" },
    };
}

class JoxUpload : public UploaderFixture, public ::testing::WithParamInterface<UploadCase>
{
};

} // namespace

TEST_P(JoxUpload, SendsAnswersAndMovesAsTheHostAnswers)
{
    const UploadCase &c = GetParam();
    ASSERT_TRUE(start());
    JoxScenario scenario;
    scenario.uploads = c.answers;
    jox.setScenario(scenario);
    const QString name = c.marker ? QStringLiteral("CQ20260302_01_000007.WTF") : BatchName;
    const QString file = readyFile(name, QByteArray(5000, 'z'));
    if (c.vanished)
        QFile::remove(file);
    setNamed(QStringLiteral("LASTQUEUEDID"), QStringLiteral("0"));
    queueRow(7, file);
    setReadPosition(7);
    QFile old(doneFolder() + name); // an earlier file of the same name in the Done folder
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    const int echoesBefore = pinger->echoes;

    tick();

    EXPECT_EQ(jox.uploads().size(), c.sends);
    for (const JoxSim::Upload &upload : jox.uploads())
        EXPECT_EQ(upload.body, QByteArray(5000, 'z'));
    const QString expected = c.statusStart.startsWith(QLatin1String("909"))
        ? (c.statusStart + FixWidth(file, 75, 1)).trimmed()
        : c.statusStart;
    for (const QString &table : { QStringLiteral("MSGQUEUE"), QStringLiteral("MSGQUEUE_BAK") }) {
        const Answer row = answer(table, 7);
        EXPECT_TRUE(row.status.startsWith(expected)) << table.toStdString() << ": " << row.status.toStdString();
        EXPECT_EQ(row.indicator, QStringLiteral("KV"));
    }
    EXPECT_EQ(named(QStringLiteral("LASTQUEUEDID")), c.lastQueuedIsRow ? QStringLiteral("7") : QStringLiteral("0"));
    EXPECT_EQ(window->upload().ready(), c.readyAfter);
    EXPECT_FALSE(window->upload().busy());
    EXPECT_EQ(named(QStringLiteral("AmIWork")), QStringLiteral("False"));
    EXPECT_EQ(readPosition(), 8);
    EXPECT_EQ(QFile::exists(file), c.file == Where::Ready);
    if (c.file == Where::Done) {
        QFile done(doneFolder() + name);
        ASSERT_TRUE(done.open(QIODevice::ReadOnly));
        EXPECT_EQ(done.readAll(), QByteArray(5000, 'z'));
    }
    EXPECT_EQ((pinger->echoes - echoesBefore) / HostReachability::EchoCount, c.pings);
    EXPECT_TRUE(logText().contains(QString::fromLatin1(c.logLine).replace(QStringLiteral("%1"), file))) << logText().toStdString();
    if (!c.marker) {
        EXPECT_EQ(window->statusText().trimmed(), answer(QStringLiteral("MSGQUEUE"), 7).status);
    }
}

INSTANTIATE_TEST_SUITE_P(Scripted, JoxUpload, ::testing::ValuesIn(uploadCases()),
                         [](const ::testing::TestParamInfo<UploadCase> &info) { return std::string(info.param.name); });

using JoxUploadAddress = UploaderFixture;

TEST_F(JoxUploadAddress, HostSeesTheUploadAddressWithMachineIdAndFileNameEncoded)
{
    ASSERT_TRUE(kiosk.execute(QStringLiteral("UPDATE SYSTEM_PARAM SET MACH_ID = ?, SPLIT_DEP = 1"),
                              { QStringLiteral("01&x=1") }));
    ASSERT_TRUE(start());
    const QString file = readyFile(QStringLiteral("CQ 1&deviceid=99#.ZIP"));
    queueRow(1, file);
    tick();
    ASSERT_EQ(jox.uploads().size(), 1);
    const JoxSim::Upload upload = jox.uploads().first();
    EXPECT_EQ(upload.path, QByteArray("/app/"));
    EXPECT_EQ(upload.rawQuery,
              QByteArray("chqdep%3Fdeviceid=01%26x%3D1&filename=CQ%201%26deviceid%3D99%23.ZIP&&splitdeposit=Y"));
    EXPECT_EQ(upload.fileName, QStringLiteral("CQ 1&deviceid=99#.ZIP"));

    // A "%" of the name itself reaches the host as that character.
    queueRow(2, readyFile(QStringLiteral("100%41.ZIP")));
    tick();
    ASSERT_EQ(jox.uploads().size(), 2);
    EXPECT_EQ(jox.uploads().at(1).rawQuery,
              QByteArray("chqdep%3Fdeviceid=01%26x%3D1&filename=100%2541.ZIP&&splitdeposit=Y"));
    EXPECT_EQ(jox.uploads().at(1).fileName, QStringLiteral("100%41.ZIP"));

    ASSERT_TRUE(kiosk.execute(QStringLiteral("UPDATE SYSTEM_PARAM SET MACH_ID = '01', SPLIT_DEP = 0")));
    window.reset();
    window = std::make_unique<frmUpload>(std::make_unique<modUpload>(site.path(), std::make_unique<FakePinger>(), timings));
    ASSERT_TRUE(start());
    queueRow(3, readyFile(BatchName));
    tick();
    ASSERT_EQ(jox.uploads().size(), 3);
    EXPECT_EQ(jox.uploads().at(2).rawQuery,
              QByteArray("chqdep%3Fdeviceid=01&filename=CQ20260302_01_000007.ZIP&&splitdeposit=N"));
}

using JoxUploadRetry = UploaderFixture;

TEST_F(JoxUploadRetry, AFailedUploadIsTriedAgainAfterAGrowingPause)
{
    timings.firstRetryPauseSecs = 30;
    timings.longestRetryPauseSecs = 100;
    window = std::make_unique<frmUpload>(std::make_unique<modUpload>(site.path(), std::make_unique<FakePinger>(), timings));
    ASSERT_TRUE(start());
    jox.setScenario(uploadAnswers({ ack("102NNREFUSED") }));
    const QString file = readyFile(BatchName);
    queueRow(1, file);

    const int expectedPauses[] = { 30, 60, 100, 100 };
    int sends = 0;
    for (const int pause : expectedPauses) {
        SCOPED_TRACE(pause);
        tick(); // takes the row (again) and is refused
        EXPECT_EQ(jox.uploads().size(), ++sends);
        EXPECT_EQ(window->upload().retryPauseSecs(), pause);
        clock.advanceSecs(pause - 1);
        tick();
        EXPECT_EQ(window->statusText(), QStringLiteral("Uploader paused."));
        EXPECT_EQ(jox.uploads().size(), sends);
        clock.advanceSecs(1);
    }

    jox.setScenario({});
    tick();
    EXPECT_EQ(jox.uploads().size(), ++sends);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(window->upload().retryPauseSecs(), 0);
    EXPECT_EQ(named(QStringLiteral("LASTQUEUEDID")), QStringLiteral("0"));
}

TEST_F(JoxUploadRetry, CanWorkTurnedOffAndOnTakesTheKeptRowAtOnce)
{
    ASSERT_TRUE(start());
    jox.setScenario(uploadAnswers({ ack("102NNREFUSED"), ack("000NN{BATCH}") }));
    queueRow(1, readyFile(BatchName));
    tick();
    EXPECT_EQ(jox.uploads().size(), 1);
    setNamed(QStringLiteral("CanWork"), QStringLiteral("False"));
    tick();
    EXPECT_EQ(window->statusText(), QStringLiteral("Uploader stopped."));
    setNamed(QStringLiteral("CanWork"), QStringLiteral("True"));
    tick();
    EXPECT_EQ(jox.uploads().size(), 2);
    EXPECT_EQ(answer(QStringLiteral("MSGQUEUE"), 1).status.left(3), QStringLiteral("000"));
}
