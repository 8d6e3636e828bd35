#include "CardSearch.h"
#include "E2eFixture.h"
#include "tests/support/ZipContent.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

// A credit card of the bank (the card range 492187 that Tesk's parameter
// reply gives), known to the account table.
const QString KilledBatchCard = QStringLiteral("4921875959750987");
const QByteArray KilledBatchCardTracks
    = "%B4921875959750987^RIG/CARDHOLDER^29121010000000000000~"
      ";4921875959750987=29121010000000000~"
      "024921875959750987=000000000000000000000000000003000002912"
      "1"
      "=000000000000=000000000000==";
const QByteArray KilledBatchCardRange = "{TERM}{DATETIME}{PROC}0000"
                                        "49218731"
    + QByteArray(72, '0') + "001" + QByteArray(30, '0') + QByteArray(8, ' ') + "{CUTOFF}"
    + QByteArray(9, ' ') + "N" + QByteArray(4, ' ');

// A step of the card payment batch's way where the kiosk is killed, at a
// place of its own (the test plug-in's power cut).
struct BatchKill
{
    const char *name;
    const char *kioskPlace;
};

void PrintTo(const BatchKill &kill, std::ostream *out)
{
    *out << kill.name;
}

// Every file of the site that holds the whole card number, zips unpacked.
QStringList filesWithTheWholeNumber(const QString &site)
{
    CardSearch search(KilledBatchCard);
    for (QDirIterator it(site, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        const QString where = path.mid(site.size());
        search.bytes(where, fileBytes(path));
        const QMap<QString, QByteArray> entries = zipContent(path);
        for (auto entry = entries.cbegin(); entry != entries.cend(); ++entry)
            search.bytes(where + QLatin1Char('/') + entry.key(), entry.value());
    }
    return search.wholeNumber();
}

class BatchKillTest : public E2eTest, public ::testing::WithParamInterface<BatchKill>
{
};

} // namespace

// A card payment's batch goes from the kiosk's staging to Jox and into the
// Done folder; killed at whichever step of the kiosk's part, the restart
// finishes the way: the batch ends acknowledged and kept in the Done folder
// with the number masked, and no file of the site keeps the whole number.
TEST_P(BatchKillTest, TheBatchEndsKeptAndMaskedAndNoFileKeepsTheWholeNumber)
{
    const BatchKill &kill = GetParam();
    QString error;
    ASSERT_TRUE(rig->addCreditCard(KilledBatchCard, QStringLiteral("RIG CARDHOLDER"), &error))
        << error.toStdString();
    TeskScenario tesk;
    tesk.setReplies(QStringLiteral("ARAD"), { HostReplyStep::withText(KilledBatchCardRange) });
    rig->setKillPoint(QString::fromLatin1(kill.kioskPlace));
    ASSERT_TRUE(rig->startHosts(tesk, {}, &error)) << error.toStdString();
    ASSERT_TRUE(rig->startScanner(scannerScenario({ { OtherBankCheque, OwnBankCheque } }), &error))
        << error.toStdString();
    ASSERT_TRUE(rig->startCardReader(customerCardScenario(KilledBatchCardTracks), &error))
        << error.toStdString();
    ASSERT_TRUE(rig->startPrinter(readyPrinterScenario(), &error)) << error.toStdString();
    ASSERT_TRUE(rig->startKiosk(OneCardDepositCustomer, &error)) << error.toStdString();

    const QString ready = rig->site() + QStringLiteral("Jox/Ready/");
    const QString done = rig->site() + QStringLiteral("Jox/Done/");
    ASSERT_TRUE(rig->waitUntil([&] { return !rig->kioskRunning(); }, DepositLimitMs))
        << "the kill point was not reached\n"
        << diagnosis();
    if (QByteArray(kill.kioskPlace) == "zip-writing") {
        const QStringList unfinished
            = QDir(ready).entryList({ QStringLiteral("*.ZIP.??????") }, QDir::Files);
        EXPECT_EQ(unfinished.size(), 1) << "the kiosk was not killed while it wrote the zip";
    }
    rig->setKillPoint(QString());
    rig->stopScanner();
    ASSERT_TRUE(rig->startScanner(scannerScenario({}), &error)) << error.toStdString();
    ASSERT_TRUE(rig->startKiosk("{}", &error)) << error.toStdString();

    ASSERT_TRUE(rig->waitUntil(
        [&] {
            return rig->value(QStringLiteral("SELECT JOX_SENT FROM TRANS_HEAD")).toInt() == 1
                && QDir(ready).isEmpty(QDir::Files | QDir::Hidden)
                && !QDir(done).isEmpty(QDir::Files);
        },
        DepositLimitMs))
        << "the batch is not acknowledged and kept\n"
        << diagnosis();

    // The batch Jox got holds the whole number; the one kept holds it masked.
    ASSERT_FALSE(rig->jox().uploads().isEmpty());
    const QByteArray sent
        = zipContentOf(rig->jox().uploads().last().body)
              .value(rig->jox().uploads().last().fileName.chopped(4) + QStringLiteral(".xml"));
    EXPECT_TRUE(sent.contains("<DepAccount>" + KilledBatchCard.toLatin1() + "</DepAccount>"))
        << sent.toStdString();
    const QStringList kept = QDir(done).entryList(QDir::Files);
    ASSERT_EQ(kept, QStringList({ rig->jox().uploads().last().fileName }));
    EXPECT_EQ(
        zipContent(done + kept.first()).value(kept.first().chopped(4) + QStringLiteral(".xml")),
        QByteArray(sent).replace(KilledBatchCard.toLatin1(), "492187******0987"));
    EXPECT_EQ(filesWithTheWholeNumber(rig->site()), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Steps, BatchKillTest,
    ::testing::Values(BatchKill { "Staged", "batch-staged" },
        BatchKill { "ZipHalfWritten", "zip-writing" }, BatchKill { "Zipped", "batch-zipped" },
        BatchKill { "Queued", "batch-queued" }),
    [](const ::testing::TestParamInfo<BatchKill> &info) { return std::string(info.param.name); });
