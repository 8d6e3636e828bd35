#include "E2eFixture.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A deposit of 3,000.00 without a reference; the customer walks away at the
// first screen the scenario gives no answer for.
const QByteArray depositStart = R"(
  "A01A": [ { "touch": "card-at-slot" } ],
  "J01":  [ { "command": "SelLanguage", "args": "English" } ],
  "K01":  [ { "set": { "DepAmtFieldvar": "3,000.00" }, "command": "Confirm", "args": "ENTERAMT_STA" } ],
  "A13":  [ { "command": "Cancel", "args": "ADD_REF_PROMPT_STA" } ])";
const QByteArray interruptedCustomer = "{" + depositStart + "\n}";
// The same deposit, with a receipt without images.
const QByteArray receiptCustomer = "{" + depositStart + R"(,
  "E01":  [ { "command": "Print", "args": "NOIMAGE" } ],
  "A12":  [ { "command": "Cancel", "args": "NEXT_TRANS_PROMPT_STA" } ]
})";
// Nobody at the kiosk after the restart.
const QByteArray nobody = "{}";

// After the restart: one deposit of one cheque, 500.00.
const QByteArray nextCustomer = R"({
  "A01A": [ { "touch": "card-at-slot" } ],
  "J01":  [ { "command": "SelLanguage", "args": "English" } ],
  "K01":  [ { "set": { "DepAmtFieldvar": "500.00" }, "command": "Confirm", "args": "ENTERAMT_STA" } ],
  "A13":  [ { "command": "Cancel", "args": "ADD_REF_PROMPT_STA" } ],
  "E01":  [ { "command": "Print", "args": "NOIMAGE" } ],
  "A12":  [ { "command": "Cancel", "args": "NEXT_TRANS_PROMPT_STA" } ]
})";

const char *const ThirdCheque = "o000107o024d001t1234567890o01";
const char *const AfterRestartCheque = "o000108o040d0012t9876543210o01";

QStringList chequeRows(Database &db, int transNo)
{
    QStringList rows;
    // Through the deposit's key, as the kiosk reads a deposit's cheques.
    Recordset r = db.query(QStringLiteral("SELECT MICR, SEQ_NO, FRONT, REAR FROM TRANS_DET d JOIN TRANS_HEAD h "
                                          "ON h.MACH_ID = d.MACH_ID AND h.HEAD_ID = d.HEAD_ID AND h.DT = d.DT "
                                          "WHERE h.TRANS_NO = ? ORDER BY SEQ_NO"),
                           { transNo });
    for (; r.status() == Recordset::Status::Rows && !r.EOF_(); r.MoveNext())
        rows << QStringList({ r.field(0).toString(), r.field(1).toString(), r.field(2).toString(),
                              r.field(3).toString() })
                    .join(u'|');
    return rows;
}

// The files of one cheque in the image folder (FRONT names its front
// picture; the others share its name up to the side letter), with their sizes.
QMap<QString, qint64> imageFiles(const QString &site, const QString &front)
{
    const QFileInfo picture(site + QStringLiteral("ChqImages/") + QString(front).replace(u'\\', u'/'));
    const QString document = picture.completeBaseName().right(2);
    const QString batch = picture.completeBaseName().chopped(3);
    QMap<QString, qint64> files;
    const QDir folder = picture.dir();
    for (const QString &name : folder.entryList({ batch + QStringLiteral("?") + document + QStringLiteral(".*") },
                                                QDir::Files))
        files.insert(folder.filePath(name), QFileInfo(folder.filePath(name)).size());
    return files;
}

QString batchName(int transNo)
{
    return QDate::currentDate().toString(QStringLiteral("ddMMyy")) + QStringLiteral("01")
        + QStringLiteral("%1").arg(transNo, 6, 10, QLatin1Char('0'));
}

// The ACQC requests Tesk received with this completion code.
int completions(KioskRig &rig, const QByteArray &code)
{
    int count = 0;
    for (const QByteArray &message : requestsOfType(rig, "ACQC"))
        if (message.contains(code))
            ++count;
    return count;
}

} // namespace

// The kiosk dies (as in a power cut) at four moments of a deposit; started
// again on the same site, its start-up finishes the deposit before the
// devices come up: an open deposit is closed as a failure of the machine
// (the journal tells it, Tesk gets the completion 4054 when it had
// authorised the deposit, the event log tells the restart) and the images of its
// accepted cheques go to Jox as an unsent deposit; a closed deposit whose
// batch has no queue row gets it.
class KioskRestartTest : public E2eTest
{
protected:
    // The kiosk starts again after its death, with the scanner reset as the
    // kiosk finds it after a power cut, and comes to its welcome screen.
    void restart(const QByteArray &customer, const QList<QList<RigCheque>> &cheques = {})
    {
        ASSERT_TRUE(rig->waitUntil([&] { return !rig->kioskRunning(); }, DepositLimitMs)) << "the kiosk did not die";
        QString error;
        rig->setKillPoint(QString());
        rig->stopScanner();
        ASSERT_TRUE(rig->startScanner(scannerScenario(cheques), &error)) << error.toStdString();
        ASSERT_TRUE(rig->startKiosk(customer, &error)) << error.toStdString();
        ASSERT_TRUE(waitForScreen(QStringLiteral("A01A"))) << "the kiosk does not come back to its welcome screen";
    }

    QVariantList head(const QString &columns)
    {
        Recordset row = rig->database().query(QStringLiteral("SELECT ") + columns
                                              + QStringLiteral(" FROM TRANS_HEAD ORDER BY TM, HEAD_ID"));
        return row.status() == Recordset::Status::Rows ? row.rows().first() : QVariantList();
    }

    // The start-up's close of the first deposit: closed, the restart's
    // exception of that deposit, and the journal block after the restart line.
    void expectClosedAtStartUp(int accepted)
    {
        EXPECT_FALSE(head(QStringLiteral("END_TM")).value(0).toString().isEmpty());
        EXPECT_EQ(head(QStringLiteral("TTL_CHQ, CAS_PRINT, TTL_AMT, ACC_NO")),
                  QVariantList({ accepted, 0, 300000, QLatin1String(KioskRig::CustomerAccount) }));
        EXPECT_EQ(rig->value(QStringLiteral("SELECT COUNT(*) FROM EVENT_LOG e JOIN TRANS_HEAD h ON e.HEAD_ID = h.HEAD_ID "
                                            "AND e.DT = h.DT WHERE e.EXCEP_CODE = '2302' AND h.HEAD_ID = ?"),
                             { head(QStringLiteral("HEAD_ID")).value(0) })
                      .toInt(),
                  1);
        const QString journal = rig->journal();
        const qsizetype restarted = journal.lastIndexOf(QStringLiteral(" RESTARTED"));
        const QString block = accepted > 0
            ? QStringLiteral("TOTAL NO OF CHEQUE\r\n  ACCEPTED =  %1  REJECTED =  000").arg(accepted, 3, 10, QLatin1Char('0'))
            : QStringLiteral("TRANSACTION CANCELLED");
        EXPECT_GT(journal.indexOf(block + QStringLiteral("\r\nCAS PRINTED: N\r\nCAS INFO: "), restarted), restarted)
            << journal.toStdString();
        EXPECT_GT(journal.indexOf(QStringLiteral("4054"), restarted), restarted);
        EXPECT_FALSE(journal.contains(QLatin1String(KioskRig::CustomerCardNumber)));
    }

    // Tesk heard each start, and after the second one the failure close of
    // the deposit it had authorised, with the deposit's amount.
    void expectCompletionAfterTheRestart()
    {
        QStringList order;
        for (const QByteArray &message : rig->tesk().messages()) {
            if (message.startsWith("AOEX") && message.contains("2037"))
                order << QStringLiteral("start");
            else if (message.startsWith("ACQC"))
                order << QString::fromLatin1(message.contains("4054") ? "4054" : "other completion");
        }
        EXPECT_EQ(order, QStringList({ "start", "start", "4054" }));
        for (const QByteArray &message : requestsOfType(*rig, "ACQC"))
            EXPECT_TRUE(message.contains("0000300000")) << message.toStdString();
    }

    // The batch of the first deposit reached Jox with exactly its recorded
    // cheques.
    void expectBatchUploaded(int transNo, const QStringList &suffixes)
    {
        ASSERT_TRUE(rig->waitUntil([&] { return head(QStringLiteral("JOX_SENT")).value(0).toInt() == 1; },
                                   DepositLimitMs))
            << "the batch does not reach Jox";
        const QString batch = batchName(transNo);
        const QString done = rig->site() + QStringLiteral("Jox/Done/") + batch + QStringLiteral(".ZIP");
        QStringList entries = zipEntries(done);
        entries.sort();
        QStringList expected { batch + QStringLiteral(".xml") };
        for (const QString &suffix : suffixes)
            expected << batch + suffix;
        expected.sort();
        EXPECT_EQ(entries, expected);
        EXPECT_EQ(rig->value(QStringLiteral("SELECT COUNT(*) FROM MSGQUEUE_BAK WHERE DATA LIKE ?"),
                             { QStringLiteral("%") + batch + QStringLiteral(".ZIP") })
                      .toInt(),
                  1);
    }
};

// Killed right after Tesk authorised the deposit, before any cheque.
TEST_F(KioskRestartTest, KilledAfterTheApproval)
{
    // The customer's insertion time-out must not come first.
    rig->database().execute(QStringLiteral("UPDATE SYSTEM_TIMER SET TIMER_SEC = 60 WHERE TIMER_CODE = '100B'"));
    startAll({}, interruptedCustomer);
    ASSERT_TRUE(rig->waitUntil(
        [&] { return rig->value(QStringLiteral("SELECT COUNT(*) FROM TRANS_HEAD WHERE NAR1 IS NOT NULL")).toInt() == 1; },
        DepositLimitMs))
        << "the deposit is not authorised";
    rig->killKiosk();
    // The head kept what Tesk was asked.
    EXPECT_EQ(head(QStringLiteral("ACC_NO, TTL_AMT")), QVariantList({ QLatin1String(KioskRig::CustomerAccount), 300000 }));
    EXPECT_TRUE(head(QStringLiteral("END_TM")).value(0).isNull());

    restart(nobody);
    expectClosedAtStartUp(0);
    ASSERT_TRUE(rig->waitUntil([&] { return completions(*rig, "4054") == 1; }, StartUpLimitMs));
    expectCompletionAfterTheRestart();
    EXPECT_EQ(head(QStringLiteral("JOX_SENT")), QVariantList({ 0 }));
    EXPECT_TRUE(rig->jox().uploads().isEmpty());
}

// Killed after Tesk had the deposit request and answered it, before the
// kiosk recorded the answer: Tesk may hold an authorisation, and the
// start-up completes the request it was asked, as for an authorised deposit.
TEST_F(KioskRestartTest, KilledBeforeTheAnswerToTheDepositRequestWasRecorded)
{
    rig->setKillPoint(QStringLiteral("deposit-request-sent"));
    startAll({}, interruptedCustomer);
    ASSERT_TRUE(rig->waitUntil([&] { return !rig->kioskRunning(); }, DepositLimitMs))
        << "the kill point was not reached";
    const QByteArrayList requests = requestsOfType(*rig, "ACQD");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(head(QStringLiteral("NAR1")).value(0).isNull()) << "the answer is not recorded";
    EXPECT_EQ(head(QStringLiteral("ACC_NO, TTL_AMT")),
        QVariantList({ QLatin1String(KioskRig::CustomerAccount), 300000 }));

    restart(nobody);
    expectClosedAtStartUp(0);
    ASSERT_TRUE(rig->waitUntil([&] { return completions(*rig, "4054") == 1; }, StartUpLimitMs));
    expectCompletionAfterTheRestart();
    // The completion names the request's audit number.
    const QByteArray completion = requestsOfType(*rig, "ACQC").value(0);
    EXPECT_EQ(completion.mid(82, 3), requests.at(0).mid(82, 3)) << completion.toStdString();
    EXPECT_TRUE(rig->jox().uploads().isEmpty());
}

// Killed while the third cheque's images are copied: the two recorded
// cheques are the deposit, what the third left on disk stays out of the
// batch, and the next customer is served with numbers of their own.
TEST_F(KioskRestartTest, KilledWhileImagesAreWritten)
{
    rig->setKillPoint(QStringLiteral("images-written@3"));
    startAll({ { OtherBankCheque, OwnBankCheque, ThirdCheque } }, interruptedCustomer);
    ASSERT_TRUE(rig->waitUntil([&] { return !rig->kioskRunning(); }, DepositLimitMs)) << "the kill point was not reached";

    // The database opens and is consistent; the deposit is open with two
    // cheques, its head carrying their transaction number.
    EXPECT_EQ(rig->value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    const int headId = head(QStringLiteral("HEAD_ID")).value(0).toInt();
    const int transNo = head(QStringLiteral("TRANS_NO")).value(0).toInt();
    EXPECT_GT(transNo, 0);
    EXPECT_TRUE(head(QStringLiteral("END_TM")).value(0).isNull());
    const QStringList cheques = chequeRows(rig->database(), transNo);
    ASSERT_EQ(cheques.size(), 2);
    EXPECT_TRUE(cheques.at(0).startsWith(QLatin1String(OtherBankCheque))) << cheques.at(0).toStdString();
    EXPECT_TRUE(cheques.at(1).startsWith(QLatin1String(OwnBankCheque))) << cheques.at(1).toStdString();
    QMap<QString, qint64> images;
    for (const QString &cheque : cheques)
        images.insert(imageFiles(rig->site(), cheque.section(u'|', 2, 2)));
    EXPECT_EQ(images.size(), 6) << "the front picture and both image files of each";
    for (auto it = images.begin(); it != images.end(); ++it)
        EXPECT_GT(it.value(), 0) << it.key().toStdString();
    const QString journalBefore = rig->journal();
    EXPECT_TRUE(journalBefore.endsWith(QLatin1Char('\n')));

    restart(nextCustomer, { { AfterRestartCheque } });
    expectClosedAtStartUp(2);
    EXPECT_TRUE(rig->journal().startsWith(journalBefore));
    ASSERT_TRUE(rig->waitUntil([&] { return completions(*rig, "4054") == 1; }, StartUpLimitMs));
    expectCompletionAfterTheRestart();
    expectBatchUploaded(transNo, { "F01.jpg", "F01.tif", "R01.tif", "F02.jpg", "F02.tif", "R02.tif" });
    EXPECT_EQ(chequeRows(rig->database(), transNo), cheques);
    for (auto it = images.begin(); it != images.end(); ++it)
        EXPECT_EQ(QFileInfo(it.key()).size(), it.value()) << it.key().toStdString();

    // The next deposit: its own head id, transaction number and cheque
    // sequence number, and its own batch at Jox.
    ASSERT_TRUE(waitForClosedDeposits(2));
    ASSERT_TRUE(rig->waitUntil(
        [&] { return rig->value(QStringLiteral("SELECT COUNT(*) FROM TRANS_HEAD WHERE JOX_SENT = 1")).toInt() == 2; },
        DepositLimitMs))
        << "the new deposit's images do not reach Jox";
    Recordset next = rig->database().query(
        QStringLiteral("SELECT HEAD_ID, TRANS_NO, TTL_CHQ FROM TRANS_HEAD WHERE HEAD_ID <> ?"), { headId });
    ASSERT_EQ(next.status(), Recordset::Status::Rows);
    const int nextTransNo = next.field(QStringLiteral("TRANS_NO")).toInt();
    EXPECT_GT(nextTransNo, transNo);
    EXPECT_EQ(next.field(QStringLiteral("TTL_CHQ")).toInt(), 1);
    const QStringList nextCheques = chequeRows(rig->database(), nextTransNo);
    ASSERT_EQ(nextCheques.size(), 1);
    for (const QString &old : cheques)
        EXPECT_NE(nextCheques.at(0).section(u'|', 1, 1), old.section(u'|', 1, 1)) << "cheque sequence number reused";
    EXPECT_EQ(rig->jox().uploads().size(), 2);
}

// Killed while the customer looks at the receipt choice.
TEST_F(KioskRestartTest, KilledAtTheReceiptChoice)
{
    startAll({ { OtherBankCheque, OwnBankCheque } }, interruptedCustomer);
    ASSERT_TRUE(waitForScreen(QStringLiteral("E01"))) << "no receipt choice";
    rig->killKiosk();
    const int transNo = head(QStringLiteral("TRANS_NO")).value(0).toInt();

    restart(nobody);
    expectClosedAtStartUp(2);
    ASSERT_TRUE(rig->waitUntil([&] { return completions(*rig, "4054") == 1; }, StartUpLimitMs));
    expectCompletionAfterTheRestart();
    expectBatchUploaded(transNo, { "F01.jpg", "F01.tif", "R01.tif", "F02.jpg", "F02.tif", "R02.tif" });
}

// Killed after the close had written the deposit's end and before the queue
// row named its batch: the start-up queues the batch, and nothing else
// changes (no completion, no failure).
TEST_F(KioskRestartTest, KilledBetweenTheCloseAndTheQueueRow)
{
    rig->setKillPoint(QStringLiteral("batch-zipped"));
    startAll({ { OtherBankCheque } }, receiptCustomer);
    ASSERT_TRUE(rig->waitUntil([&] { return !rig->kioskRunning(); }, DepositLimitMs)) << "the kill point was not reached";
    const int transNo = head(QStringLiteral("TRANS_NO")).value(0).toInt();
    EXPECT_EQ(head(QStringLiteral("TTL_CHQ, JOX_SENT, CAS_PRINT")), QVariantList({ 1, -1, 1 }));
    EXPECT_FALSE(head(QStringLiteral("END_TM")).value(0).toString().isEmpty());
    EXPECT_EQ(rig->value(QStringLiteral("SELECT COUNT(*) FROM MSGQUEUE_BAK WHERE QUEUE_POS > 0")).toInt(), 0);
    const QString endBefore = head(QStringLiteral("END_TM")).value(0).toString();

    restart(nobody);
    expectBatchUploaded(transNo, { "F01.jpg", "F01.tif", "R01.tif" });
    EXPECT_EQ(head(QStringLiteral("END_TM")).value(0).toString(), endBefore);
    EXPECT_TRUE(requestsOfType(*rig, "ACQC").isEmpty());
    EXPECT_FALSE(eventLogCodes(*rig).contains(QStringLiteral("T 2302")));
}
