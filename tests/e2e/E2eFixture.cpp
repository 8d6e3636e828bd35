/*
 * Sets up one kiosk run per test and gives the tests ways to wait on it and read back what it left
 * behind. The builders turn cheques and card tracks into the scenario texts that startAll hands to
 * the simulated devices, and the customer's JSON goes to the kiosk itself. The waits then watch
 * the screens and the TRANS_HEAD table, and the remaining helpers reduce messages, event log rows
 * and archives to lists a test can compare. All of it works through the fixture's rig, which
 * exists only between SetUp and TearDown.
 */
#include "E2eFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <zip.h>

const char *const OtherBankCheque = "o000101o024d001t1234567890o01";
// The "?" stands where the other code lines have a digit.
const char *const UnreadableCheque = "o000102o0?4d001t1234567890o01";
const char *const OwnBankCheque = "o000104o040d0012t9876543210o01";

QByteArray scannerScenario(const QList<QList<RigCheque>> &batches, const QString &pockets)
{
    QJsonArray batchList;
    for (const QList<RigCheque> &batch : batches) {
        QJsonArray cheques;
        for (const RigCheque &cheque : batch) {
            QJsonObject object { { QStringLiteral("codeline"), cheque.codeLine },
                                 { QStringLiteral("images"), QStringLiteral("onboard") } };
            // The key is left out for a sound cheque, so "fault" appears only where a test asks
            // for one, such as "jam".
            if (!cheque.fault.isEmpty())
                object.insert(QStringLiteral("fault"), cheque.fault);
            cheques.append(object);
        }
        batchList.append(cheques);
    }
    const QJsonObject scenario { { QStringLiteral("stepMs"), 20 },
                                 { QStringLiteral("sortWaitMs"), 2000 },
                                 { QStringLiteral("pockets"), pockets },
                                 { QStringLiteral("batches"), batchList } };
    return QJsonDocument(scenario).toJson();
}

QByteArray customerCardScenario(const QByteArray &tracks)
{
    // The card goes in only once the file card-at-slot exists, the same name the customer's answer
    // to A01A touches, so the two scripts must agree on it.
    return QByteArrayLiteral("tracks ") + tracks
        + QByteArrayLiteral("\n"
                            "power-on none\n"
                            "wait-for-file card-at-slot\n"
                            "insert\n"
                            "wait-for eject\n"
                            "wait 200\n"
                            "take\n"
                            "repeat\n");
}

QByteArray readyPrinterScenario()
{
    return QByteArrayLiteral(R"({ "paper": "ok", "ticketTakenAfterPolls": 2, "quietMs": 300 })");
}

QByteArrayList requestsOfType(KioskRig &rig, const QByteArray &type)
{
    QByteArrayList found;
    for (const QByteArray &message : rig.tesk().messages())
        if (message.startsWith(type))
            found.append(message);
    return found;
}

bool holdsInOrder(const QStringList &list, const QStringList &expected)
{
    // Other items may stand between the expected ones. Stepping past each match keeps one entry
    // from serving twice: A01A, A01A is found in A01A, J01, A01A at 0 and 2, but not in A01A, J01.
    qsizetype at = 0;
    for (const QString &item : expected) {
        at = list.indexOf(item, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

QStringList zipEntries(const QString &fileName)
{
    QStringList names;
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(fileName).constData(), ZIP_RDONLY, &error);
    // An archive that cannot be opened gives an empty list, the same as one without entries.
    if (!zip)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
        names << QString::fromUtf8(zip_get_name(zip, zip_uint64_t(i), 0));
    zip_close(zip);
    return names;
}

QStringList eventLogCodes(KioskRig &rig)
{
    QStringList codes;
    // Rows with the same LOG_TM keep the order of their rowid. Each becomes level, space, code, as
    // in "S 999".
    Recordset rows = rig.database().query(
        QStringLiteral("SELECT SEVE_LEVEL, EXCEP_CODE FROM EVENT_LOG ORDER BY LOG_TM, rowid"));
    for (; rows.hasRows() && !rows.EOF_(); rows.MoveNext())
        codes << rows.field(0).toString().trimmed() + QLatin1Char(' ') + rows.field(1).toString().trimmed();
    return codes;
}

QByteArray fileBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void E2eTest::SetUp()
{
    rig = std::make_unique<KioskRig>();
    QString error;
    ASSERT_TRUE(rig->createSite(&error)) << error.toStdString();
}

void E2eTest::TearDown()
{
    // The diagnosis reads from the rig, so it has to come before the reset.
    if (HasFailure())
        std::cerr << diagnosis() << std::endl;
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    rig->setKeptName(QString::fromLatin1(test->test_suite_name()) + QLatin1Char('.') + QString::fromLatin1(test->name()));
    rig.reset();
}

void E2eTest::startAll(const QList<QList<RigCheque>> &cheques, const QByteArray &customerJson,
                       const TeskScenario &tesk, const JoxScenario &jox)
{
    // A failed ASSERT returns from this method only: the later programs are not started, but the
    // calling test carries on to its next statement.
    QString error;
    ASSERT_TRUE(rig->startHosts(tesk, jox, &error)) << error.toStdString();
    ASSERT_TRUE(rig->startScanner(scannerScenario(cheques), &error)) << error.toStdString();
    ASSERT_TRUE(rig->startCardReader(customerCardScenario(), &error)) << error.toStdString();
    ASSERT_TRUE(rig->startPrinter(readyPrinterScenario(), &error)) << error.toStdString();
    ASSERT_TRUE(rig->startKiosk(customerJson, &error)) << error.toStdString();
}

bool E2eTest::waitForScreen(const QString &label, int count, int limitMs)
{
    // A kiosk that has stopped also ends the wait, which saves sitting out the limit, so the count
    // is checked again afterwards. It covers the whole run: a second return to A01A needs a count
    // of 3, not 1.
    return rig->waitUntil([&] { return rig->screensShown().count(label) >= count || !rig->kioskRunning(); },
                          limitMs)
        && rig->screensShown().count(label) >= count;
}

int E2eTest::closedDeposits()
{
    // A transaction closed without any cheque counts too, such as that of a retained card.
    return rig->value(QStringLiteral("SELECT COUNT(*) FROM TRANS_HEAD WHERE END_TM IS NOT NULL")).toInt();
}

bool E2eTest::waitForClosedDeposits(int count, int limitMs)
{
    return rig->waitUntil([&] { return closedDeposits() >= count || !rig->kioskRunning(); }, limitMs)
        && closedDeposits() >= count;
}

std::string E2eTest::diagnosis()
{
    if (!rig)
        return {};
    QString text = QStringLiteral("screens: ") + rig->screensShown().join(QLatin1Char(' '));
    QFile log(rig->kioskLog());
    if (log.open(QIODevice::ReadOnly)) {
        const QByteArray all = log.readAll();
        text += QStringLiteral("\nkiosk log (tail):\n") + QString::fromUtf8(all.right(6000));
    }
    text += QStringLiteral("\nkiosk output (tail):\n") + rig->kioskOutput().right(3000);
    return text.toStdString();
}

// Answers are keyed by screen label. Cancelling at A13 skips the reference, so K02 needs no answer
// here.
const QByteArray OneCardDepositCustomer = R"({
  "A01A": [ { "touch": "card-at-slot" } ],
  "J01":  [ { "command": "SelLanguage", "args": "English" } ],
  "K01":  [ { "set": { "DepAmtFieldvar": "1,500.00" }, "command": "Confirm", "args": "ENTERAMT_STA" } ],
  "A13":  [ { "command": "Cancel", "args": "ADD_REF_PROMPT_STA" } ],
  "E01":  [ { "command": "Print", "args": "NOIMAGE" } ],
  "A12":  [ { "command": "Cancel", "args": "NEXT_TRANS_PROMPT_STA" } ]
})";
