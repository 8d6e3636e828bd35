/*
 * Runs the duskel link against the simulated jox host and checks what a transfer leaves behind:
 * the return value, the link state, the error text, and the written file or the upload the host
 * recorded. A test gives jox a scenario where it needs one, opens the link, then usually calls
 * download() or upload(), which set the URL and the file name before the transfer. Return values
 * come from three sources: libcurl results such as PartialBody, HTTP statuses such as 404, and
 * system errors such as ENOENT.
 */
#include "LinkTestSupport.h"

#include <QFile>
#include <QRandomGenerator>

namespace {
QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // bounded(256) yields 0 to 255, so zero bytes and line ends can turn up and a transfer that
    // treated the content as text would show.
    for (char &byte : bytes)
        byte = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return bytes;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // The marker keeps a missing file apart from an empty one. EmptyBodyMakesAnEmptyFile expects
    // no bytes and would otherwise pass with the file gone.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed ASSERT leaves only this helper; the calling test goes on with the failure recorded.
    // The bytes are flushed when file is destroyed on return, before the link reads them.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class DuskelLink : public LinkTest
{
protected:
    qint32 download(const QString &fileName, const QString &target)
    {
        // openDuskel() sets POST, so the switch to GET has to come after it. upload() sets no
        // method and relies on that POST.
        duskel->setMethod(QStringLiteral("GET"));
        duskel->setObjectURL(QStringLiteral("/jox/tc?deviceid=0001&filename=") + fileName);
        duskel->setFilename(target);
        return duskel->DownloadFile();
    }

    qint32 upload(const QString &path)
    {
        // Section -1 is the text after the last slash: /tmp/x/B.zip is announced to the host as
        // B.zip.
        duskel->setObjectURL(QStringLiteral("/jox/?dep?deviceid=0001&filename=")
                             + path.section(u'/', -1) + QStringLiteral("&&splitdeposit=N"));
        duskel->setFilename(path);
        return duskel->UploadFile();
    }
};

// The parameter is the size of the uploaded file in bytes.
class DuskelUploadSize : public DuskelLink, public ::testing::WithParamInterface<int>
{
};
} // namespace

TEST_F(DuskelLink, DownloadsAParameterFileByteForByte)
{
    JoxScenario scenario;
    scenario.files.insert(QStringLiteral("KV_CQ_TC.DAT"), randomBytes(10000));
    jox.setScenario(scenario);
    ASSERT_EQ(openDuskel(jox.port()), 0);

    const QString target = work.filePath(QStringLiteral("KV_CQ_TC.DAT"));
    ASSERT_EQ(download(QStringLiteral("KV_CQ_TC.DAT"), target), 0);
    EXPECT_EQ(readFile(target), scenario.files.value(QStringLiteral("KV_CQ_TC.DAT")));
    EXPECT_EQ(duskel->ErrorDesc(), QStringLiteral("10000 bytes successfully downloaded."));
    EXPECT_EQ(duskel->CommStatus(), LinkControl::LinkReady);
}

TEST_F(DuskelLink, EmptyBodyMakesAnEmptyFile)
{
    JoxScenario scenario;
    scenario.files.insert(QStringLiteral("EMPTY.DAT"), QByteArray());
    jox.setScenario(scenario);
    ASSERT_EQ(openDuskel(jox.port()), 0);

    const QString target = work.filePath(QStringLiteral("EMPTY.DAT"));
    // The 12 old bytes must be gone afterwards, so a download has to truncate its target even when
    // no byte arrives.
    writeFile(target, "old contents");
    ASSERT_EQ(download(QStringLiteral("EMPTY.DAT"), target), 0);
    EXPECT_EQ(readFile(target), QByteArray());
    EXPECT_EQ(duskel->ErrorDesc(), QStringLiteral("0 bytes successfully downloaded."));
}

TEST_F(DuskelLink, BrokenBodyFailsAndKeepsWhatArrivedThenTheNextDownloadWorks)
{
    JoxScenario scenario;
    HostReplyStep cut = HostReplyStep::withText(QByteArray(3000, 'b'));
    cut.fault = HostFault::CutBody;
    // downloadFaults is keyed by file name, so the cut hits BROKEN.DAT alone and GOOD.DAT is
    // served normally over the same link.
    scenario.downloadFaults.insert(QStringLiteral("BROKEN.DAT"), cut);
    scenario.files.insert(QStringLiteral("GOOD.DAT"), "good");
    jox.setScenario(scenario);
    ASSERT_EQ(openDuskel(jox.port()), 0);

    const QString broken = work.filePath(QStringLiteral("BROKEN.DAT"));
    EXPECT_EQ(download(QStringLiteral("BROKEN.DAT"), broken), PartialBody);
    // 1500 of the 3000 bytes arrive before the cut, and the partial file stays on disk. A caller
    // must go by the return value, not by whether the file exists.
    EXPECT_EQ(readFile(broken), QByteArray(1500, 'b'));
    // A broken body leaves the link ready and the error text empty, so the return value is the one
    // sign of failure here.
    EXPECT_EQ(duskel->CommStatus(), LinkControl::LinkReady);
    EXPECT_EQ(duskel->ErrorDesc(), QString());

    const QString good = work.filePath(QStringLiteral("GOOD.DAT"));
    EXPECT_EQ(download(QStringLiteral("GOOD.DAT"), good), 0);
    EXPECT_EQ(readFile(good), QByteArray("good"));
}

TEST_F(DuskelLink, UnknownFileIsAStatusErrorWithColonAndClosesTheLink)
{
    ASSERT_EQ(openDuskel(jox.port()), 0);
    const QString target = work.filePath(QStringLiteral("NONE.DAT"));
    // The HTTP status itself is the return value. Unlike a broken body, it also moves the link to
    // LinkRequestFailed and creates no target file.
    EXPECT_EQ(download(QStringLiteral("NONE.DAT"), target), 404);
    EXPECT_EQ(duskel->CommStatus(), LinkControl::LinkRequestFailed);
    EXPECT_EQ(duskel->ErrorDesc(), QStringLiteral("HTTP Status Error: 404"));
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(DuskelLink, TargetThatCannotBeCreatedReturnsTheSystemError)
{
    JoxScenario scenario;
    scenario.files.insert(QStringLiteral("KV_CQ_TC.DAT"), "data");
    jox.setScenario(scenario);
    ASSERT_EQ(openDuskel(jox.port()), 0);
    // The folder "missing" is never created under work, so opening the target fails with ENOENT.
    // This local failure leaves the link ready.
    EXPECT_EQ(download(QStringLiteral("KV_CQ_TC.DAT"), work.filePath(QStringLiteral("missing/KV_CQ_TC.DAT"))), ENOENT);
    EXPECT_EQ(duskel->CommStatus(), LinkControl::LinkReady);
}

TEST_F(DuskelLink, LinkTestAnswerComesAsAFile)
{
    ASSERT_EQ(openDuskel(jox.port()), 0);
    // The properties are set by hand because download() would build a /jox/tc URL with a filename
    // in it.
    duskel->setMethod(QStringLiteral("GET"));
    duskel->setObjectURL(QStringLiteral("/jox/lt?deviceid=0001&sendfile=Y"));
    const QString target = work.filePath(QStringLiteral("LinkTest.ACK"));
    duskel->setFilename(target);
    ASSERT_EQ(duskel->DownloadFile(), 0);
    EXPECT_TRUE(readFile(target).startsWith("000NNLINK TEST OK"));
}

TEST_P(DuskelUploadSize, ArrivesByteExactAndTheAcknowledgementIsRead)
{
    const QByteArray content = randomBytes(GetParam());
    const QString path = work.filePath(QStringLiteral("KV20260301_0001_01.zip"));
    writeFile(path, content);
    ASSERT_EQ(openDuskel(jox.port()), 0);

    ASSERT_EQ(upload(path), 0) << duskel->ErrorDesc().toStdString();
    const QList<JoxSim::Upload> uploads = jox.uploads();
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads.first().body, content);
    EXPECT_EQ(uploads.first().fileName, QStringLiteral("KV20260301_0001_01.zip"));
    // The acknowledgement carries the first 14 characters of the name, KV20260301_000. Padding
    // both sides to 80 makes the comparison hold whether or not the link drops trailing spaces.
    EXPECT_EQ(duskel->UploadAck().leftJustified(80), QStringLiteral("000NNKV20260301_000").leftJustified(80));
    EXPECT_EQ(duskel->CommStatus(), LinkControl::LinkReady);
}

// 0 and 1 are the smallest bodies, and 1 << 20 is 1048576 bytes.
INSTANTIATE_TEST_SUITE_P(Sizes, DuskelUploadSize, ::testing::Values(0, 1, 1418, 5000, 1 << 20));

TEST_F(DuskelLink, UploadRefusedByStatusClosesTheLinkAndTheNextUploadReconnects)
{
    JoxScenario scenario;
    // The replies are used in order, one per upload: the first gets status 503, the second an
    // ordinary answer.
    scenario.uploads = { HostReplyStep::withText("busy", 503), HostReplyStep::withText("101NYrefused") };
    jox.setScenario(scenario);
    const QString path = work.filePath(QStringLiteral("B.zip"));
    writeFile(path, "zip");
    ASSERT_EQ(openDuskel(jox.port()), 0);

    EXPECT_EQ(upload(path), 503);
    EXPECT_EQ(duskel->CommStatus(), LinkControl::LinkRequestFailed);
    // Upload puts no colon or space before the status, while download reports "HTTP Status Error:
    // 404". The two texts must stay different.
    EXPECT_EQ(duskel->ErrorDesc(), QStringLiteral("HTTP Status Error503"));
    // The body "busy" came with an error status, so it is not taken as an acknowledgement.
    EXPECT_EQ(duskel->UploadAck(), QString());

    // No second Open() is needed after the failure. The result is 0 although the host's text says
    // refused: it tells of the transfer alone, and the host's verdict has to be read from
    // UploadAck().
    EXPECT_EQ(upload(path), 0);
    EXPECT_EQ(duskel->UploadAck(), QStringLiteral("101NYrefused"));
    EXPECT_EQ(jox.uploads().size(), 2);
}

TEST_F(DuskelLink, MissingUploadFileReturnsTheSystemErrorAndSendsNothing)
{
    ASSERT_EQ(openDuskel(jox.port()), 0);
    // The file is opened before anything goes out, so a missing one never shows up as an empty
    // upload at the host.
    EXPECT_EQ(upload(work.filePath(QStringLiteral("gone.zip"))), ENOENT);
    EXPECT_TRUE(jox.uploads().isEmpty());
}

TEST_F(DuskelLink, HangingAcknowledgementTimesOut)
{
    JoxScenario scenario;
    scenario.uploads = { HostReplyStep::failing(HostFault::Hang) };
    jox.setScenario(scenario);
    const QString path = work.filePath(QStringLiteral("H.zip"));
    writeFile(path, "zip");
    ASSERT_EQ(openDuskel(jox.port()), 0);
    // This must be set before the upload, since the host never completes its answer and the
    // timeout is what ends the wait.
    duskel->setReceiveTimeout(1000);
    EXPECT_EQ(upload(path), TimedOut);
    EXPECT_EQ(duskel->UploadAck(), QString());
}

TEST_F(DuskelLink, LateBoundByDispatchIdAsTheUploaderDoes)
{
    using Id = DuskelCtl::DispId;
    const QString path = work.filePath(QStringLiteral("L.zip"));
    writeFile(path, "late bound");
    // Properties and calls go through numeric ids instead of the typed methods. Host, port,
    // method, URL and file name all have to be in place before the open and upload calls that use
    // them.
    ASSERT_TRUE(duskel->putProperty(Id::DispHostName, QStringLiteral("localhost")));
    ASSERT_TRUE(duskel->putProperty(Id::DispPortNo, int(jox.port())));
    ASSERT_TRUE(duskel->putProperty(Id::DispMethod, QStringLiteral("POST")));
    ASSERT_TRUE(duskel->putProperty(Id::DispObjectURL, QStringLiteral("/jox/?dep?deviceid=0001&filename=L.zip&&splitdeposit=Y")));
    ASSERT_TRUE(duskel->putProperty(Id::DispFilename, path));
    EXPECT_EQ(duskel->invoke(Id::DispOpen).toInt(), 0);
    EXPECT_EQ(duskel->invoke(Id::DispUploadFile).toInt(), 0);
    // The name L.zip comes back as L followed by padding, without its extension.
    EXPECT_TRUE(duskel->invoke(Id::DispUploadAck).toString().startsWith(QStringLiteral("000NNL ")));
    duskel->invoke(Id::DispClose);
    EXPECT_EQ(duskel->invoke(Id::DispCommStatus).toInt(), LinkControl::LinkClosed);
    // value(0) gives a default entry when nothing arrived, so the comparison fails instead of
    // reading past the list.
    EXPECT_EQ(jox.uploads().value(0).body, QByteArray("late bound"));
    // Callers bind by these numbers, so renumbering breaks them. A name the control does not
    // offer, such as the corvane link's SendMessage, gives -1.
    EXPECT_EQ(duskel->dispIdOfName(QStringLiteral("DownloadFile")), 22);
    EXPECT_EQ(duskel->dispIdOfName(QStringLiteral("DeleteCert")), 21);
    EXPECT_EQ(duskel->dispIdOfName(QStringLiteral("SendMessage")), -1);
}
