#include "E2eFixture.h"

#include <QDate>
#include <QDir>

#include <algorithm>

namespace {

// A customer who enters 950,000.00 without a reference and, on a refusal
// screen, asks for the refusal slip.
const QByteArray refusedCustomer = R"({
  "A01A": [ { "touch": "card-at-slot" } ],
  "J01":  [ { "command": "SelLanguage", "args": "English" } ],
  "K01":  [ { "set": { "DepAmtFieldvar": "950,000.00" }, "command": "Confirm", "args": "ENTERAMT_STA" } ],
  "A13":  [ { "command": "Cancel", "args": "ADD_REF_PROMPT_STA" } ],
  "M07":  [ { "command": "Cancel", "args": "TRX_EXCEED_LIMIT" } ]
})";

// A customer who enters 1,500.00 and the reference "RENT MAY", feeds two
// cheques and asks for an English receipt with the cheque images.
const QByteArray twoChequeCustomer = R"({
  "A01A": [ { "touch": "card-at-slot" } ],
  "J01":  [ { "command": "SelLanguage", "args": "English" } ],
  "K01":  [ { "set": { "DepAmtFieldvar": "1,500.00" }, "command": "Confirm", "args": "ENTERAMT_STA" } ],
  "A13":  [ { "command": "Confirm", "args": "ADD_REF_PROMPT_STA" } ],
  "K02":  [ { "set": { "RefNoFieldvar": "RENT MAY" }, "command": "Confirm", "args": "ENTERREF_STA" } ],
  "E01":  [ { "command": "Print", "args": "ENGIMAGE" } ],
  "A12":  [ { "command": "Cancel", "args": "NEXT_TRANS_PROMPT_STA" } ]
})";

// Image files of any kind under the site's image folders.
QStringList chequeImageFiles(const QString &site)
{
    QStringList files;
    for (const QString &folder : { QStringLiteral("ChqImages"), QStringLiteral("TempRecon") }) {
        const QDir root(site + folder);
        for (const QString &day : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString &name : QDir(root.filePath(day)).entryList(QDir::Files))
                files << folder + QLatin1Char('/') + day + QLatin1Char('/') + name;
    }
    return files;
}

// Files in the upload queue (its live and its kept rows), the uploader's
// control row aside.
int queuedUploads(KioskRig &rig)
{
    return rig.value(QStringLiteral("SELECT COUNT(*) FROM (SELECT DATA FROM MSGQUEUE WHERE QUEUE_POS > 0"
                                    " UNION SELECT DATA FROM MSGQUEUE_BAK WHERE QUEUE_POS > 0)"))
        .toInt();
}

} // namespace

TEST_F(E2eTest, HostRefusesTheDepositOverTheLimit)
{
    TeskScenario tesk;
    tesk.setReplies(QStringLiteral("ACQD"),
                    { HostReplyStep::withText("{TERM}{DATETIME}{PROC}3061{ACCOUNT}{CUTOFF}N          ") });
    startAll({ { OtherBankCheque, OwnBankCheque } }, refusedCustomer, tesk);
    ASSERT_TRUE(waitForClosedDeposits(1));
    ASSERT_TRUE(waitForScreen(QStringLiteral("A01A"), 2)) << "the kiosk does not come back to its welcome screen";

    // The refusal screen for a limit, then the welcome screen again: no
    // cheque screen in between.
    const QStringList screens = rig->screensShown();
    EXPECT_TRUE(holdsInOrder(screens, { "A01A", "J01", "K01", "A13", "A03", "M07", "A01A" }))
        << screens.join(u' ').toStdString();
    for (const char *chequeScreen : { "A05", "I03", "A08", "E01", "B14", "I02" })
        EXPECT_FALSE(screens.contains(QLatin1String(chequeScreen))) << chequeScreen;

    // Tesk saw the one deposit request, for 950,000.00; a refused deposit
    // is not completed.
    const QByteArrayList deposits = requestsOfType(*rig, "ACQD");
    ASSERT_EQ(deposits.size(), 1);
    EXPECT_TRUE(deposits.first().contains(KioskRig::CustomerAccount)) << deposits.first().toStdString();
    EXPECT_TRUE(deposits.first().contains("0095000000")) << deposits.first().toStdString();
    EXPECT_TRUE(requestsOfType(*rig, "ACQC").isEmpty());

    // The deposit's record: closed with its slip, nothing taken.
    Recordset head = rig->database().query(
        QStringLiteral("SELECT ACC_NO, TRANS_NO, TTL_CHQ, TTL_AMT, CAS_PRINT, JOX_SENT FROM TRANS_HEAD"));
    ASSERT_EQ(head.status(), Recordset::Status::Rows);
    EXPECT_EQ(head.field(QStringLiteral("ACC_NO")).toString(), QLatin1String(KioskRig::CustomerAccount));
    EXPECT_EQ(head.field(QStringLiteral("TRANS_NO")).toInt(), 0) << "no cheque, no transaction number";
    EXPECT_EQ(head.field(QStringLiteral("TTL_CHQ")).toInt(), 0);
    EXPECT_EQ(head.field(QStringLiteral("TTL_AMT")).toLongLong(), 95000000);
    EXPECT_EQ(head.field(QStringLiteral("CAS_PRINT")).toInt(), 1);
    EXPECT_EQ(head.field(QStringLiteral("JOX_SENT")).toInt(), 0);
    EXPECT_EQ(rig->value(QStringLiteral("SELECT COUNT(*) FROM TRANS_HEAD")).toInt(), 1);
    EXPECT_EQ(rig->value(QStringLiteral("SELECT COUNT(*) FROM TRANS_DET")).toInt(), 0);

    // The refusal is the deposit's own event: the host's code, then the end.
    const QStringList events = eventLogCodes(*rig);
    EXPECT_TRUE(holdsInOrder(events, { "T 1", "T 3061", "T 16" })) << events.join(u',').toStdString();
    EXPECT_EQ(rig->value(QStringLiteral("SELECT COUNT(*) FROM EVENT_LOG WHERE EXCEP_CODE = '3061' AND HEAD_ID > 0"))
                  .toInt(),
              1);
    const QString journal = rig->journal();
    EXPECT_TRUE(journal.contains(QStringLiteral("3061 - Transaction exceeds limit"))) << journal.toStdString();
    EXPECT_TRUE(journal.contains(QStringLiteral("TRANSACTION CANCELLED"))) << journal.toStdString();
    EXPECT_TRUE(journal.contains(QStringLiteral("CAS PRINTED: Y"))) << journal.toStdString();

    EXPECT_TRUE(journal.contains(QStringLiteral("THB950,000.00          00"))) << journal.toStdString();

    // The slip: the customer's account, the machine with the host's code,
    // cancelled for another reason, no cheque.
    const QStringList receipts = rig->receiptTexts();
    ASSERT_GE(receipts.size(), 2) << "the start-up slip and the refusal slip";
    const QString receipt = receipts.last();
    EXPECT_TRUE(receipt.contains(QStringLiteral("123-456782-012"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("0001-3061"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("Cancelled\nOthers"))) << receipt.toStdString();
    EXPECT_FALSE(receipt.contains(QStringLiteral("[image"))) << receipt.toStdString();

    // No cheque was taken in: no images, nothing for Jox.
    EXPECT_TRUE(chequeImageFiles(rig->site()).isEmpty()) << chequeImageFiles(rig->site()).join(u' ').toStdString();
    EXPECT_EQ(queuedUploads(*rig), 0);
    EXPECT_TRUE(rig->jox().uploads().isEmpty());
}

TEST_F(E2eTest, HostDropsTheDepositRequest)
{
    TeskScenario tesk;
    tesk.setReplies(QStringLiteral("ACQD"), { HostReplyStep::failing(HostFault::Drop) });
    startAll({ { OtherBankCheque, OwnBankCheque } }, refusedCustomer, tesk);
    ASSERT_TRUE(waitForClosedDeposits(1));
    ASSERT_TRUE(waitForScreen(QStringLiteral("I02"))) << "the kiosk does not go out of service";

    // The customer is told the machine is out of order, then the kiosk
    // stays out of service.
    const QStringList screens = rig->screensShown();
    EXPECT_TRUE(holdsInOrder(screens, { "A01A", "J01", "K01", "A13", "A03", "B14", "I02" }))
        << screens.join(u' ').toStdString();
    for (const char *chequeScreen : { "A05", "A08", "E01", "M07" })
        EXPECT_FALSE(screens.contains(QLatin1String(chequeScreen))) << chequeScreen;

    // The lost reply: the link is tested, Tesk hears of the missing reply
    // (2116) and the deposit is completed as a host error (4042).
    ASSERT_TRUE(rig->waitUntil([&] { return !requestsOfType(*rig, "ACQC").isEmpty(); }, DepositLimitMs));
    // The client tries a request three times on a broken connection; the
    // reply time-out then answers for the host.
    const QByteArrayList deposits = requestsOfType(*rig, "ACQD");
    ASSERT_EQ(deposits.size(), 3);
    EXPECT_EQ(deposits.count(deposits.first()), 3) << "the same request each time";
    EXPECT_TRUE(deposits.first().contains("0095000000")) << deposits.first().toStdString();
    const QByteArrayList completions = requestsOfType(*rig, "ACQC");
    ASSERT_EQ(completions.size(), 1);
    EXPECT_TRUE(completions.first().contains("4042")) << completions.first().toStdString();
    bool reported = false;
    for (const QByteArray &exception : requestsOfType(*rig, "AOEX"))
        reported = reported || exception.contains("2116");
    EXPECT_TRUE(reported) << rig->tesk().messages().join(' ').toStdString();
    EXPECT_FALSE(requestsOfType(*rig, "ACLT").isEmpty());

    // The deposit's record is closed with its slip, nothing taken.
    Recordset head = rig->database().query(
        QStringLiteral("SELECT TRANS_NO, TTL_CHQ, TTL_AMT, CAS_PRINT, JOX_SENT FROM TRANS_HEAD"));
    ASSERT_EQ(head.status(), Recordset::Status::Rows);
    EXPECT_EQ(head.field(QStringLiteral("TRANS_NO")).toInt(), 0);
    EXPECT_EQ(head.field(QStringLiteral("TTL_CHQ")).toInt(), 0);
    EXPECT_EQ(head.field(QStringLiteral("TTL_AMT")).toLongLong(), 95000000);
    EXPECT_EQ(head.field(QStringLiteral("CAS_PRINT")).toInt(), 1);
    EXPECT_EQ(head.field(QStringLiteral("JOX_SENT")).toInt(), 0);
    EXPECT_EQ(rig->value(QStringLiteral("SELECT COUNT(*) FROM TRANS_HEAD")).toInt(), 1);
    EXPECT_EQ(rig->value(QStringLiteral("SELECT COUNT(*) FROM TRANS_DET")).toInt(), 0);

    // The journal closes the deposit with the host-error completion; the
    // event log ends it and records the kiosk going out of service.
    const QString journal = rig->journal();
    EXPECT_TRUE(journal.contains(QStringLiteral("ACQC\r\nTOTAL THB950,000.00              4042")))
        << journal.toStdString();
    EXPECT_TRUE(journal.contains(QStringLiteral("CAS PRINTED: Y"))) << journal.toStdString();
    EXPECT_TRUE(journal.contains(QStringLiteral("THB950,000.00          00"))) << journal.toStdString();
    const QStringList events = eventLogCodes(*rig);
    EXPECT_TRUE(holdsInOrder(events, { "T 1", "T 16", "S 999" })) << events.join(u',').toStdString();

    // The slip says the machine is out of order.
    const QStringList receipts = rig->receiptTexts();
    ASSERT_GE(receipts.size(), 2) << "the start-up slip and the out-of-order slip";
    const QString receipt = receipts.last();
    EXPECT_TRUE(receipt.contains(QStringLiteral("123-456782-012"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("Cancelled\nMachine out of order"))) << receipt.toStdString();

    EXPECT_TRUE(chequeImageFiles(rig->site()).isEmpty());
    EXPECT_EQ(queuedUploads(*rig), 0);

    // Tesk answers the kiosk's link test again and hears that the link is
    // back (2011); the kiosk stays out of service, with its uploader, until
    // an operator restarts it.
    EXPECT_TRUE(rig->waitUntil(
        [&] {
            const QByteArrayList exceptions = requestsOfType(*rig, "AOEX");
            return std::any_of(exceptions.begin(), exceptions.end(),
                               [](const QByteArray &text) { return text.mid(23, 4) == "2011"; });
        },
        DepositLimitMs))
        << rig->tesk().messages().join(' ').toStdString();
    EXPECT_EQ(rig->screensShown().last(), QStringLiteral("I02"));
    EXPECT_TRUE(rig->kioskRunning());
    EXPECT_NE(rig->uploaderPid(), 0);
}

TEST_F(E2eTest, OfflineDepositTakesTheChequesWithoutTesk)
{
    // The banks and transaction codes an earlier day online brought from
    // Jox: offline the kiosk downloads nothing.
    const QList<QVariantList> banks { { "024", "001" }, { "024", "002" }, { "040", "001" }, { "040", "012" } };
    for (const QVariantList &bank : banks)
        ASSERT_TRUE(rig->database().execute(
            QStringLiteral("INSERT INTO BANK_BRANCH (BANK_NO, BRANCH_NO, CURRENCY_CD) VALUES (?, ?, '764')"), bank,
            QStringLiteral("OfflineDeposit")));
    for (const char *code : { "01", "02", "03", "04" })
        ASSERT_TRUE(rig->database().execute(
            QStringLiteral("INSERT INTO CHQ_TRANS_CODE (TRANS_CD, CURRENCY_CD) VALUES (?, '764')"),
            { QString::fromLatin1(code) }, QStringLiteral("OfflineDeposit")));
    rig->setKioskSwitches({ QStringLiteral("/OFFLINE") });
    startAll({ { OtherBankCheque, OwnBankCheque } }, twoChequeCustomer);
    ASSERT_TRUE(waitForClosedDeposits(1));
    ASSERT_TRUE(waitForScreen(QStringLiteral("A01A"), 2)) << "the kiosk does not come back to its welcome screen";

    const QStringList screens = rig->screensShown();
    EXPECT_TRUE(holdsInOrder(screens, { "A01A", "J01", "K01", "A13", "K02", "A03", "I03", "E01", "E04", "A12",
                                          "A01A" }))
        << screens.join(u' ').toStdString();

    // Not a word to Tesk: the start, the deposit and its close stay local.
    EXPECT_TRUE(rig->tesk().messages().isEmpty()) << rig->tesk().messages().join(' ').toStdString();
    const QStringList events = eventLogCodes(*rig);
    EXPECT_TRUE(holdsInOrder(events, { "I 2037", "T 1", "T 16" })) << events.join(u',').toStdString();

    // The offline audit number: the deposit carries 0, the stored
    // count-down has moved below 0.
    Recordset head = rig->database().query(QStringLiteral(
        "SELECT TRANS_NO, ATSN, TTL_CHQ, TTL_AMT, REF_NO, CAS_PRINT, JOX_SENT, END_TM FROM TRANS_HEAD"));
    ASSERT_EQ(head.status(), Recordset::Status::Rows);
    const int transNo = head.field(QStringLiteral("TRANS_NO")).toInt();
    EXPECT_GT(transNo, 0);
    EXPECT_EQ(head.field(QStringLiteral("ATSN")).toInt(), 0);
    EXPECT_EQ(head.field(QStringLiteral("TTL_CHQ")).toInt(), 2);
    EXPECT_EQ(head.field(QStringLiteral("TTL_AMT")).toLongLong(), 150000);
    EXPECT_EQ(head.field(QStringLiteral("REF_NO")).toString(), QStringLiteral("RENT MAY"));
    EXPECT_EQ(head.field(QStringLiteral("CAS_PRINT")).toInt(), 1);
    EXPECT_EQ(rig->value(QStringLiteral("SELECT NEXT_SEQ FROM KEYSEQ WHERE SEQ_KEY = 'ATSN'")).toInt(), -2)
        << "one count-down for the deposit, one for its close";

    // The cheques, numbered in the offline range (from 10010, with the
    // 900 kept free after a start) under sorter group "00".
    Recordset cheques = rig->database().query(
        QStringLiteral("SELECT MICR, SEQ_NO, SORTER_GROUP FROM TRANS_DET d JOIN TRANS_HEAD h "
                       "ON h.MACH_ID = d.MACH_ID AND h.HEAD_ID = d.HEAD_ID AND h.DT = d.DT "
                       "WHERE h.TRANS_NO = ? ORDER BY SEQ_NO"),
        { transNo });
    QStringList micrs;
    QList<int> seqNos;
    for (; cheques.status() == Recordset::Status::Rows && !cheques.EOF_(); cheques.MoveNext()) {
        micrs << cheques.field(QStringLiteral("MICR")).toString();
        seqNos << cheques.field(QStringLiteral("SEQ_NO")).toInt();
        EXPECT_EQ(cheques.field(QStringLiteral("SORTER_GROUP")).toString(), QStringLiteral("00"));
    }
    EXPECT_EQ(micrs, QStringList({ QLatin1String(OtherBankCheque), QLatin1String(OwnBankCheque) }));
    EXPECT_EQ(seqNos, QList<int>({ 10910, 10920 }));

    // The journal and the receipt tell the accepted deposit.
    const QString journal = rig->journal();
    EXPECT_TRUE(journal.contains(QStringLiteral("2037 - Application started"))) << journal.toStdString();
    EXPECT_TRUE(journal.contains(QStringLiteral("ACCEPTED =  002  REJECTED =  000"))) << journal.toStdString();
    EXPECT_TRUE(journal.contains(QStringLiteral("CAS PRINTED: Y"))) << journal.toStdString();
    EXPECT_FALSE(journal.contains(QStringLiteral("ACQC"))) << journal.toStdString();
    const QStringList receipts = rig->receiptTexts();
    ASSERT_GE(receipts.size(), 2) << "the start-up slip and the deposit's receipt";
    const QString receipt = receipts.last();
    EXPECT_TRUE(receipt.contains(QStringLiteral("123-456782-012"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("2                THB1,500.00"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("RENT MAY"))) << receipt.toStdString();
    EXPECT_EQ(receipt.count(QStringLiteral("[image 576x256]")), 2) << receipt.toStdString();

    // The images are kept and the batch goes to Jox: the uploader works
    // offline too.
    const QString batch = QDate::currentDate().toString(QStringLiteral("ddMMyy")) + QStringLiteral("01")
        + QStringLiteral("%1").arg(transNo, 6, 10, QLatin1Char('0'));
    const QStringList images = chequeImageFiles(rig->site());
    for (const char *suffix : { "F01.jpg", "F01.tif", "R01.tif", "F02.jpg", "F02.tif", "R02.tif" })
        EXPECT_EQ(images.filter(batch + QLatin1String(suffix)).size(), 2) << images.join(u' ').toStdString();
    ASSERT_TRUE(rig->waitUntil(
        [&] { return rig->value(QStringLiteral("SELECT JOX_SENT FROM TRANS_HEAD")).toInt() == 1; }, DepositLimitMs))
        << "the images do not reach Jox";
    const QString zip = rig->site() + QStringLiteral("Jox/Ready/") + batch + QStringLiteral(".ZIP");
    Recordset queued = rig->database().query(
        QStringLiteral("SELECT DATA, PROCESS_STATUS FROM MSGQUEUE_BAK WHERE QUEUE_POS > 0"));
    ASSERT_EQ(queued.status(), Recordset::Status::Rows);
    EXPECT_EQ(queued.field(QStringLiteral("DATA")).toString(), zip);
    EXPECT_EQ(queued.field(QStringLiteral("PROCESS_STATUS")).toString().trimmed(), QStringLiteral("000NN") + batch);
    ASSERT_EQ(rig->jox().uploads().size(), 1);
    EXPECT_EQ(rig->jox().uploads().first().fileName, batch + QStringLiteral(".ZIP"));
}
