#include "E2eFixture.h"

#include "tests/support/SmallDisk.h"

#include <QDir>
#include <QFile>

namespace {

// A deposit of 3,000.00 without a reference. What the customer does while
// the cheques go in and after them is added by each test.
const QByteArray fullDiskDeposit = R"(
  "J01":  [ { "command": "SelLanguage", "args": "English" } ],
  "K01":  [ { "set": { "DepAmtFieldvar": "3,000.00" }, "command": "Confirm", "args": "ENTERAMT_STA" } ],
  "A13":  [ { "command": "Cancel", "args": "ADD_REF_PROMPT_STA" } ],
  "E01":  [ { "command": "Print", "args": "NOIMAGE" } ],
  "A12":  [ { "command": "Cancel", "args": "NEXT_TRANS_PROMPT_STA" } ])";
// The disk runs full once Tesk has authorised the deposit, as the first
// cheque is read.
const QByteArray fullAfterTheAuthorisation = "{" + fullDiskDeposit + R"(,
  "A01A": [ { "touch": "card-at-slot" } ],
  "I03":  [ { "fill": "disk-filler" } ]
})";

// How long the kiosk is watched for a return to its welcome screen that must
// not come: well past the end screen's time-out.
constexpr int FullDiskWatchMs = 15000;

} // namespace

// The site's file system (a small tmpfs of its own) runs full during a
// deposit: the kiosk does not count the deposit as done, goes out of service
// and stays there while the disk is full; the next start closes the deposit.
// The kiosk's log is kept outside the site, where it can still be written.
class FullDiskTest : public E2eTest
{
protected:
    void SetUp() override
    {
        rig = std::make_unique<KioskRig>();
        m_folder = QDir::cleanPath(rig->site() + QStringLiteral(".."));
        disk = std::make_unique<SmallDisk>(rig->site(), 64);
        if (!disk->mounted())
            GTEST_SKIP() << disk->error().toStdString();
        QString error;
        ASSERT_TRUE(rig->createSite(&error)) << error.toStdString();
        ASSERT_TRUE(rig->logKioskTo(m_folder + QStringLiteral("/events.log"), &error))
            << error.toStdString();
    }

    void TearDown() override
    {
        E2eTest::TearDown();
        const bool mounted = disk && disk->mounted();
        disk.reset();
        if (mounted && qEnvironmentVariableIsEmpty("ZARN_RIG_KEEP"))
            QDir(m_folder).removeRecursively();
    }

    QString kioskLog() const { return QString::fromUtf8(fileBytes(rig->kioskLog())); }

    // The screens from the first showing of this one on.
    QStringList screensFrom(const QString &label)
    {
        const QStringList shown = rig->screensShown();
        const qsizetype at = shown.indexOf(label);
        return at < 0 ? QStringList() : shown.mid(at);
    }

    QVariantList head(const QString &columns)
    {
        Recordset row = rig->database().query(
            QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM TRANS_HEAD"));
        return row.hasRows() ? row.rows().first() : QVariantList();
    }

    std::unique_ptr<SmallDisk> disk;

private:
    QString m_folder;
};

TEST_F(FullDiskTest, ADepositWhoseEndCannotBeWrittenStaysOpenAndTheKioskGoesOutOfService)
{
    startAll({ { OtherBankCheque, OwnBankCheque } }, fullAfterTheAuthorisation);
    ASSERT_TRUE(waitForScreen(QStringLiteral("I02"))) << "the kiosk does not go out of service";
    rig->waitUntil([] { return false; }, FullDiskWatchMs);

    // The customer gets the receipt, but no offer of a further deposit, and
    // the kiosk takes no next customer.
    const QStringList afterTheCheques = screensFrom(QStringLiteral("I03"));
    EXPECT_TRUE(holdsInOrder(afterTheCheques, { "I03", "E01", "E04", "A04", "I02" }))
        << afterTheCheques.join(u' ').toStdString();
    EXPECT_FALSE(afterTheCheques.contains(QStringLiteral("A12")))
        << afterTheCheques.join(u' ').toStdString();
    EXPECT_FALSE(afterTheCheques.contains(QStringLiteral("A01A")))
        << afterTheCheques.join(u' ').toStdString();
    EXPECT_EQ(rig->screensShown().last(), QStringLiteral("I02"));

    // The deposit stays open and nothing of it is queued for Jox.
    EXPECT_EQ(head(QStringLiteral("END_TM IS NULL, TTL_CHQ")), QVariantList({ 1, 0 }));
    EXPECT_EQ(
        rig->value(QStringLiteral("SELECT COUNT(*) FROM MSGQUEUE WHERE DATA LIKE '%.ZIP'")).toInt(),
        0);
    const QString log = kioskLog();
    EXPECT_TRUE(log.contains(
        QStringLiteral("The end of the deposit could not be written: the disk is full")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Procedure: CLOSETRANSACTION"))) << log.toStdString();

    // With room again, the next start closes the deposit as one the kiosk
    // did not finish, and the kiosk serves again.
    disk->makeRoom();
    ASSERT_TRUE(rig->stopKiosk());
    QString error;
    rig->stopScanner();
    ASSERT_TRUE(rig->startScanner(scannerScenario({}), &error)) << error.toStdString();
    ASSERT_TRUE(rig->startKiosk(QByteArrayLiteral("{}"), &error)) << error.toStdString();
    ASSERT_TRUE(waitForScreen(QStringLiteral("A01A")))
        << "the kiosk does not come back to its welcome screen";
    EXPECT_EQ(head(QStringLiteral("END_TM IS NULL, CAS_PRINT")), QVariantList({ 0, 0 }));
    EXPECT_TRUE(eventLogCodes(*rig).contains(QStringLiteral("T 2302")));
    ASSERT_TRUE(rig->waitUntil(
        [&] {
            for (const QByteArray &message : requestsOfType(*rig, "ACQC"))
                if (message.contains("4054"))
                    return true;
            return false;
        },
        StartUpLimitMs))
        << "Tesk is not told that the machine failed the deposit";
}

// The disk is full before the deposit is authorised: when the customer
// comes (the deposit cannot be opened), or as the kiosk tests the link to
// Jox (the reply cannot be written). Either way the kiosk goes out of
// service and its log says that the disk is full.
struct FullBeforeTheAuthorisation
{
    const char *fillAt;
    QStringList road;
    QStringList logLines;
};

class FullDiskBeforeTheAuthorisationTest
    : public FullDiskTest,
      public ::testing::WithParamInterface<FullBeforeTheAuthorisation>
{
};

TEST_P(FullDiskBeforeTheAuthorisationTest, TakesTheKioskOutOfServiceAndTheLogSaysWhy)
{
    const FullBeforeTheAuthorisation &c = GetParam();
    const QByteArray fill = QByteArrayLiteral("{ \"fill\": \"disk-filler\" }");
    const QByteArray customer = c.fillAt == QLatin1String("A01A")
        ? "{" + fullDiskDeposit
            + ",\n  \"A01A\": [ { \"fill\": \"disk-filler\", \"touch\": \"card-at-slot\" } ]\n}"
        : "{" + fullDiskDeposit + ",\n  \"A01A\": [ { \"touch\": \"card-at-slot\" } ],\n  \""
            + c.fillAt + "\": [ " + fill + " ]\n}";
    startAll({ { OwnBankCheque } }, customer);
    ASSERT_TRUE(waitForScreen(QStringLiteral("I02"))) << "the kiosk does not go out of service";

    EXPECT_TRUE(holdsInOrder(rig->screensShown(), c.road))
        << rig->screensShown().join(u' ').toStdString();
    const QString log = kioskLog();
    for (const QString &line : c.logLines)
        EXPECT_TRUE(log.contains(line)) << line.toStdString() << "\n" << log.toStdString();
    EXPECT_TRUE(requestsOfType(*rig, "ACQD").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(FullDisk, FullDiskBeforeTheAuthorisationTest,
    ::testing::Values(FullBeforeTheAuthorisation { "A01A", { "A01A", "I02" },
                          { "The disk is full: the kiosk cannot record a deposit." } },
        FullBeforeTheAuthorisation { "A03", { "A01A", "A03", "B14", "I02" },
            { "Check Jox failed.",
                "The file from Jox could not be written, the disk is full: " } }),
    [](const ::testing::TestParamInfo<FullBeforeTheAuthorisation> &info) {
        return std::string(
            info.param.fillAt == QLatin1String("A01A") ? "WhenTheCustomerComes" : "AtTheLinkTest");
    });
