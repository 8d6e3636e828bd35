/*
 * Runs the uploader against a simulated host and checks the outcome everywhere it shows: the
 * requests received, the queue row and its backup, the named values, the files in the Ready and
 * Done folders, and the log. A test scripts the host's answers, puts a file in the Ready folder,
 * queues a row for it and calls tick(), which makes the uploader look at its queue once. Later
 * tests cover the encoding of the address, the pauses between attempts, hostile answers in the
 * log, and the masking of the kept copy.
 */
#include "UploaderFixture.h"

#include "kiosk/foundation/TextFunctions.h"
#include "tests/support/ZipContent.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <zip.h>

#include <utility>

namespace {

HostReplyStep status(int httpStatus)
{
    return HostReplyStep::withText("server error", httpStatus);
}

// An answer with the default HTTP status, so only its text decides the outcome. The simulator puts
// the name of the batch it was sent in the place of {BATCH}.
HostReplyStep ack(const QByteArray &text)
{
    return HostReplyStep::withText(text);
}

// Where the file is after the tick: still in the Ready folder, moved to the Done folder, or
// missing from the Ready folder because the test deleted it.
enum class Where { Ready, Done, Gone };

struct UploadCase
{
    const char *name;
    // Given in order, the last one repeating: a single refusal answers all three sends of
    // RefusedWithRetryThreeTimes. With an empty list the host acknowledges.
    QList<HostReplyStep> answers;
    bool vanished;       // the file is gone before the upload
    bool marker;         // the row names a ".WTF" marker
    int sends;           // what the simulator received
    QString statusStart; // the start of PROCESS_STATUS; "909" answers are checked whole
    bool lastQueuedIsRow; // LASTQUEUEDID holds the row's position afterwards (else "0")
    bool readyAfter;
    Where file;
    // Whole ping tests, not single echoes.
    int pings;
    // %1 stands for the full path of the file.
    const char *logLine;
};

const QString BatchName = QStringLiteral("CQ20260302_01_000007.ZIP");

QList<UploadCase> uploadCases()
{
    // An HTTP failure or an unusable acknowledgement is sent twice and then recorded as 909NY; a
    // 101NY refusal is sent three times, a 102NN refusal once. Where something was sent, there is
    // one ping test for each send, and one more if the upload fails in the end: two failed sends
    // give 3, an acknowledged one gives 1. In the junk case, 5 characters of code, the 14 of
    // CQ20260302_01_ and 61 spaces make exactly 80, so the junk starts right past the limit.
    return {
        { "TwoFailedSends", { status(500), status(503) }, false, false, 2, QStringLiteral("909NY"),
            true, false, Where::Ready, 3, "File not uploaded ... %1 , Retry: 2, Return code: 503" },
        { "RefusedWithRetryThreeTimes", { ack("101NYREFUSED") }, false, false, 3,
            QStringLiteral("101NYREFUSED"), true, false, Where::Ready, 4, "Perform retrying: 3" },
        { "RefusedWithoutRetry", { ack("102NNREFUSED") }, false, false, 1,
            QStringLiteral("102NNREFUSED"), true, false, Where::Ready, 2,
            "File not uploaded ... %1 , Return code: 102" },
        { "Acknowledged", {}, false, false, 1, QStringLiteral("000NNCQ20260302_01_"), false, true,
            Where::Done, 1, "File uploaded ... %1" },
        { "FailedSendThenRefusedThenAcknowledged",
            { status(500), ack("101NYAGAIN"), ack("000NN{BATCH}") }, false, false, 3,
            QStringLiteral("000NNCQ20260302_01_"), false, true, Where::Done, 3,
            "Perform retrying: 2" },
        { "EmptyAcknowledgementIsAFailure", { ack("") }, false, false, 2, QStringLiteral("909NY"),
            true, false, Where::Ready, 3,
            "Upload Acknowledgement not recognised ... %1 , Retry: 2" },
        { "UnknownAcknowledgementIsAFailure", { ack("999XXWHAT") }, false, false, 2,
            QStringLiteral("909NY"), true, false, Where::Ready, 3,
            "Upload Acknowledgement not recognised ... %1 , Retry: 1" },
        { "AcknowledgementOfAnotherBatchIsAFailure", { ack("000NNCQ20260302_02_") }, false, false,
            2, QStringLiteral("909NY"), true, false, Where::Ready, 3,
            "Upload Acknowledgement names another batch ... %1 , Retry: 2" },
        { "AcknowledgementFollowedByJunkIsMalformed",
            { ack("000NN{BATCH}" + QByteArray(61, ' ') + QByteArray(3 * 1024 * 1024, 'j')) }, false,
            false, 2, QStringLiteral("909NY"), true, false, Where::Ready, 3,
            "Upload Acknowledgement malformed, longer than 80 characters ... %1 , Retry: 2" },
        { "AcknowledgementNamingNoBatchIsAFailure", { ack("000N") }, false, false, 2,
            QStringLiteral("909NY"), true, false, Where::Ready, 3,
            "Upload Acknowledgement names no batch ... %1 , Retry: 2" },
        { "VanishedFile", {}, true, false, 0, QStringLiteral("909NY"), false, true, Where::Gone, 3,
            "ZipFile Not Exists ... %1" },
        { "MarkerRow", {}, false, true, 0, QStringLiteral("909YN"), false, false, Where::Ready, 0,
            "WTF EXIST" },
    };
}

// Joins the uploader fixture with the table, so each case gets its own site, host and window.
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
    // A known start value, so that the row's position found there afterwards can only come from
    // this tick.
    setNamed(QStringLiteral("LASTQUEUEDID"), QStringLiteral("0"));
    queueRow(7, file);
    setReadPosition(7);
    // The Done check below reads the new 5000 bytes, so the move has to replace this file and not
    // stop at it.
    QFile old(doneFolder() + name); // an earlier file of the same name in the Done folder
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // Echoes sent during start() are not counted for the case.
    const int echoesBefore = pinger->echoes;

    tick();

    EXPECT_EQ(jox.uploads().size(), c.sends);
    for (const JoxSim::Upload &upload : jox.uploads())
        EXPECT_EQ(upload.body, QByteArray(5000, 'z'));
    // A 909 status is the uploader's own: five characters of code, then the file path in a field
    // of 75, 80 in all. Its end is trimmed here because the stored status is compared without
    // trailing spaces.
    const QString expected = c.statusStart.startsWith(QLatin1String("909"))
        ? (c.statusStart + FixWidth(file, 75, 1)).trimmed()
        : c.statusStart;
    // The queue and its backup must agree on the status.
    for (const QString &table : { QStringLiteral("MSGQUEUE"), QStringLiteral("MSGQUEUE_BAK") }) {
        const Answer row = answer(table, 7);
        EXPECT_TRUE(row.status.startsWith(expected)) << table.toStdString() << ": " << row.status.toStdString();
        EXPECT_EQ(row.indicator, QStringLiteral("KV"));
    }
    EXPECT_EQ(named(QStringLiteral("LASTQUEUEDID")), c.lastQueuedIsRow ? QStringLiteral("7") : QStringLiteral("0"));
    EXPECT_EQ(window->upload().ready(), c.readyAfter);
    EXPECT_FALSE(window->upload().busy());
    EXPECT_EQ(named(QStringLiteral("AmIWork")), QStringLiteral("False"));
    // The read position moves on after a failure too; a row to be tried again is remembered in
    // LASTQUEUEDID instead.
    EXPECT_EQ(readPosition(), 8);
    EXPECT_EQ(QFile::exists(file), c.file == Where::Ready);
    if (c.file == Where::Done) {
        QFile done(doneFolder() + name);
        ASSERT_TRUE(done.open(QIODevice::ReadOnly));
        EXPECT_EQ(done.readAll(), QByteArray(5000, 'z'));
    }
    // Echoes are divided by the number in one ping test.
    EXPECT_EQ((pinger->echoes - echoesBefore) / HostReachability::EchoCount, c.pings);
    EXPECT_TRUE(logText().contains(QString::fromLatin1(c.logLine).replace(QStringLiteral("%1"), file))) << logText().toStdString();
    if (!c.marker) {
        EXPECT_EQ(window->statusText().trimmed(), answer(QStringLiteral("MSGQUEUE"), 7).status);
    }
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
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
    // The "&" and "=" of the machine id arrive as %26 and %3D and those of the file name likewise,
    // so neither can add a parameter such as a second deviceid. The space becomes %20, and "#",
    // which would end the query, %23.
    EXPECT_EQ(upload.rawQuery,
              QByteArray("chqdep%3Fdeviceid=01%26x%3D1&filename=CQ%201%26deviceid%3D99%23.ZIP&&splitdeposit=Y"));
    EXPECT_EQ(upload.fileName, QStringLiteral("CQ 1&deviceid=99#.ZIP"));

    // A "%" of the name itself reaches the host as that character.
    queueRow(2, readyFile(QStringLiteral("100%41.ZIP")));
    tick();
    ASSERT_EQ(jox.uploads().size(), 2);
    // Sent as it is, %41 would be decoded to "A"; as %2541 it decodes back to %41.
    EXPECT_EQ(jox.uploads().at(1).rawQuery,
              QByteArray("chqdep%3Fdeviceid=01%26x%3D1&filename=100%2541.ZIP&&splitdeposit=Y"));
    EXPECT_EQ(jox.uploads().at(1).fileName, QStringLiteral("100%41.ZIP"));

    ASSERT_TRUE(kiosk.execute(QStringLiteral("UPDATE SYSTEM_PARAM SET MACH_ID = '01', SPLIT_DEP = 0")));
    // The old window is destroyed first; the assignment alone would build the new one while the
    // old one still lives.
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
    // The timings go in through the constructor, so they are set before the window is made.
    timings.firstRetryPauseSecs = 30;
    timings.longestRetryPauseSecs = 100;
    window = std::make_unique<frmUpload>(std::make_unique<modUpload>(site.path(), std::make_unique<FakePinger>(), timings));
    ASSERT_TRUE(start());
    jox.setScenario(uploadAnswers({ ack("102NNREFUSED") }));
    const QString file = readyFile(BatchName);
    queueRow(1, file);

    // The pause doubles from 30 to 60; the next doubling, 120, is cut to the longest pause of 100
    // and stays there.
    const int expectedPauses[] = { 30, 60, 100, 100 };
    int sends = 0;
    for (const int pause : expectedPauses) {
        SCOPED_TRACE(pause);
        tick(); // takes the row (again) and is refused
        EXPECT_EQ(jox.uploads().size(), ++sends);
        EXPECT_EQ(window->upload().retryPauseSecs(), pause);
        // One second before the pause ends a tick must send nothing; the last second then frees
        // the next round.
        clock.advanceSecs(pause - 1);
        tick();
        EXPECT_EQ(window->statusText(), QStringLiteral("Uploader paused."));
        EXPECT_EQ(jox.uploads().size(), sends);
        clock.advanceSecs(1);
    }

    // The default scenario acknowledges, which ends the retries: the pause returns to 0 and
    // LASTQUEUEDID no longer names the row.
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
    // The clock stands still in this test, so the second send comes from switching CanWork off and
    // on, not from a pause running out.
    setNamed(QStringLiteral("CanWork"), QStringLiteral("False"));
    tick();
    EXPECT_EQ(window->statusText(), QStringLiteral("Uploader stopped."));
    setNamed(QStringLiteral("CanWork"), QStringLiteral("True"));
    tick();
    EXPECT_EQ(jox.uploads().size(), 2);
    EXPECT_EQ(answer(QStringLiteral("MSGQUEUE"), 1).status.left(3), QStringLiteral("000"));
}

using JoxAnswerInTheLog = UploaderFixture;

// The host's answer reaches the log as one line of printable characters, cut
// to a length: it cannot forge lines of the uploader's own.
TEST_F(JoxAnswerInTheLog, AnAnswerCannotForgeLogLinesAndIsCutToALength)
{
    ASSERT_TRUE(start());
    // Holds line ends, a full line in the log's own format and an escape sequence that clears a
    // terminal.
    const QByteArray forged = "\r\n02/03/2026 10:00:00 - File uploaded ... /forged.ZIP\n\x1b[2J";
    jox.setScenario(uploadAnswers({ ack("000NN{BATCH}" + forged + QByteArray(5000, 'x')) }));
    queueRow(1, readyFile(BatchName));
    tick();
    // Longer than an answer may be, it is refused and the batch sent once more.
    ASSERT_EQ(jox.uploads().size(), 2);
    // The log ends its lines with CR LF. The forged text may appear only inside the line that
    // quotes the answer, recognised by its 000NN; on a line of its own it would pass for a real
    // upload.
    const QStringList lines = logText().split(QStringLiteral("\r\n"));
    for (const QString &line : lines) {
        EXPECT_FALSE(line.contains(QStringLiteral("- File uploaded ... /forged.ZIP")) && !line.contains(QStringLiteral("000NN")))
            << line.toStdString();
        EXPECT_FALSE(line.contains(QChar(0x1b))) << line.toStdString();
        EXPECT_LE(line.size(), 400) << line.left(80).toStdString();
    }
    EXPECT_TRUE(logText().contains(QStringLiteral("Upload Acknowledgement received as the return code is 0: 000NNCQ20260302_01_")))
        << logText().toStdString();
}

// A refusal is logged with its reason in words, as the kiosk tells it.
TEST_F(JoxAnswerInTheLog, ARefusalIsLoggedWithItsReasonInWords)
{
    ASSERT_TRUE(start());
    // The first three characters are the return code and two flags follow; the rest is the host's
    // own text, which the log quotes after the reason in words.
    jox.setScenario(uploadAnswers({ ack("102YNBATCH ALREADY RECEIVED\r\n") }));
    const QString file = readyFile(BatchName);
    queueRow(1, file);
    tick();
    EXPECT_TRUE(logText().contains(QStringLiteral("File not uploaded ... ") + file
                                   + QStringLiteral(" , Return code: 102, Reason: Image upload refused by host, "
                                                    "no further uploads; the host says: BATCH ALREADY RECEIVED\r\n")))
        << logText().toStdString();
}

namespace {

// A zip as the kiosk writes a batch: its entries deflated, in this order.
bool writeZip(const QString &fileName, const QList<std::pair<QString, QByteArray>> &entries)
{
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    for (const auto &[name, content] : entries) {
        // The 0 leaves the buffer with the caller: libzip neither copies nor frees it, and reads
        // it only in zip_close(). The contents therefore have to live until then, which the
        // entries parameter ensures.
        zip_source_t *source = zip_source_buffer(zip, content.constData(), zip_uint64_t(content.size()), 0);
        if (!source || zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            // zip_file_add() takes over the source only when it succeeds, so after a failure it is
            // freed here. The archive is then dropped without writing a file.
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
    }
    return zip_close(zip) == 0;
}

} // namespace

using KeptBatch = UploaderFixture;

// Jox gets the card payment's batch with the whole card number; once it has
// acknowledged the batch, the copy the site keeps has it masked.
TEST_F(KeptBatch, TheZipKeptInTheDoneFolderHoldsTheCardNumberMasked)
{
    ASSERT_TRUE(start());
    const QString batch = QStringLiteral("02032601000008");
    const QByteArray xml = "<?xml version=\"1.0\"?>\r\n<Batch>\r\n<DepAccount>4921875959750987</DepAccount>\r\n"
                           "<Cheque>0241234567890</Cheque>\r\n</Batch>\r\n";
    const QByteArray picture(3000, '\xd8');
    const QString zip = readyFolder() + batch + QStringLiteral(".ZIP");
    ASSERT_TRUE(writeZip(zip, { { batch + QStringLiteral(".xml"), xml }, { batch + QStringLiteral("F01.jpg"), picture } }));
    queueRow(1, zip);
    tick();

    ASSERT_EQ(jox.uploads().size(), 1);
    // The host must get the card number unmasked, so masking may not happen before the upload.
    EXPECT_EQ(zipContentOf(jox.uploads().first().body).value(batch + QStringLiteral(".xml")), xml);
    const QString kept = doneFolder() + batch + QStringLiteral(".ZIP");
    ASSERT_TRUE(QFile::exists(kept)) << logText().toStdString();
    const QMap<QString, QByteArray> entries = zipContent(kept);
    // QMap sorts its keys and "." comes before "F", so this checks which entries there are, not
    // their order in the zip.
    EXPECT_EQ(entries.keys(), QStringList({ batch + QStringLiteral(".xml"), batch + QStringLiteral("F01.jpg") }));
    // The first six and the last four digits stay and the six between become stars. As the rest of
    // the XML is compared too, the cheque number must be left as it was.
    EXPECT_EQ(entries.value(batch + QStringLiteral(".xml")), QByteArray(xml).replace("4921875959750987", "492187******0987"));
    EXPECT_EQ(entries.value(batch + QStringLiteral("F01.jpg")), picture);
    // Neither the group nor others may read the kept copy.
    EXPECT_EQ(QFileInfo(kept).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}
