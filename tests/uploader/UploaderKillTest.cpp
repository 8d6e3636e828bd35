#include "UploaderFixture.h"

#include "platform/WaitUntil.h"
#include "tests/support/ZipContent.h"
#include "tools/certs/TestCertificates.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <zip.h>

namespace {

const QString KillBatch = QStringLiteral("02032601000008");
const QByteArray KillCard = "4921875959750987";
const QByteArray KillCardXml = "<?xml version=\"1.0\"?>\r\n<Batch>\r\n<DepAccount>" + KillCard
    + "</DepAccount>\r\n<Cheque>0241234567890</Cheque>\r\n</Batch>\r\n";

bool writeKillBatchZip(const QString &fileName)
{
    int error = 0;
    zip_t *zip
        = zip_open(QFile::encodeName(fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    const QByteArray picture(3000, '\xd8');
    const QList<std::pair<QString, QByteArray>> entries
        = { { KillBatch + QStringLiteral(".xml"), KillCardXml },
              { KillBatch + QStringLiteral("F01.jpg"), picture } };
    for (const auto &[name, content] : entries) {
        zip_source_t *source
            = zip_source_buffer(zip, content.constData(), zip_uint64_t(content.size()), 0);
        if (!source || zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
    }
    return zip_close(zip) == 0;
}

// The real zarnUpload on a site with one card payment's batch queued, killed
// from outside (the kill shim, SIGKILL) just before its n-th change to a
// file, for every change from its start to the batch's keeping, then started
// again: the batch always ends acknowledged and kept, masked, and no file
// of the site is left with the whole number.
class UploaderKill : public UploaderFixture
{
protected:
    void SetUp() override
    {
        UploaderFixture::SetUp();
        serveTheRealProgram();
    }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
        UploaderFixture::TearDown();
    }

    QString zipInReady() const { return readyFolder() + KillBatch + QStringLiteral(".ZIP"); }
    QString zipInDone() const { return doneFolder() + KillBatch + QStringLiteral(".ZIP"); }

    // The batch queued and nothing sent yet.
    void prepare()
    {
        for (const char *table : { "MSGQUEUE", "MSGQUEUE_BAK" })
            ASSERT_TRUE(
                kiosk.execute(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table))));
        setReadPosition(1);
        setNamed(QStringLiteral("LASTQUEUEDID"), QStringLiteral("0"));
        setNamed(QStringLiteral("AmIWork"), QStringLiteral("False"));
        QDir(doneFolder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(doneFolder()));
        QFile::remove(site.path() + QStringLiteral("zarnUpload.lock"));
        ASSERT_TRUE(writeKillBatchZip(zipInReady()));
        queueRow(1, zipInReady());
        ASSERT_EQ(kiosk
                      .query(QStringLiteral(
                          "SELECT COUNT(*) FROM MSGQUEUE_BAK WHERE PROCESS_STATUS IS NOT NULL"))
                      .field(0)
                      .toInt(),
            0);
        ASSERT_EQ(
            kiosk.query(QStringLiteral("SELECT COUNT(*) FROM MSGQUEUE_BAK")).field(0).toInt(), 1);
    }

    bool kept()
    {
        return !QFile::exists(zipInReady()) && QFile::exists(zipInDone())
            && answer(QStringLiteral("MSGQUEUE"), 1)
                   .status.startsWith(QStringLiteral("000NN") + KillBatch)
            && named(QStringLiteral("LASTQUEUEDID")) == QLatin1String("0");
    }

    // Runs the program, killed before its killAt-th change (0: never). True
    // when it was killed; otherwise it is stopped once the batch is kept.
    bool run(int killAt)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("ZARN_CERT_DIR"));
        environment.remove(QStringLiteral("ZARN_HOME"));
        environment.insert(QStringLiteral("ZARN_AUTOANSWER"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (killAt > 0) {
            environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ZARN_KILL_SHIM));
            environment.insert(QStringLiteral("ZARN_TEST_KILL_AT"), QString::number(killAt));
        }
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zarnUpload"),
            { QStringLiteral("--home"), site.path(), QStringLiteral("/run") });
        EXPECT_TRUE(program.waitForStarted(10000));
        const bool ended
            = waitUntil([&] { return program.state() == QProcess::NotRunning || kept(); }, 30000);
        EXPECT_TRUE(ended) << "killed at " << killAt << ": the batch is not kept\n"
                           << logText().toStdString();
        if (program.state() == QProcess::NotRunning)
            return program.exitStatus() == QProcess::CrashExit;
        program.terminate();
        EXPECT_TRUE(waitUntil([&] { return program.state() == QProcess::NotRunning; }, 30000));
        return false;
    }

    // Every file of the site holding the whole number, zips unpacked. The
    // database's files are left to its connection: closing another
    // descriptor on them would drop this process's locks on the database.
    QStringList filesWithTheWholeNumber() const
    {
        QStringList found;
        const QString database = QFileInfo(site.databaseFile()).absoluteFilePath();
        for (QDirIterator it(site.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
             it.hasNext();) {
            const QString path = it.next();
            if (QFileInfo(path).absoluteFilePath().startsWith(database))
                continue;
            QFile file(path);
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(KillCard))
                found << path;
            const QMap<QString, QByteArray> entries = zipContent(path);
            for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry)
                if (entry.value().contains(KillCard))
                    found << path + QLatin1Char('/') + entry.key();
        }
        return found;
    }

    QProcess program;
};

} // namespace

// The kill points are shared out among a few tests that ctest runs side by
// side: shard k kills at changes k+1, k+1+Shards, ... until a run goes
// through by itself.
constexpr int Shards = 6;

class UploaderKillShard : public UploaderKill, public ::testing::WithParamInterface<int>
{
};

TEST_P(UploaderKillShard, AKillAtAnyChangeFromTheStartToTheKeepingLeavesTheBatchKeptAndMasked)
{
    int killed = 0;
    for (int n = GetParam() + 1;; n += Shards) {
        ASSERT_LT(n, 2000) << "the uploader was still being killed";
        prepare();
        if (!run(n)) {
            // No n-th change: the run went through by itself.
            EXPECT_EQ(filesWithTheWholeNumber(), QStringList());
            break;
        }
        ++killed;
        ASSERT_FALSE(run(0)) << "killed at change " << n;
        ASSERT_TRUE(kept()) << "killed at change " << n << ": "
                            << answer(QStringLiteral("MSGQUEUE"), 1).status.toStdString() << "|"
                            << named(QStringLiteral("LASTQUEUEDID")).toStdString() << "|"
                            << QFile::exists(zipInReady()) << QFile::exists(zipInDone()) << "\n"
                            << logText().toStdString();
        EXPECT_EQ(zipContent(zipInDone()).value(KillBatch + QStringLiteral(".xml")),
            QByteArray(KillCardXml).replace(KillCard, "492187******0987"))
            << "killed at change " << n;
        EXPECT_EQ(filesWithTheWholeNumber(), QStringList()) << "killed at change " << n;
    }
    EXPECT_GT(killed, 20 / Shards);
    EXPECT_GE(jox.uploads().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Shards, UploaderKillShard, ::testing::Range(0, Shards));
