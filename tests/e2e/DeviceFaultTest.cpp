#include "E2eFixture.h"

#include <QDate>
#include <QFile>


// The devices failing under a customer: a cheque jam in the middle of a
// deposit, and a card left at the reader's slot.
namespace device_faults {

// The customer's answers up to the cheques: 1,500.00 with a reference.
const QByteArray depositEntry = R"(
  "J01":  [ { "command": "SelLanguage", "args": "English" } ],
  "K01":  [ { "set": { "DepAmtFieldvar": "1,500.00" }, "command": "Confirm", "args": "ENTERAMT_STA" } ],
  "A13":  [ { "command": "Confirm", "args": "ADD_REF_PROMPT_STA" } ],
  "K02":  [ { "set": { "RefNoFieldvar": "INVOICE 5120" }, "command": "Confirm", "args": "ENTERREF_STA" } ],)";

// The Tesk requests by kind, exceptions with their code: "ACQD",
// "AAEX 2156", "AOEX 2211"...
QStringList teskRequests(const QByteArrayList &messages)
{
    QStringList kinds;
    for (const QByteArray &message : messages) {
        const QString text = QString::fromLatin1(message);
        if (text.startsWith(QLatin1String("AAEX")))
            kinds << QStringLiteral("AAEX ") + text.mid(81, 4);
        else if (text.startsWith(QLatin1String("AOEX")))
            kinds << QStringLiteral("AOEX ") + text.mid(23, 4);
        else
            kinds << text.left(4);
    }
    return kinds;
}

QString joined(const QStringList &list)
{
    return list.join(QLatin1Char(' '));
}

} // namespace device_faults

using namespace device_faults;

// The scanner jams on the second of three cheques. The first is already in a
// pocket: the deposit closes as out of order with a receipt, the cheque keeps
// its row and images and goes to Jox, and the kiosk stays out of service.
TEST_F(E2eTest, ChequeJamMidDepositKeepsTheAcceptedChequeAndGoesOutOfService)
{
    const QByteArray customer = QByteArrayLiteral("{\n  \"A01A\": [ { \"touch\": \"card-at-slot\" } ],") + depositEntry
        + QByteArrayLiteral(R"(
  "E06":  [ { "command": "Print", "args": "TRANS_XORDER_STA" } ]
})");
    startAll({ { OtherBankCheque, { OwnBankCheque, "jam" }, OwnBankCheque } }, customer);
    ASSERT_TRUE(waitForClosedDeposits(1));
    ASSERT_TRUE(waitForScreen(QStringLiteral("I02"))) << "the kiosk does not go out of service";
    // The out-of-service record follows the screen.
    ASSERT_TRUE(rig->waitUntil([&] { return eventLogCodes(*rig).contains(QStringLiteral("S 999")); }, StartUpLimitMs));
    ASSERT_TRUE(rig->waitUntil(
        [&] { return teskRequests(rig->tesk().messages()).contains(QStringLiteral("AOEX 2211")); }, StartUpLimitMs))
        << "Tesk never hears that the kiosk is out of service";
    ASSERT_TRUE(rig->waitUntil(
        [&] { return rig->value(QStringLiteral("SELECT JOX_SENT FROM TRANS_HEAD")).toInt() == 1; }, DepositLimitMs))
        << "the accepted cheque's images do not reach Jox";
    ASSERT_TRUE(rig->waitUntil([&] { return rig->receiptTexts().size() >= 2; }, DepositLimitMs))
        << "no receipt for the deposit";

    // Card, entry, authorisation, the jam screen with a working printer, and
    // out of service: no welcome screen after the jam.
    const QStringList screens = rig->screensShown();
    EXPECT_TRUE(holdsInOrder(screens, { "A01A", "J01", "K01", "A13", "K02", "A03", "E06", "I02" })) << joined(screens).toStdString();
    EXPECT_EQ(screens.count(QStringLiteral("A01A")), 1) << joined(screens).toStdString();
    EXPECT_EQ(screens.last(), QStringLiteral("I02")) << joined(screens).toStdString();
    EXPECT_FALSE(screens.contains(QStringLiteral("B14"))) << "out of order is only for a deposit with nothing accepted";

    // Tesk: the deposit, the jam, the out-of-order completion, and the
    // machine out of service.
    const QStringList requests = teskRequests(rig->tesk().messages());
    const qsizetype deposit = requests.indexOf(QStringLiteral("ACQD"));
    const qsizetype jam = requests.indexOf(QStringLiteral("AAEX 2156"));
    const qsizetype completion = requests.indexOf(QStringLiteral("ACQC"));
    const qsizetype outOfService = requests.indexOf(QStringLiteral("AOEX 2211"));
    EXPECT_TRUE(deposit >= 0 && deposit < jam && jam < completion && completion < outOfService)
        << joined(requests).toStdString();
    EXPECT_EQ(requests.count(QStringLiteral("ACQD")), 1) << joined(requests).toStdString();
    EXPECT_EQ(requests.count(QStringLiteral("ACQC")), 1) << joined(requests).toStdString();
    for (const QByteArray &message : rig->tesk().messages()) {
        if (message.startsWith("ACQC")) {
            EXPECT_TRUE(message.contains("4054")) << message.toStdString();
        }
    }

    // The deposit's record: one cheque accepted of the two fed, the receipt
    // printed, the images handed over.
    Recordset head = rig->database().query(QStringLiteral(
        "SELECT TRANS_NO, TTL_CHQ, TTL_AMT, REF_NO, FST_ACCEPT, FST_ATTEMPT, CAS_PRINT, END_TM FROM TRANS_HEAD"));
    ASSERT_EQ(head.status(), Recordset::Status::Rows);
    const int transNo = head.field(QStringLiteral("TRANS_NO")).toInt();
    EXPECT_GT(transNo, 0);
    EXPECT_EQ(head.field(QStringLiteral("TTL_CHQ")).toInt(), 1);
    EXPECT_EQ(head.field(QStringLiteral("TTL_AMT")).toLongLong(), 150000);
    EXPECT_EQ(head.field(QStringLiteral("REF_NO")).toString(), QStringLiteral("INVOICE 5120"));
    EXPECT_EQ(head.field(QStringLiteral("FST_ACCEPT")).toInt(), 1);
    EXPECT_EQ(head.field(QStringLiteral("FST_ATTEMPT")).toInt(), 1);
    EXPECT_EQ(head.field(QStringLiteral("CAS_PRINT")).toInt(), 1);
    EXPECT_FALSE(head.field(QStringLiteral("END_TM")).toString().isEmpty());

    Recordset cheques = rig->database().query(
        QStringLiteral("SELECT MICR, FRONT FROM TRANS_DET d JOIN TRANS_HEAD h ON h.MACH_ID = d.MACH_ID "
                       "AND h.HEAD_ID = d.HEAD_ID AND h.DT = d.DT WHERE h.TRANS_NO = ? ORDER BY SEQ_NO"),
        { transNo });
    QStringList micrs;
    for (; cheques.status() == Recordset::Status::Rows && !cheques.EOF_(); cheques.MoveNext())
        micrs << cheques.field(QStringLiteral("MICR")).toString();
    EXPECT_EQ(micrs, QStringList({ QLatin1String(OtherBankCheque) }));

    // The accepted cheque's images, and the batch zipped, queued and answered.
    const QString day = QDate::currentDate().toString(QStringLiteral("ddMMMyy"));
    const QString batch = QDate::currentDate().toString(QStringLiteral("ddMMyy")) + QStringLiteral("01")
        + QStringLiteral("%1").arg(transNo, 6, 10, QLatin1Char('0'));
    for (const char *suffix : { "F01.jpg", "F01.tif", "R01.tif" })
        EXPECT_TRUE(QFile::exists(rig->site() + QStringLiteral("ChqImages/") + day + QLatin1Char('/') + batch
                                  + QLatin1String(suffix)))
            << batch.toStdString() << suffix;
    Recordset queued = rig->database().query(QStringLiteral("SELECT DATA, PROCESS_STATUS FROM MSGQUEUE_BAK"));
    ASSERT_EQ(queued.status(), Recordset::Status::Rows);
    EXPECT_EQ(queued.field(QStringLiteral("DATA")).toString(),
              rig->site() + QStringLiteral("Jox/Ready/") + batch + QStringLiteral(".ZIP"));
    EXPECT_EQ(queued.field(QStringLiteral("PROCESS_STATUS")).toString().trimmed(), QStringLiteral("000NN") + batch);
    ASSERT_EQ(rig->jox().uploads().size(), 1);
    const QStringList entries = zipEntries(rig->site() + QStringLiteral("Jox/Done/") + batch + QStringLiteral(".ZIP"));
    for (const char *suffix : { ".xml", "F01.jpg", "F01.tif", "R01.tif" })
        EXPECT_TRUE(entries.contains(batch + QLatin1String(suffix))) << joined(entries).toStdString();
    EXPECT_FALSE(entries.contains(batch + QStringLiteral("F02.jpg"))) << joined(entries).toStdString();

    // The receipt: the accepted cheque and why the deposit ended.
    const QString receipt = rig->receiptTexts().last();
    EXPECT_TRUE(receipt.contains(QStringLiteral("Accepted"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("Machine out of order"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("INVOICE 5120"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("123-456782-012"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("0001-2156"))) << receipt.toStdString();
    EXPECT_EQ(receipt.count(QStringLiteral("[image 576x256]")), 1) << receipt.toStdString();

    // Event log and journal: the jam, the close, out of service.
    const QStringList events = eventLogCodes(*rig);
    for (const char *code : { "T 1", "T 2156", "T 16", "S 2211", "S 999" })
        EXPECT_TRUE(events.contains(QLatin1String(code))) << code << ": " << joined(events).toStdString();
    const QString journal = rig->journal();
    EXPECT_TRUE(journal.contains(QStringLiteral("ACCEPTED =  001"))) << journal.toStdString();
    EXPECT_TRUE(journal.contains(QStringLiteral("CAS PRINTED: Y"))) << journal.toStdString();
    EXPECT_TRUE(journal.contains(QStringLiteral("4054"))) << journal.toStdString();
    EXPECT_TRUE(journal.contains(QStringLiteral("2156"))) << journal.toStdString();
    EXPECT_FALSE(journal.contains(QLatin1String(KioskRig::CustomerCardNumber)));
    QFile log(rig->kioskLog());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("JammedFailure from state:"));
    EXPECT_TRUE(rig->kioskRunning());
}

// The scanner jams on the first cheque: nothing was accepted, so the deposit
// is closed at once without a receipt or an image batch, and the kiosk goes
// out of order, then out of service.
TEST_F(E2eTest, ChequeJamOnTheFirstChequeClosesTheDepositWithoutReceipt)
{
    const QByteArray customer = QByteArrayLiteral("{\n  \"A01A\": [ { \"touch\": \"card-at-slot\" } ],") + depositEntry
        + QByteArrayLiteral("\n  \"E06\": [ { \"command\": \"Print\", \"args\": \"TRANS_XORDER_STA\" } ]\n}");
    startAll({ { { OwnBankCheque, "jam" }, OtherBankCheque } }, customer);
    ASSERT_TRUE(waitForClosedDeposits(1));
    ASSERT_TRUE(waitForScreen(QStringLiteral("I02"))) << "the kiosk does not go out of service";
    // The out-of-service record follows the screen.
    ASSERT_TRUE(rig->waitUntil([&] { return eventLogCodes(*rig).contains(QStringLiteral("S 999")); }, StartUpLimitMs));
    ASSERT_TRUE(rig->waitUntil(
        [&] { return teskRequests(rig->tesk().messages()).contains(QStringLiteral("AOEX 2211")); }, StartUpLimitMs))
        << "Tesk never hears that the kiosk is out of service";

    const QStringList screens = rig->screensShown();
    EXPECT_TRUE(holdsInOrder(screens, { "A01A", "J01", "K01", "A13", "K02", "A03", "B14", "I02" })) << joined(screens).toStdString();
    EXPECT_FALSE(screens.contains(QStringLiteral("E06"))) << joined(screens).toStdString();
    EXPECT_EQ(screens.last(), QStringLiteral("I02")) << joined(screens).toStdString();

    const QStringList requests = teskRequests(rig->tesk().messages());
    const qsizetype jam = requests.indexOf(QStringLiteral("AAEX 2156"));
    EXPECT_TRUE(requests.indexOf(QStringLiteral("ACQD")) < jam && jam < requests.indexOf(QStringLiteral("ACQC"))
                && requests.indexOf(QStringLiteral("ACQC")) < requests.indexOf(QStringLiteral("AOEX 2211")))
        << joined(requests).toStdString();
    for (const QByteArray &message : rig->tesk().messages()) {
        if (message.startsWith("ACQC")) {
            EXPECT_TRUE(message.contains("4054")) << message.toStdString();
        }
    }

    Recordset head = rig->database().query(
        QStringLiteral("SELECT TTL_CHQ, CAS_PRINT, JOX_SENT, END_TM FROM TRANS_HEAD"));
    ASSERT_EQ(head.status(), Recordset::Status::Rows);
    EXPECT_EQ(head.field(QStringLiteral("TTL_CHQ")).toInt(), 0);
    EXPECT_EQ(head.field(QStringLiteral("CAS_PRINT")).toInt(), 0);
    EXPECT_EQ(head.field(QStringLiteral("JOX_SENT")).toInt(), 0);
    EXPECT_FALSE(head.field(QStringLiteral("END_TM")).toString().isEmpty());
    EXPECT_EQ(rig->value(QStringLiteral("SELECT COUNT(*) FROM TRANS_DET")).toInt(), 0);
    EXPECT_EQ(rig->value(QStringLiteral("SELECT COUNT(*) FROM MSGQUEUE")).toInt(), 0);
    EXPECT_TRUE(rig->jox().uploads().isEmpty());
    EXPECT_EQ(rig->receiptTexts().size(), 1) << "only the start-up slip";

    const QStringList events = eventLogCodes(*rig);
    for (const char *code : { "T 2156", "T 16", "S 2211", "S 999" })
        EXPECT_TRUE(events.contains(QLatin1String(code))) << code << ": " << joined(events).toStdString();
    const QString journal = rig->journal();
    for (const char *line : { "TRANSACTION CANCELLED", "CAS PRINTED: N", "4054", "2156 - " })
        EXPECT_TRUE(journal.contains(QLatin1String(line))) << line << "\n" << journal.toStdString();
    EXPECT_FALSE(journal.contains(QStringLiteral("CAS INFO"))) << journal.toStdString();
}

// The customer leaves the card at the slot after it was read: the reader is
// told to take it in, the kiosk keeps it, reports it to Tesk and prints a
// "card retained" receipt; nothing is deposited and the kiosk goes back to
// its welcome screen, where the next customer deposits as usual.
TEST_F(E2eTest, CardLeftAtTheSlotIsRetainedAndTheNextCustomerDeposits)
{
    QString error;
    ASSERT_TRUE(rig->startHosts({}, {}, &error)) << error.toStdString();
    ASSERT_TRUE(rig->startScanner(scannerScenario({ { OwnBankCheque } }), &error)) << error.toStdString();
    const QByteArray reader = QByteArrayLiteral("tracks ") + KioskRig::CustomerTracks
        + QByteArrayLiteral("\n"
                            "power-on none\n"
                            "wait-for-file card-at-slot\n"
                            "insert\n"
                            "wait-for eject\n"
                            "leave\n"
                            "wait-for capture\n"
                            "wait-for-file card-at-slot\n"
                            "insert\n"
                            "wait-for eject\n"
                            "wait 200\n"
                            "take\n");
    ASSERT_TRUE(rig->startCardReader(reader, &error)) << error.toStdString();
    ASSERT_TRUE(rig->startPrinter(readyPrinterScenario(), &error)) << error.toStdString();
    const QByteArray customer = QByteArrayLiteral(
        "{\n  \"A01A\": [ { \"touch\": \"card-at-slot\" }, { \"touch\": \"card-at-slot\" } ],") + depositEntry
        + QByteArrayLiteral(R"(
  "E01":  [ { "command": "Print", "args": "NOIMAGE" } ],
  "A12":  [ { "command": "Cancel", "args": "NEXT_TRANS_PROMPT_STA" } ]
})");
    ASSERT_TRUE(rig->startKiosk(customer, &error)) << error.toStdString();

    ASSERT_TRUE(rig->waitUntil([&] { return rig->cardReaderOutput().contains(QLatin1String("kiosk sent capture")); },
                               DepositLimitMs))
        << "the kiosk never tells the reader to take the card in";
    ASSERT_TRUE(waitForScreen(QStringLiteral("A01A"), 2)) << "no welcome screen after the card was retained";
    ASSERT_TRUE(waitForClosedDeposits(2));
    ASSERT_TRUE(waitForScreen(QStringLiteral("A01A"), 3)) << "no welcome screen after the deposit";

    // The first visit: card read, not taken, retained, back to the welcome
    // screen; the second: a whole deposit.
    const QStringList screens = rig->screensShown();
    EXPECT_TRUE(holdsInOrder(screens, { "A01A", "A02", "A01A", "A02", "J01", "K01", "A13", "K02", "A03", "E01", "E04",
                                   "A12", "A01A" }))
        << joined(screens).toStdString();
    const qsizetype secondVisit = screens.indexOf(QStringLiteral("A01A"), 1);
    EXPECT_FALSE(screens.mid(0, secondVisit).contains(QStringLiteral("J01"))) << joined(screens).toStdString();
    EXPECT_FALSE(screens.contains(QStringLiteral("I02"))) << joined(screens).toStdString();

    // The reader was asked to pull the card back and keep it.
    const QString readerOutput = rig->cardReaderOutput();
    EXPECT_TRUE(readerOutput.contains(QLatin1String("card left"))) << readerOutput.toStdString();
    EXPECT_TRUE(readerOutput.indexOf(QLatin1String("kiosk sent capture"))
                < readerOutput.lastIndexOf(QLatin1String("card taken")))
        << readerOutput.toStdString();

    // Tesk hears of the retained card (AEX 2128) before the second
    // customer's deposit, and nothing is deposited for the first.
    const QStringList requests = teskRequests(rig->tesk().messages());
    const qsizetype retained = requests.indexOf(QStringLiteral("AAEX 2128"));
    EXPECT_GE(retained, 0) << joined(requests).toStdString();
    EXPECT_LT(retained, requests.indexOf(QStringLiteral("ACQD"))) << joined(requests).toStdString();
    EXPECT_EQ(requests.count(QStringLiteral("ACQD")), 1) << joined(requests).toStdString();
    EXPECT_EQ(requests.count(QStringLiteral("ACQC")), 0) << joined(requests).toStdString();

    // Two transactions: the retained card's, closed with its receipt and no
    // cheque; the deposit, complete with its cheque and images.
    Recordset heads = rig->database().query(QStringLiteral(
        "SELECT HEAD_ID, TTL_CHQ, CAS_PRINT, END_TM, JOX_SENT, TRANS_NO FROM TRANS_HEAD ORDER BY HEAD_ID"));
    ASSERT_EQ(heads.status(), Recordset::Status::Rows);
    EXPECT_EQ(heads.field(QStringLiteral("TTL_CHQ")).toInt(), 0);
    EXPECT_EQ(heads.field(QStringLiteral("CAS_PRINT")).toInt(), 1);
    EXPECT_FALSE(heads.field(QStringLiteral("END_TM")).toString().isEmpty());
    EXPECT_EQ(heads.field(QStringLiteral("JOX_SENT")).toInt(), 0);
    const int retainedHead = heads.field(QStringLiteral("HEAD_ID")).toInt();
    heads.MoveNext();
    ASSERT_FALSE(heads.EOF_());
    EXPECT_EQ(heads.field(QStringLiteral("TTL_CHQ")).toInt(), 1);
    const int transNo = heads.field(QStringLiteral("TRANS_NO")).toInt();
    EXPECT_EQ(rig->value(QStringLiteral("SELECT COUNT(*) FROM TRANS_DET")).toInt(), 1);
    EXPECT_EQ(rig->value(QStringLiteral("SELECT MICR FROM TRANS_DET d JOIN TRANS_HEAD h ON h.MACH_ID = d.MACH_ID "
                                        "AND h.HEAD_ID = d.HEAD_ID AND h.DT = d.DT WHERE h.TRANS_NO = ?"),
                         { transNo })
                  .toString(),
              QLatin1String(OwnBankCheque));
    ASSERT_TRUE(rig->waitUntil([&] { return rig->jox().uploads().size() == 1; }, DepositLimitMs))
        << "the deposit's images do not reach Jox";

    // The event log names the retained card by its masked number only.
    const QString event = rig->value(QStringLiteral("SELECT EVENT FROM EVENT_LOG WHERE EXCEP_CODE = '2128' "
                                                    "AND SEVE_LEVEL = 'T' AND HEAD_ID = ?"),
                                     { retainedHead })
                              .toString();
    EXPECT_EQ(event, QStringLiteral("123456**2012"));
    EXPECT_EQ(rig->value(QStringLiteral("SELECT COUNT(*) FROM EVENT_LOG WHERE EXCEP_CODE = '16' AND HEAD_ID = ?"),
                         { retainedHead })
                  .toInt(),
              1);
    EXPECT_EQ(rig->value(QStringLiteral("SELECT COUNT(*) FROM EVENT_LOG WHERE EXCEP_CODE = '999'")).toInt(), 0);

    // The journal and the receipts: the card retained.
    const QString journal = rig->journal();
    const qsizetype retainedAt = journal.indexOf(QStringLiteral("2128 - "));
    EXPECT_GE(retainedAt, 0) << journal.toStdString();
    EXPECT_TRUE(journal.indexOf(QStringLiteral("CAS PRINTED: Y"), retainedAt) > retainedAt) << journal.toStdString();
    EXPECT_TRUE(journal.indexOf(QStringLiteral("Card retained"), retainedAt) > retainedAt) << journal.toStdString();
    EXPECT_EQ(journal.count(QStringLiteral("Card taken")), 1) << journal.toStdString();
    EXPECT_FALSE(journal.contains(QLatin1String(KioskRig::CustomerCardNumber)));
    const QStringList receipts = rig->receiptTexts();
    ASSERT_EQ(receipts.size(), 3) << "the start-up slip, the retained card's receipt, the deposit's";
    EXPECT_TRUE(receipts.at(1).contains(QStringLiteral("Card retained"))) << receipts.at(1).toStdString();
    EXPECT_TRUE(receipts.at(1).contains(QStringLiteral("Cancelled"))) << receipts.at(1).toStdString();
    EXPECT_TRUE(receipts.at(1).contains(QStringLiteral("0001-2128"))) << receipts.at(1).toStdString();
    EXPECT_TRUE(receipts.at(2).contains(QStringLiteral("INVOICE 5120"))) << receipts.at(2).toStdString();
    QFile log(rig->kioskLog());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("capture completed"));
}
