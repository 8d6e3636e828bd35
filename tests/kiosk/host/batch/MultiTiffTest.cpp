/*
 * Drives MultiTiff from the arrival of a deposit's last image to the queued upload and checks the
 * files, queue rows and log lines left behind. A test stores the deposit, writes its images into
 * the business-date folder, adds the image records and then calls OnAllImagesArrived, which builds
 * the batch text, zips it with the images and queues the archive. When the text or the zip fails,
 * a marker file is queued in its place. A last parameterised test repeats two failures for a card
 * payment, to check the batch text that stays in the folder.
 */
#include "kiosk/host/batch/MultiTiff.h"
#include "tests/kiosk/host/batch/BatchSite.h"

#include <zip.h>

#include <functional>

namespace {

// The entries of a zip archive with their contents, by name.
QMap<QString, QByteArray> zipEntries(const QString &path)
{
    // A QMap keeps its keys sorted, so callers sort their expected names before comparing. An
    // archive that cannot be opened gives an empty map, just as an archive without entries does.
    QMap<QString, QByteArray> entries;
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return entries;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_index(archive, zip_uint64_t(i), 0, &st);
        QByteArray data(qsizetype(st.size), '\0');
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (file) {
            zip_fread(file, data.data(), st.size);
            zip_fclose(file);
        }
        // The name belongs to the open archive, so it is copied into a QString before zip_close.
        entries.insert(QString::fromUtf8(st.name), data);
    }
    zip_close(archive);
    return entries;
}

// db and zipPath are public because the breakTheBatch lambdas further down are not members of the
// class and call them through a reference.
class MultiTiffTest : public BatchSite
{
public:
    using BatchSite::db;
    QString zipPath() const { return gSettings.JoxReadyPath + Batch + QStringLiteral(".ZIP"); }

protected:
    void SetUp() override
    {
        BatchSite::SetUp();
        // The MultiTiff instance outlives a single test, so the deposit's record list is emptied
        // before each one. The base SetUp has to run first.
        images().ResetImageRecords(deposit);
    }
    static MultiTiff &images() { return MultiTiff::instance(); }
    void addRecords(int n)
    {
        // The four file names only have to be non-empty for the images to count as arrived. The
        // zip is filled from the batch's files in the business-date folder, so f.jpg and the
        // others need not exist.
        for (int i = 1; i <= n; ++i)
            images().AddImageRecord(deposit, TransNo, Day, QStringLiteral("11"), 1000 + i,
                QStringLiteral("f.jpg"), QStringLiteral("r.jpg"), QStringLiteral("f.tif"),
                QStringLiteral("r.tif"));
    }
    QString markerPath() const
    {
        return gSettings.JoxReadyPath + QStringLiteral("CQ20260305_07_000042.WTF");
    }
};

TEST_F(MultiTiffTest, ThreeChequesGiveOneFlatZipAndOneQueueRow)
{
    insertDeposit(3, 3);
    QStringList expected = writeChequeImages(3);
    // Another deposit's image in the same day folder stays out of this batch.
    writeFile(deposit.BussDateFolder + QStringLiteral("05032607000043F01.jpg"), "other");
    // An index file left from earlier under the same batch name has to be gone once the batch is
    // queued.
    writeFile(gSettings.JoxReadyPath + Batch + QStringLiteral(".IDX"), "idx");
    addRecords(3);

    images().OnAllImagesArrived(deposit);

    expected << Batch + QStringLiteral(".xml");
    expected.sort();
    const QMap<QString, QByteArray> entries = zipEntries(zipPath());
    EXPECT_EQ(entries.keys(), expected);
    // Without a card number the staged batch text and the zipped one are identical, so one
    // comparison with the folder covers both the images and the XML.
    for (const QString &name : expected)
        EXPECT_EQ(entries.value(name), readFile(deposit.BussDateFolder + name))
            << name.toStdString();
    // The file ends with a line break that the text from doBatchXML does not have.
    EXPECT_TRUE(entries.value(Batch + QStringLiteral(".xml")).endsWith("</Batch>\r\n"));

    // The fields are position, session number, file and process mark, which stays empty until the
    // uploader answers. The session number is the batch name without its first two digits:
    // 05032607000042 gives 032607000042.
    EXPECT_EQ(queueRows(),
        QStringList { QStringLiteral("1|032607000042|") + zipPath() + QStringLiteral("|") });
    EXPECT_EQ(queueRows(QStringLiteral("MSGQUEUE_BAK")), queueRows());
    // QUEUE_POS holds the next free position, so it reads 2 after the first row.
    EXPECT_EQ(keySeq(QStringLiteral("QUEUE_POS")), 2);
    EXPECT_FALSE(QFileInfo::exists(markerPath()));
    EXPECT_FALSE(QFileInfo::exists(gSettings.JoxReadyPath + Batch + QStringLiteral(".IDX")));
    EXPECT_EQ(deposit.images.size(), 0);
    EXPECT_EQ(linesContaining(QStringLiteral("Batch and Zip completed..")), 1);
}

TEST_F(MultiTiffTest, ACardPaymentsBatchKeepsTheWholeNumberOnlyInsideTheZip)
{
    const QString card = QStringLiteral("4921875959750987");
    tr.straccno = card;
    insertDeposit(1, 1);
    creditCard(card);
    writeChequeImages(1);
    addRecords(1);

    images().OnAllImagesArrived(deposit);

    const QByteArray zipped = zipEntries(zipPath()).value(Batch + QStringLiteral(".xml"));
    EXPECT_TRUE(zipped.contains("<DepAccount>4921875959750987</DepAccount>")) << zipped.toStdString();
    const QByteArray staged = readFile(deposit.BussDateFolder + Batch + QStringLiteral(".xml"));
    // The staged file must equal the zipped text with just the number masked, so the two copies
    // may differ nowhere else.
    EXPECT_EQ(staged, QByteArray(zipped).replace("4921875959750987", "492187******0987"));
    // Neither file may be readable by group or others, the masked copy included.
    for (const QString &path : { zipPath(), deposit.BussDateFolder + Batch + QStringLiteral(".xml") })
        EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions())
            << path.toStdString();
}

TEST_F(MultiTiffTest, ZipThatCannotBeWrittenQueuesTheMarkerAfterFourTries)
{
    insertDeposit(2, 2);
    writeChequeImages(2);
    addRecords(2);
    // The archive's own name is taken by a folder, so no archive can be written there.
    ASSERT_TRUE(QDir().mkpath(zipPath()));

    images().OnAllImagesArrived(deposit);

    // One line is logged per try, while the two messages that give up on the batch appear once.
    EXPECT_EQ(linesContaining(
                  QStringLiteral("-1 - Error Executing zip.bat. Zip File Name: ") + zipPath()),
        MultiTiff::ZipTries);
    EXPECT_EQ(linesContaining(QStringLiteral("DoZip failed. Unable to create Zip File..")), 1);
    EXPECT_EQ(linesContaining(QStringLiteral("GenJPGZip failed...")), 1);
    EXPECT_EQ(readFile(markerPath()), QByteArray(" - Error Executing zip.bat.\r\n"));
    // The marker takes the queue position the zip would have had, so the host side still gets an
    // entry for this deposit.
    EXPECT_EQ(queueRows(),
        QStringList { QStringLiteral("1|032607000042|") + markerPath() + QStringLiteral("|") });
    EXPECT_EQ(queueRows(QStringLiteral("MSGQUEUE_BAK")), queueRows());
    EXPECT_EQ(deposit.images.size(), 0);
}

TEST_F(MultiTiffTest, BatchWithoutXmlIsMarkedFailedAndNotZipped)
{
    // The deposit declares three cheques and has two rows, so doBatchXML returns an empty text.
    // Nothing is staged or zipped, and the marker carries the XML failure text.
    insertDeposit(3, 2); // one cheque row short
    writeChequeImages(2);
    addRecords(2);

    images().OnAllImagesArrived(deposit);

    EXPECT_FALSE(QFileInfo::exists(zipPath()));
    EXPECT_FALSE(QFileInfo::exists(deposit.BussDateFolder + Batch + QStringLiteral(".xml")));
    EXPECT_EQ(readFile(markerPath()), MultiTiff::XmlFailureText.toUtf8() + "\r\n");
    EXPECT_EQ(queueRows(),
        QStringList { QStringLiteral("1|032607000042|") + markerPath() + QStringLiteral("|") });
    EXPECT_EQ(deposit.images.size(), 0);
}

TEST_F(MultiTiffTest, QueueThatRefusesEveryRowIsLoggedAndTheImagesStay)
{
    insertDeposit(1, 1);
    writeChequeImages(1);
    addRecords(1);
    // A queue row goes into MSGQUEUE and MSGQUEUE_BAK together, so without the backup table every
    // insert fails.
    ASSERT_TRUE(db().execute(QStringLiteral("DROP TABLE MSGQUEUE_BAK")));

    images().OnAllImagesArrived(deposit);

    EXPECT_EQ(linesContaining(QStringLiteral("Failed to InsertMsgQueue @ GenZipFile")), 1);
    EXPECT_EQ(linesContaining(QStringLiteral("Error creating MsgQueue!")), 1);
    // Each failed insert was rolled back whole: no half-queued row is left.
    EXPECT_EQ(queueRows(), QStringList());
    // The position counter is rolled back along with the row, so the next deposit still gets
    // position 1.
    EXPECT_EQ(keySeq(QStringLiteral("QUEUE_POS")), 1);
    // The marker was written before its own row was refused as well, so it stays in the Ready
    // folder without a queue entry.
    EXPECT_TRUE(QFileInfo::exists(markerPath()));
    EXPECT_TRUE(QFileInfo::exists(deposit.BussDateFolder + Batch + QStringLiteral("F01.jpg")));
}

TEST_F(MultiTiffTest, RecordListKeepsNinetyEightAndKnowsMissingImages)
{
    // An empty record list counts as complete, so a caller cannot use this answer to learn whether
    // there are images at all.
    EXPECT_TRUE(images().AllImagesArrived(deposit));
    addRecords(99);
    // The 99th record is dropped without disturbing the ones already held.
    EXPECT_EQ(deposit.images.size(), MultiTiff::MaxRecords);
    EXPECT_TRUE(images().AllImagesArrived(deposit));
    images().ResetImageRecords(deposit);
    // One empty name among the four is enough for the deposit to count as incomplete; here it is
    // the front TIFF.
    images().AddImageRecord(deposit, TransNo, Day, QStringLiteral("11"), 1, QStringLiteral("f.jpg"),
        QStringLiteral("r.jpg"), QString(), QStringLiteral("r.tif"));
    EXPECT_FALSE(images().AllImagesArrived(deposit));
    images().ResetImageRecords(deposit);
    EXPECT_EQ(deposit.images.size(), 0);
    EXPECT_TRUE(deposit.images.isEmpty());
}

} // namespace

// A card payment's batch text is written masked into the business-date
// folder whatever becomes of the batch afterwards: the whole number goes
// only into the zip for the image host.
struct StagedFailure
{
    const char *name;
    // Runs after the deposit, images and records are in place and just before OnAllImagesArrived.
    std::function<void(MultiTiffTest &)> breakTheBatch;
};

// googletest finds this overload through the argument's type and prints the case by name;
// otherwise it would dump the struct's bytes.
void PrintTo(const StagedFailure &failure, std::ostream *out)
{
    *out << failure.name;
}

class StagedCardNumber : public MultiTiffTest, public ::testing::WithParamInterface<StagedFailure>
{
};

TEST_P(StagedCardNumber, TheStagedBatchTextIsMaskedWhenTheBatchFails)
{
    const QString card = QStringLiteral("4921875959750987");
    tr.straccno = card;
    insertDeposit(1, 1);
    creditCard(card);
    writeChequeImages(1);
    addRecords(1);
    GetParam().breakTheBatch(*this);

    images().OnAllImagesArrived(deposit);

    // The marker is absent after a successful batch, so this also proves that the case really
    // broke it.
    EXPECT_TRUE(QFileInfo::exists(markerPath()));
    const QByteArray staged = readFile(deposit.BussDateFolder + Batch + QStringLiteral(".xml"));
    EXPECT_TRUE(staged.contains("<DepAccount>492187******0987</DepAccount>"))
        << staged.toStdString();
    EXPECT_FALSE(staged.contains(card.toLatin1()));
}

INSTANTIATE_TEST_SUITE_P(Failures, StagedCardNumber,
    ::testing::Values(StagedFailure { "QueueRefusesTheRow",
                          [](MultiTiffTest &test) {
                              // A failed ASSERT leaves only the lambda, and the test body goes on
                              // after it.
                              ASSERT_TRUE(
                                  test.db().execute(QStringLiteral("DROP TABLE MSGQUEUE_BAK")));
                          } },
        StagedFailure { "ZipCannotBeWritten",
            [](MultiTiffTest &test) { ASSERT_TRUE(QDir().mkpath(test.zipPath())); } }),
    [](const ::testing::TestParamInfo<StagedFailure> &info) {
        return std::string(info.param.name);
    });
