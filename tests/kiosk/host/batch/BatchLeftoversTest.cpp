#include "kiosk/host/batch/BatchLeftovers.h"
#include "tests/kiosk/host/batch/BatchSite.h"

#include <QFileInfo>

namespace {

const QByteArray CardText
    = "<?xml version=\"1.0\"?>\r\n<Batch>\r\n<DepAccount>4921875959750987</DepAccount>\r\n"
      "<Cheque>0241234567890</Cheque>\r\n</Batch>\r\n\r\n";
const QByteArray AccountText
    = "<?xml version=\"1.0\"?>\r\n<Batch>\r\n<DepAccount>12345678901</DepAccount>\r\n"
      "</Batch>\r\n\r\n";

using BatchLeftoversTest = BatchSite;

// A kiosk killed between staging a card payment's batch text and masking it
// left the whole number there: the start masks every such text, in every
// business-date folder, with a line each, and leaves the others as they are.
TEST_F(BatchLeftoversTest, StartMasksEveryStagedBatchTextLeftWhole)
{
    const QString tempRecon = site.path() + QStringLiteral("TempRecon/");
    const QString whole = deposit.BussDateFolder + Batch + QStringLiteral(".xml");
    const QString older = tempRecon + QStringLiteral("04Mar26/04032607000041.xml");
    const QString account = tempRecon + QStringLiteral("04Mar26/04032607000040.xml");
    const QString image = deposit.BussDateFolder + Batch + QStringLiteral("F01.jpg");
    ASSERT_TRUE(QDir().mkpath(tempRecon + QStringLiteral("04Mar26")));
    writeFile(whole, CardText);
    writeFile(older, CardText);
    writeFile(account, AccountText);
    writeFile(image, "image 4921875959750987");

    EXPECT_EQ(BatchLeftovers::maskStagedCardNumbers(tempRecon), 2);

    const QByteArray masked = QByteArray(CardText).replace("4921875959750987", "492187******0987");
    for (const QString &path : { whole, older }) {
        EXPECT_EQ(readFile(path), masked) << path.toStdString();
        EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
            QFileDevice::Permissions());
        EXPECT_EQ(linesContaining(
                      QStringLiteral("The staged batch file held a whole card number, now masked: ")
                      + path),
            1);
    }
    EXPECT_EQ(readFile(account), AccountText);
    EXPECT_EQ(readFile(image), QByteArray("image 4921875959750987"));
    EXPECT_EQ(QDir(deposit.BussDateFolder).entryList(QDir::Files, QDir::Name),
        QStringList({ Batch + QStringLiteral(".xml"), Batch + QStringLiteral("F01.jpg") }));

    // Nothing is left to mask at the next start.
    EXPECT_EQ(BatchLeftovers::maskStagedCardNumbers(tempRecon), 0);
}

// A kiosk killed while it wrote a batch zip left the zip's temporary file
// in the Ready folder, with the whole card number: the start removes it (the
// batch is built again), and nothing else.
TEST_F(BatchLeftoversTest, StartRemovesOnlyWhatAnUnfinishedZipLeft)
{
    const QString ready = gSettings.JoxReadyPath;
    const QStringList kept = { Batch + QStringLiteral(".ZIP"), Batch + QStringLiteral(".IDX"),
        QStringLiteral("CQ20260305_07_000042.WTF"), Batch + QStringLiteral(".ZIP.new"),
        Batch + QStringLiteral(".ZIP.abc1234") };
    const QStringList unfinished
        = { Batch + QStringLiteral(".ZIP.aB3xY9"), QStringLiteral("05032607000043.ZIP.000000") };
    for (const QString &name : kept + unfinished)
        writeFile(ready + name, CardText);

    EXPECT_EQ(BatchLeftovers::removeUnfinishedZips(ready), 2);

    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(QDir(ready).entryList(QDir::Files, QDir::Name), expected);
    for (const QString &name : unfinished)
        EXPECT_EQ(
            linesContaining(QStringLiteral("An unfinished batch zip was removed: ") + ready + name),
            1)
            << name.toStdString();
}

} // namespace
