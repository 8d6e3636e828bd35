#include "E2eFixture.h"
#include "platform/WaitUntil.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace {

// Long enough for both programs to be killed while Jox holds the batch.
constexpr int HeldAnswerMs = 90000;

// The test adopts the programs' orphans and reaps them only when it says so,
// as an init that is slow to reap would: a killed uploader stays a zombie
// for as long as the test wants.
class AdoptedOrphans
{
public:
    AdoptedOrphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~AdoptedOrphans()
    {
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
        for (const pid_t pid : std::as_const(m_pids)) {
            ::kill(pid, SIGKILL);
            waitUntil([pid] { return ::waitpid(pid, nullptr, WNOHANG) != 0; }, 10000);
        }
    }
    // Ended and reaped at the end.
    void reapLater(pid_t pid) { m_pids << pid; }

private:
    QList<pid_t> m_pids;
};

bool isZombie(pid_t pid)
{
    const QByteArray stat = fileBytes(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype afterName = stat.lastIndexOf(')');
    return afterName > 0 && stat.mid(afterName + 2, 1) == "Z";
}

QString uploaderLog(const QString &site)
{
    QString text;
    const QDir logs(site + QStringLiteral("Logs"));
    for (const QString &name :
        logs.entryList({ QStringLiteral("Jox*.Log") }, QDir::Files, QDir::Name))
        text += QString::fromUtf8(fileBytes(logs.filePath(name)));
    return text;
}

} // namespace

// Both programs are killed while Jox holds the batch, and the kiosk is started
// again at once, while the killed uploader is not yet reaped: the uploader the
// kiosk starts takes its lock, tells that the last run did not end cleanly,
// and sends the batch again.
TEST_F(E2eTest, BothProgramsKilledAndTheKioskStartedAgainAtOnceUploadTheBatch)
{
    AdoptedOrphans orphans;
    JoxScenario jox;
    HostReplyStep slow;
    slow.delayMs = HeldAnswerMs;
    jox.uploads = { slow, HostReplyStep() };
    startAll({ { OtherBankCheque, OwnBankCheque } }, OneCardDepositCustomer, {}, jox);

    ASSERT_TRUE(rig->waitUntil(
        [&] { return !rig->jox().uploads().isEmpty() || !rig->kioskRunning(); }, DepositLimitMs))
        << "the batch does not reach Jox\n"
        << diagnosis();
    ASSERT_TRUE(rig->kioskRunning());
    const pid_t uploader = pid_t(rig->uploaderPid());
    ASSERT_NE(uploader, 0);
    orphans.reapLater(uploader);
    ASSERT_EQ(::kill(uploader, SIGKILL), 0);
    rig->killKiosk();
    ASSERT_TRUE(rig->waitUntil([&] { return isZombie(uploader); }, 10000))
        << "the uploader did not die";
    const QString logBefore = uploaderLog(rig->site());

    QString error;
    rig->stopScanner();
    ASSERT_TRUE(rig->startScanner(scannerScenario({}), &error)) << error.toStdString();
    ASSERT_TRUE(rig->startKiosk(QByteArray("{}"), &error)) << error.toStdString();
    EXPECT_TRUE(isZombie(uploader)) << "the killed uploader was reaped before the restart";

    ASSERT_TRUE(rig->waitUntil(
        [&] { return rig->value(QStringLiteral("SELECT JOX_SENT FROM TRANS_HEAD")).toInt() == 1; },
        DepositLimitMs))
        << "the batch does not reach Jox after the restart\n"
        << uploaderLog(rig->site()).mid(logBefore.size()).toStdString();
    EXPECT_EQ(rig->jox().uploads().size(), 2);

    const QString logAfter = uploaderLog(rig->site()).mid(logBefore.size());
    EXPECT_FALSE(logAfter.contains(QStringLiteral("is currently running on the other window")))
        << logAfter.toStdString();
    EXPECT_TRUE(logAfter.contains(
        QStringLiteral("The last run did not end cleanly: zarnUpload.lock was left behind")))
        << logAfter.toStdString();
    if (const qint64 restarted = rig->uploaderPid())
        orphans.reapLater(pid_t(restarted));
}
