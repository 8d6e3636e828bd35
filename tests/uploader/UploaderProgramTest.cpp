/*
 * Runs the uploader as a child process and steers it only from outside, through queue rows in the
 * site's database and the system's stop signal. What it did is read back from the database, the
 * simulator's recorded uploads, the folders and the log. The child runs in real time, so results
 * are polled with a time limit instead of being checked at once. Two process members let a test
 * start a second uploader on the same site, during or after the first.
 */
#include "UploaderFixture.h"

#include "platform/WaitUntil.h"
#include "tools/certs/TestCertificates.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// The real zarnUpload program on a site of its own, as the kiosk starts it,
// with the Jox simulator presenting the site's certificates.
class UploaderProgram : public UploaderFixture
{
protected:
    void SetUp() override
    {
        UploaderFixture::SetUp();
        serveTheRealProgram();
    }

    void TearDown() override
    {
        // A failed assertion can leave a child running, so both are ended before the base class
        // takes down the site they work on.
        for (QProcess *process : { &first, &second }) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
        UploaderFixture::TearDown();
    }

    void startProgram(QProcess &process)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Settings inherited from the test program's own environment must not reach the child,
        // which gets its site from --home below.
        environment.remove(QStringLiteral("ZARN_CERT_DIR"));
        environment.remove(QStringLiteral("ZARN_HOME"));
        environment.insert(QStringLiteral("ZARN_AUTOANSWER"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zarnUpload"),
                      { QStringLiteral("--home"), site.path(), QStringLiteral("/run") });
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    QProcess first;
    QProcess second;
};

} // namespace

TEST_F(UploaderProgram, UploadsAQueuedBatchRefusesASecondInstanceAndStopsOnRequest)
{
    const QString file = readyFile(QStringLiteral("CQ20260302_01_000001.ZIP"), QByteArray(20000, 'b'));
    queueRow(1, file);
    startProgram(first);

    EXPECT_TRUE(waitUntil([&] { return answer(QStringLiteral("MSGQUEUE"), 1).indicator == QLatin1String("KV"); }, 30000))
        << logText().toStdString();
    EXPECT_TRUE(answer(QStringLiteral("MSGQUEUE"), 1).status.startsWith(QLatin1String("000NNCQ20260302_01_")));
    ASSERT_EQ(jox.uploads().size(), 1);
    EXPECT_EQ(jox.uploads().first().path, QByteArray("/app/"));
    const QByteArray machineId
        = kiosk.query(QStringLiteral("SELECT MACH_ID FROM SYSTEM_PARAM")).field(0).toString().toLatin1();
    // The query is compared as it was sent, undecoded, so the %3F and the double ampersand are
    // part of what is expected.
    EXPECT_EQ(jox.uploads().first().rawQuery,
              "chqdep%3Fdeviceid=" + machineId + "&filename=CQ20260302_01_000001.ZIP&&splitdeposit=N");
    EXPECT_EQ(jox.uploads().first().body, QByteArray(20000, 'b'));
    // The file's move is waited for separately, since the row's answer can be seen before the file
    // is in the done folder.
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(doneFolder() + QStringLiteral("CQ20260302_01_000001.ZIP")); },
                          10000));

    startProgram(second);
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_NE(second.exitCode(), 0);
    EXPECT_TRUE(logText().contains(QStringLiteral("zarnUpload is currently running on the other window.")));
    EXPECT_EQ(first.state(), QProcess::Running);

    // A stop request is the row at position 0 with HTUP05 and session 999; batches are queued from
    // position 1. Its answer, 907YN, is expected in both the queue and its backup table.
    queueRow(0, QStringLiteral("HTUP05"), QStringLiteral("999"));
    EXPECT_TRUE(waitUntil([&] { return first.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(answer(QStringLiteral("MSGQUEUE"), 0).status, QStringLiteral("907YN"));
    EXPECT_EQ(answer(QStringLiteral("MSGQUEUE_BAK"), 0).status, QStringLiteral("907YN"));
    EXPECT_EQ(answer(QStringLiteral("MSGQUEUE"), 0).indicator, QStringLiteral("KV"));
    EXPECT_TRUE(logText().contains(QStringLiteral(" - Closing Jox Uploader..\r\n")));
}

// The system's stop (SIGTERM) ends the uploader as the kiosk's stop request
// does: it closes down, lets its lock go, and the next start finds nothing
// left behind.
TEST_F(UploaderProgram, EndsCleanlyOnTheSystemsStopSignal)
{
    startProgram(first);
    // The signal is sent only once the start is logged, so that it meets a running uploader and
    // not one still loading.
    ASSERT_TRUE(waitUntil([&] { return logText().contains(QStringLiteral("Starting up Jox Uploader.. OK")); }, 30000))
        << logText().toStdString();

    first.terminate();
    ASSERT_TRUE(waitUntil([&] { return first.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(logText().contains(QStringLiteral(" - Closing Jox Uploader..\r\n"))) << logText().toStdString();

    startProgram(second);
    // Both runs write to the same site's log, so the second start shows as a second copy of the
    // line.
    ASSERT_TRUE(waitUntil([&] { return logText().count(QStringLiteral("Starting up Jox Uploader.. OK")) == 2; }, 30000))
        << logText().toStdString();
    EXPECT_FALSE(logText().contains(QStringLiteral("did not end cleanly"))) << logText().toStdString();
}
