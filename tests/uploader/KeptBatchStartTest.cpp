#include "UploaderFixture.h"
#include "tests/support/ZipContent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

namespace {

const QString Batch = QStringLiteral("02032601000008");
const QByteArray CardXml
    = "<?xml version=\"1.0\"?>\r\n<Batch>\r\n<DepAccount>4921875959750987</DepAccount>\r\n"
      "<Cheque>0241234567890</Cheque>\r\n</Batch>\r\n";
const QByteArray MaskedCardXml
    = QByteArray(CardXml).replace("4921875959750987", "492187******0987");
const QByteArray AccountXml
    = "<?xml version=\"1.0\"?>\r\n<Batch>\r\n<DepAccount>123456782012</DepAccount>\r\n"
      "</Batch>\r\n";
const QByteArray Picture(3000, '\xd8');

// A batch zip as the kiosk writes it: its description and a picture,
// deflated, or stored as they are when stored is set.
bool writeBatchZip(const QString &fileName, const QByteArray &xml, bool stored = false)
{
    int error = 0;
    zip_t *zip
        = zip_open(QFile::encodeName(fileName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    const QList<std::pair<QString, QByteArray>> entries = { { Batch + QStringLiteral(".xml"), xml },
        { Batch + QStringLiteral("F01.jpg"), Picture } };
    for (const auto &[name, content] : entries) {
        zip_source_t *source
            = zip_source_buffer(zip, content.constData(), zip_uint64_t(content.size()), 0);
        const zip_int64_t index
            = source ? zip_file_add(zip, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
        zip_set_file_compression(
            zip, zip_uint64_t(index), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 1);
    }
    return zip_close(zip) == 0;
}

QByteArray bytesOf(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void answerRow(Database &db, qint64 position, const QString &reply)
{
    for (const char *table : { "MSGQUEUE", "MSGQUEUE_BAK" })
        ASSERT_TRUE(db.execute(
            QStringLiteral(
                "UPDATE %1 SET PROCESS_STATUS = ?, PROCESS_IND = 'KV' WHERE QUEUE_POS = ?")
                .arg(QString::fromLatin1(table)),
            { reply, position }));
}

} // namespace

using KeptBatchAtStart = UploaderFixture;

// A zip that reached the Done folder with its whole number (a run ended
// before it was masked) is masked when the uploader starts, once, with a
// line in its log; an account's batch and a file that is no zip stay as
// they are.
TEST_F(KeptBatchAtStart, StartMasksAKeptZipThatStillHoldsTheWholeNumber)
{
    const QString whole = doneFolder() + Batch + QStringLiteral(".ZIP");
    const QString account = doneFolder() + QStringLiteral("02032601000009.ZIP");
    const QString noZip = doneFolder() + QStringLiteral("02032601000010.ZIP");
    ASSERT_TRUE(writeBatchZip(whole, CardXml));
    ASSERT_TRUE(writeBatchZip(account, AccountXml));
    QFile other(noZip);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("4921875959750987 not a zip");
    other.close();
    const QByteArray accountBefore = bytesOf(account);

    ASSERT_TRUE(start());

    const QMap<QString, QByteArray> entries = zipContent(whole);
    EXPECT_EQ(entries.value(Batch + QStringLiteral(".xml")), MaskedCardXml);
    EXPECT_EQ(entries.value(Batch + QStringLiteral("F01.jpg")), Picture);
    EXPECT_FALSE(bytesOf(whole).contains("4921875959750987"));
    EXPECT_EQ(QFileInfo(whole).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
        QFileDevice::Permissions());
    EXPECT_EQ(bytesOf(account), accountBefore);
    EXPECT_EQ(bytesOf(noZip), QByteArray("4921875959750987 not a zip"));
    EXPECT_EQ(logText().count(
                  QStringLiteral("Kept batch held a whole card number, now masked ... ") + whole),
        1)
        << logText().toStdString();
    EXPECT_EQ(QDir(doneFolder()).entryList(QDir::Files).size(), 3);

    // The next start finds nothing more to do.
    window.reset();
    window = std::make_unique<frmUpload>(
        std::make_unique<modUpload>(site.path(), std::make_unique<FakePinger>(), timings));
    ASSERT_TRUE(start());
    EXPECT_EQ(logText().count(QStringLiteral("now masked")), 1) << logText().toStdString();
}

// A run that ended after Jox's acknowledgement was recorded and before the
// batch was kept left it whole in the Ready folder, where no upload takes
// it again: the next start keeps it, masked. A batch still waiting for its
// acknowledgement stays where it is.
TEST_F(KeptBatchAtStart, StartKeepsAnAcknowledgedBatchLeftInTheReadyFolder)
{
    const QString answered = readyFolder() + Batch + QStringLiteral(".ZIP");
    const QString waiting = readyFolder() + QStringLiteral("02032601000009.ZIP");
    ASSERT_TRUE(writeBatchZip(answered, CardXml));
    ASSERT_TRUE(writeBatchZip(waiting, CardXml));
    queueRow(1, answered);
    queueRow(2, waiting);
    answerRow(kiosk, 1, QStringLiteral("000NN") + Batch);
    const QByteArray waitingBefore = bytesOf(waiting);

    ASSERT_TRUE(start());

    EXPECT_FALSE(QFile::exists(answered));
    const QString kept = doneFolder() + Batch + QStringLiteral(".ZIP");
    EXPECT_EQ(zipContent(kept).value(Batch + QStringLiteral(".xml")), MaskedCardXml)
        << logText().toStdString();
    EXPECT_EQ(zipContent(kept).value(Batch + QStringLiteral("F01.jpg")), Picture);
    EXPECT_FALSE(bytesOf(kept).contains("4921875959750987"));
    EXPECT_EQ(bytesOf(waiting), waitingBefore);
    EXPECT_FALSE(QFile::exists(doneFolder() + QStringLiteral("02032601000009.ZIP")));
    EXPECT_TRUE(
        logText().contains(QStringLiteral("Acknowledged batch kept at start-up ... ") + answered))
        << logText().toStdString();
    EXPECT_EQ(
        QDir(doneFolder()).entryList(QDir::Files), QStringList({ Batch + QStringLiteral(".ZIP") }));
}

// The masked copy is made before the batch takes its place in the Done
// folder: a batch whose description cannot be read (so cannot be masked)
// stays in the Ready folder, and the Done folder gets no copy with the
// whole number.
TEST_F(KeptBatchAtStart, ABatchThatCannotBeMaskedNeverReachesTheDoneFolderWhole)
{
    ASSERT_TRUE(start());
    const QString zip = readyFolder() + Batch + QStringLiteral(".ZIP");
    ASSERT_TRUE(writeBatchZip(zip, CardXml, true));
    // The description is stored under a compression method nobody reads
    // (its local and central headers say so): its entry is listed but
    // cannot be opened, so it cannot be masked.
    QByteArray bytes = bytesOf(zip);
    const qsizetype local = bytes.indexOf("PK\x03\x04");
    const qsizetype central = bytes.indexOf("PK\x01\x02");
    ASSERT_TRUE(local >= 0 && central > local);
    bytes[local + 8] = char(97);
    bytes[central + 10] = char(97);
    QFile file(zip);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    queueRow(1, zip);
    tick();

    ASSERT_EQ(jox.uploads().size(), 1);
    EXPECT_EQ(answer(QStringLiteral("MSGQUEUE"), 1).status.left(3), QStringLiteral("000"));
    for (const QString &name : QDir(doneFolder()).entryList(QDir::Files))
        EXPECT_FALSE(bytesOf(doneFolder() + name).contains("4921875959750987"))
            << name.toStdString();
    EXPECT_TRUE(QFile::exists(zip));
    EXPECT_TRUE(logText().contains(
        QStringLiteral("Path/File access error: ") + doneFolder() + Batch + QStringLiteral(".ZIP")))
        << logText().toStdString();
}
