#include "E2eFixture.h"
#include "ini_component/IniFile.h"
#include "tests/support/ZipContent.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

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

// The positions (0-based) of the card's digits that a line shows. A run of
// digits and "*" shows the digits it holds at an alignment against the card
// where each of its digits is the card's and at least 4 are; a run of digits
// shows every piece of 4 or more of it that is a piece of the card, wherever
// it stands (so "00" in front of a shifted card number hides nothing).
QSet<int> shownDigits(const QString &line, const QString &card)
{
    QSet<int> shown;
    const qsizetype n = card.size();
    qsizetype i = 0;
    while (i < line.size()) {
        if (!line.at(i).isDigit() && line.at(i) != QLatin1Char('*')) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < line.size() && (line.at(end).isDigit() || line.at(end) == QLatin1Char('*')))
            ++end;
        const QString run = line.mid(i, end - i);
        i = end;
        for (qsizetype offset = -run.size() + 1; offset < n; ++offset) {
            QList<int> matched;
            bool mismatch = false;
            for (qsizetype k = 0; k < run.size() && !mismatch; ++k) {
                const qsizetype at = offset + k;
                if (at < 0 || at >= n || run.at(k) == QLatin1Char('*'))
                    continue;
                if (run.at(k) == card.at(at))
                    matched << int(at);
                else
                    mismatch = true;
            }
            if (!mismatch && matched.size() >= 4)
                shown.unite(QSet<int>(matched.begin(), matched.end()));
        }
        for (const QString &digits : run.split(QLatin1Char('*'), Qt::SkipEmptyParts)) {
            for (qsizetype from = 0; from + 4 <= digits.size(); ++from) {
                for (qsizetype length = 4; from + length <= digits.size(); ++length) {
                    const qsizetype at = card.indexOf(digits.mid(from, length));
                    if (at < 0)
                        break;
                    for (qsizetype k = 0; k < length; ++k)
                        shown.insert(int(at + k));
                }
            }
        }
    }
    return shown;
}

// What the kiosk keeps of a card number may show its first 6 and last 4
// digits, all files and lines taken together, and nothing in between.
struct CardSearch
{
    QString card;
    QSet<int> shown;
    QStringList revealing; // "file: line" of every line that shows a middle digit
    QStringList wholeNumber;
    // Numbers the rig draws at random (the hosts' ports), which may share four
    // digits with the card by chance: they are left out of the search.
    QStringList drawn;

    bool isMiddle(int position) const { return position >= 6 && position < card.size() - 4; }

    void text(const QString &where, const QString &content)
    {
        for (QString line : content.split(QLatin1Char('\n'))) {
            for (const QString &number : drawn)
                line.replace(QRegularExpression(QStringLiteral("(?<![0-9*])%1(?![0-9*])").arg(number)), QStringLiteral(" "));
            const QSet<int> digits = shownDigits(line, card);
            shown.unite(digits);
            for (const int position : digits) {
                if (isMiddle(position)) {
                    revealing << where + QStringLiteral(": ") + line.trimmed().left(300);
                    break;
                }
            }
        }
    }
    void bytes(const QString &where, const QByteArray &content)
    {
        if (content.contains(card.toLatin1()))
            wholeNumber << where;
    }
};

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
    // log, the receipts, the staged batch, and the zips unpacked, the one
    // kept once Jox acknowledged it among them.
    CardSearch search { CardNumber, {}, {}, {}, {} };
    IniFile ini;
    for (const char *section : { "TESKPARAMS", "JOXPARAMSKELV", "JOXPARAMSVOSK" })
        search.drawn << ini.ReadINI(QString::fromLatin1(section), QStringLiteral("PortNo"),
                                    rig->site() + QStringLiteral("ZarnKiosk.ini"));
    search.drawn.removeAll(QString());
    search.text(QStringLiteral("tables"), tableDump(rig->database()));
    for (QDirIterator it(rig->site(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        const QString where = path.mid(rig->site().size());
        // Written during the deposit as well.
        EXPECT_TRUE(ownerOnly(QFileInfo(path))) << where.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << where.toStdString();
        const QByteArray content = file.readAll();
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
    EXPECT_TRUE(search.wholeNumber.isEmpty()) << search.wholeNumber.join(u'\n').toStdString();
    EXPECT_TRUE(search.revealing.isEmpty()) << search.revealing.join(u'\n').toStdString();
    for (const int position : search.shown)
        EXPECT_FALSE(search.isMiddle(position)) << "digit " << position + 1 << " of the card is shown";
    EXPECT_TRUE(search.shown.contains(0) && search.shown.contains(15)) << "the masked number is nowhere to be seen";
}
