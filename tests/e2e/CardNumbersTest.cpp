#include "CardSearch.h"
#include "E2eFixture.h"
#include "kiosk/foundation/cards/CardKeys.h"
#include "tests/support/ZipContent.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

namespace {

// A credit card of the bank: the card range 492187 (which Tesk's parameter
// reply gives), the number known to the account table.
const QString CardNumber = QStringLiteral("4921875959750987");
const QByteArray CreditCardTracks = "%B4921875959750987^RIG/CARDHOLDER^29121010000000000000~"
                                    ";4921875959750987=29121010000000000~"
                                    "024921875959750987=000000000000000000000000000003000002912" "1"
                                    "=000000000000=000000000000==";
const QByteArray CardRangeReply = "{TERM}{DATETIME}{PROC}0000" "49218731" + QByteArray(72, '0') + "001"
    + QByteArray(30, '0') + QByteArray(8, ' ') + "{CUTOFF}" + QByteArray(9, ' ') + "N" + QByteArray(4, ' ');

// Enters 1,500.00 without a reference, feeds two cheques and asks for an
// English receipt with the cheque images.
const QByteArray cardCustomer = R"({
  "A01A": [ { "touch": "card-at-slot" } ],
  "J01":  [ { "command": "SelLanguage", "args": "English" } ],
  "K01":  [ { "set": { "DepAmtFieldvar": "1,500.00" }, "command": "Confirm", "args": "ENTERAMT_STA" } ],
  "A13":  [ { "command": "Cancel", "args": "ADD_REF_PROMPT_STA" } ],
  "E01":  [ { "command": "Print", "args": "ENGIMAGE" } ],
  "A12":  [ { "command": "Cancel", "args": "NEXT_TRANS_PROMPT_STA" } ]
})";

// Whether neither the group nor other users may do anything with it.
bool ownerOnly(const QFileInfo &entry)
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return (entry.permissions() & others).toInt() == 0;
}

bool isBinary(const QString &fileName)
{
    static const QStringList binary { "jpg", "jpeg", "tif", "tiff", "bmp", "png", "pdf", "zip", "db", "db-wal", "db-shm" };
    const QString name = fileName.toLower();
    for (const QString &suffix : binary)
        if (name.endsWith(QLatin1Char('.') + suffix))
            return true;
    return false;
}

// The digest of every file of the site, by its path in the site.
QMap<QString, QByteArray> fileDigests(const QString &site)
{
    QMap<QString, QByteArray> digests;
    for (QDirIterator it(site, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        QFile file(path);
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (file.open(QIODevice::ReadOnly) && hash.addData(&file))
            digests.insert(path.mid(site.size()), hash.result());
    }
    return digests;
}

// The process id a lock file names (its first line), when it can be one.
QString lockHolder(const QByteArray &content)
{
    const QString first = QString::fromLatin1(content.left(content.indexOf('\n'))).trimmed();
    bool ok = false;
    const qint64 pid = first.toLongLong(&ok);
    const qint64 pidMax = fileBytes(QStringLiteral("/proc/sys/kernel/pid_max")).trimmed().toLongLong();
    return ok && pid > 0 && pid <= pidMax ? first : QString();
}

QString tableDump(Database &db)
{
    QString dump;
    const Recordset tables = db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    for (const QVariantList &table : tables.rows()) {
        const QString name = table.at(0).toString();
        const Recordset rows = db.query(QStringLiteral("SELECT * FROM \"%1\"").arg(name));
        for (const QVariantList &row : rows.rows()) {
            QStringList fields;
            for (const QVariant &field : row)
                fields << field.toString();
            dump += name + QLatin1Char('|') + fields.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }
    return dump;
}


} // namespace

TEST_F(E2eTest, CreditCardDepositKeepsTheCardNumberMaskedEverywhereOnTheSite)
{
    // The site was made just now; what the programs write from here on carries
    // the clock's readings from then on.
    const QDateTime began = QDateTime::currentDateTime().addSecs(-60);
    // The site as it was before the card existed: a file still as it was then
    // (the keys and certificates drawn for the site, the screens) cannot hold it.
    const QMap<QString, QByteArray> beforeTheCard = fileDigests(rig->site());
    QString error;
    ASSERT_TRUE(rig->addCreditCard(CardNumber, QStringLiteral("RIG CARDHOLDER"), &error)) << error.toStdString();
    // The site as the site tool leaves it: nothing for other users.
    for (QDirIterator it(rig->site(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QFileInfo entry(it.next());
        if (!entry.isSymLink()) {
            EXPECT_TRUE(ownerOnly(entry)) << entry.filePath().toStdString();
        }
    }

    TeskScenario tesk;
    tesk.setReplies(QStringLiteral("ARAD"), { HostReplyStep::withText(CardRangeReply) });
    ASSERT_TRUE(rig->startHosts(tesk, {}, &error)) << error.toStdString();
    ASSERT_TRUE(rig->startScanner(scannerScenario({ { OtherBankCheque, OwnBankCheque } }), &error)) << error.toStdString();
    ASSERT_TRUE(rig->startCardReader(customerCardScenario(CreditCardTracks), &error)) << error.toStdString();
    ASSERT_TRUE(rig->startPrinter(readyPrinterScenario(), &error)) << error.toStdString();
    ASSERT_TRUE(rig->startKiosk(cardCustomer, &error)) << error.toStdString();

    ASSERT_TRUE(waitForClosedDeposits(1)) << diagnosis();
    ASSERT_TRUE(rig->waitUntil(
        [&] { return rig->value(QStringLiteral("SELECT JOX_SENT FROM TRANS_HEAD")).toInt() == 1; }, DepositLimitMs))
        << "the images do not reach Jox\n" << diagnosis();
    ASSERT_TRUE(waitForScreen(QStringLiteral("A01A"), 2)) << diagnosis();
    ASSERT_TRUE(rig->stopKiosk());
    const QDateTime ended = QDateTime::currentDateTime();

    // The hosts got the card as their messages carry it: Tesk its digits in
    // the deposit request, Jox the whole number in the batch.
    QByteArrayList deposits;
    for (const QByteArray &message : rig->tesk().messages())
        if (message.startsWith("ACQD"))
            deposits << message;
    ASSERT_EQ(deposits.size(), 1);
    EXPECT_EQ(deposits.first().mid(42, 1), "3");
    EXPECT_EQ(deposits.first().mid(43, 12), CardNumber.mid(4).toLatin1()) << deposits.first().toStdString();
    ASSERT_EQ(rig->jox().uploads().size(), 1);

    // The deposit's record keeps the number masked; the sealed copy is the
    // one the batch was built from.
    Recordset head = rig->database().query(
        QStringLiteral("SELECT ACC_NO, PAN_CARD, ACC_NO_SEALED, CARD_DDATA FROM TRANS_HEAD"));
    ASSERT_EQ(head.status(), Recordset::Status::Rows);
    EXPECT_EQ(head.field(QStringLiteral("ACC_NO")).toString(), QStringLiteral("492187******0987"));
    EXPECT_EQ(head.field(QStringLiteral("PAN_CARD")).toString(), QStringLiteral("492187******0987"));
    EXPECT_FALSE(head.field(QStringLiteral("ACC_NO_SEALED")).toString().isEmpty());
    EXPECT_TRUE(head.field(QStringLiteral("CARD_DDATA")).isNull());
    const QString receipt = rig->receiptTexts().last();
    EXPECT_TRUE(receipt.contains(QStringLiteral("4921 87** **** 0987"))) << receipt.toStdString();

    // Jox received the whole number in the batch description.
    int withTheNumber = 0;
    for (const QByteArray &entry : zipContentOf(rig->jox().uploads().first().body))
        withTheNumber += entry.contains("<DepAccount>" + CardNumber.toLatin1() + "</DepAccount>");
    EXPECT_EQ(withTheNumber, 1);

    // Every file of the site: the tables, the logs, the journal, the agent
    // log, the receipts, the staged batch, and the zips unpacked but for the
    // batch description Jox must receive. What the run drew or derived at
    // random is left out by its source: the rig's ports and process ids, the
    // clock, the rig's folder, the machine's names, the card key's check
    // value, the keyed hash and the sealed copy of the number (each checked to
    // be what it stands for).
    CardSearch search(CardNumber);
    for (const QString &number : rig->drawnNumbers())
        search.leaveOut(number);
    search.leaveOutClock(began, ended);
    search.leaveOut(QFileInfo(QDir(rig->site()).absolutePath()).path());
    search.leaveOut(QSysInfo::machineHostName());
    search.leaveOut(QString::fromLatin1(QSysInfo::machineUniqueId()));
    search.leaveOut(QString::fromLatin1(QSysInfo::bootUniqueId()));
    ASSERT_TRUE(CardKeys::load(rig->site() + QStringLiteral("Keys/card.key"), &error)) << error.toStdString();
    const QString checkValue = CardKeys::checkValue();
    EXPECT_EQ(
        rig->value(QStringLiteral("SELECT CHECK_VALUE FROM CARD_KEY")).toString(), checkValue);
    search.leaveOut(checkValue);
    const QString lookupKey = CardKeys::lookupKey(CardNumber);
    EXPECT_EQ(rig->value(QStringLiteral("SELECT COUNT(*) FROM ACCNUMBER WHERE ACCNUMBER = ?"), { lookupKey }).toInt(), 1);
    search.leaveOut(lookupKey);
    const QString sealed = head.field(QStringLiteral("ACC_NO_SEALED")).toString();
    QString unsealed;
    ASSERT_TRUE(CardKeys::unseal(sealed, &unsealed));
    EXPECT_EQ(unsealed, CardNumber);
    search.leaveOut(sealed);
    QMap<QString, QByteArray> siteFiles;
    for (QDirIterator it(rig->site(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        siteFiles.insert(path, file.readAll());
        if (path.endsWith(QLatin1String(".lock")))
            search.leaveOut(lockHolder(siteFiles.value(path)));
    }
    search.text(QStringLiteral("tables"), tableDump(rig->database()));
    for (auto file = siteFiles.cbegin(); file != siteFiles.cend(); ++file) {
        const QString &path = file.key();
        const QByteArray &content = file.value();
        const QString where = path.mid(rig->site().size());
        // Written during the deposit as well.
        EXPECT_TRUE(ownerOnly(QFileInfo(path))) << where.toStdString();
        if (beforeTheCard.value(where) == QCryptographicHash::hash(content, QCryptographicHash::Sha256))
            continue;
        if (where.endsWith(QLatin1String(".ZIP"), Qt::CaseInsensitive)) {
            const QMap<QString, QByteArray> entries = zipContent(path);
            for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
                search.bytes(where + QLatin1Char('/') + entry.key(), entry.value());
                if (!isBinary(entry.key()))
                    search.text(where + QLatin1Char('/') + entry.key(), QString::fromUtf8(entry.value()));
            }
            continue;
        }
        search.bytes(where, content);
        if (!isBinary(where))
            search.text(where, QString::fromUtf8(content));
    }
    EXPECT_TRUE(search.wholeNumber().isEmpty()) << search.wholeNumber().join(u'\n').toStdString();
    EXPECT_TRUE(search.revealing().isEmpty()) << search.revealing().join(u'\n').toStdString();
    for (const int position : search.shown())
        EXPECT_FALSE(search.isMiddle(position)) << "digit " << position + 1 << " of the card is shown";
    EXPECT_TRUE(search.shown().contains(0) && search.shown().contains(15)) << "the masked number is nowhere to be seen";
}
