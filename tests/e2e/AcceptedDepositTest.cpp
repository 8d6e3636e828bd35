#include "E2eFixture.h"

#include <QDate>
#include <QDir>
#include <QFile>


namespace {

// Enters 1,500.00, feeds three cheques of which the scanner cannot read the
// second, declines to try it again, corrects the amount to 1,000.00 and asks
// for an English receipt with the cheque images.
const QByteArray threeChequeCustomer = R"({
  "A01A": [ { "touch": "card-at-slot" } ],
  "J01":  [ { "command": "SelLanguage", "args": "English" } ],
  "K01":  [ { "set": { "DepAmtFieldvar": "1,500.00" }, "command": "Confirm", "args": "ENTERAMT_STA" } ],
  "A13":  [ { "command": "Confirm", "args": "ADD_REF_PROMPT_STA" } ],
  "K02":  [ { "set": { "RefNoFieldvar": "INVOICE 2291" }, "command": "Confirm", "args": "ENTERREF_STA" } ],
  "A11":  [ { "command": "Cancel", "args": "RETRY_PROMPT_STA" } ],
  "K03":  [ { "set": { "AdjAmtvar": "1000.00" }, "command": "Confirm", "args": "REENTERAMT_STA" } ],
  "E01":  [ { "command": "Print", "args": "ENGIMAGE" } ],
  "A12":  [ { "command": "Cancel", "args": "NEXT_TRANS_PROMPT_STA" } ]
})";

} // namespace

TEST_F(E2eTest, ThreeChequesOneReturnedAcceptedWithAnImageReceipt)
{
    startAll({ { OtherBankCheque, UnreadableCheque, OwnBankCheque } }, threeChequeCustomer);
    ASSERT_TRUE(waitForClosedDeposits(1));
    ASSERT_TRUE(waitForScreen(QStringLiteral("A01A"), 2)) << "the kiosk does not come back to its welcome screen";
    ASSERT_TRUE(rig->waitUntil(
        [&] { return rig->value(QStringLiteral("SELECT JOX_SENT FROM TRANS_HEAD")).toInt() == 1; }, DepositLimitMs))
        << "the images do not reach Jox";

    // The customer's road: card, language, amount, reference, cheques, the
    // returned cheque and the corrected amount, receipt, and back.
    const QStringList road { "A01A", "J01", "K01", "A13", "K02", "A03", "A11", "K03", "E01", "E04", "A12", "A01A" };
    EXPECT_TRUE(holdsInOrder(rig->screensShown(), road)) << rig->screensShown().join(u' ').toStdString();

    // Tesk: the deposit asked for 1,500.00, and again for the corrected
    // 1,000.00 after the cheques were counted.
    QByteArrayList deposits;
    for (const QByteArray &message : rig->tesk().messages())
        if (message.startsWith("ACQD"))
            deposits.append(message);
    ASSERT_EQ(deposits.size(), 2);
    for (const QByteArray &deposit : deposits) {
        EXPECT_TRUE(deposit.contains(KioskRig::CustomerAccount)) << deposit.toStdString();
        EXPECT_TRUE(deposit.contains("INVOICE 2291")) << deposit.toStdString();
    }
    EXPECT_TRUE(deposits.at(1).contains("0000100000")) << deposits.at(1).toStdString();

    // The first request as Tesk received it, field by field: the card's
    // issuer prefix, PIN tries and discretionary data come from its tracks.
    Recordset machine = rig->database().query(QStringLiteral("SELECT MACH_ID, PROGRAM_VER, BANK_CODE FROM SYSTEM_PARAM"));
    ASSERT_EQ(machine.status(), Recordset::Status::Rows);
    const QByteArray machId = machine.field(0).toString().toLatin1();
    const QByteArray atsn = QByteArray::number(rig->value(QStringLiteral("SELECT ATSN FROM TRANS_HEAD")).toInt())
                                .rightJustified(3, '0');
    const QByteArray expected = "ACQD" + machId + machine.field(1).toString().left(3).toLatin1() + "00" + "0000000"
        + "000"                                  // head
        + machId + "0000" + "00000000"           // terminal, request code
        + machine.field(2).toString().toLatin1() // bank
        + "2" + "123456782012"                   // first account
        + "2" + "588888" + "123456782012"        // second account and the card's issuer prefix
        + "01" + "3" + "2912" + "C"              // issue number, PIN tries, expiry, card read
        + atsn + "0000150000" + "INVOICE 2291        " + "000" + "   " + "0000" + "00"
        + "10" + "0000012345     ";              // discretionary data
    EXPECT_EQ(deposits.at(0), expected);

    // The deposit's record: two cheques, the corrected amount, accepted,
    // images sent.
    Recordset head = rig->database().query(QStringLiteral(
        "SELECT TRANS_NO, ACC_NO, TTL_CHQ, TTL_AMT, REF_NO, FST_ACCEPT, FST_ATTEMPT, CAS_PRINT, NAR1, BUSS_DATE "
        "FROM TRANS_HEAD"));
    ASSERT_EQ(head.status(), Recordset::Status::Rows);
    const int transNo = head.field(QStringLiteral("TRANS_NO")).toInt();
    EXPECT_GT(transNo, 0);
    EXPECT_EQ(head.field(QStringLiteral("ACC_NO")).toString(), QLatin1String(KioskRig::CustomerAccount));
    EXPECT_EQ(head.field(QStringLiteral("TTL_CHQ")).toInt(), 2);
    EXPECT_EQ(head.field(QStringLiteral("TTL_AMT")).toLongLong(), 100000);
    EXPECT_EQ(head.field(QStringLiteral("REF_NO")).toString(), QStringLiteral("INVOICE 2291"));
    EXPECT_EQ(head.field(QStringLiteral("FST_ACCEPT")).toInt(), 2);
    EXPECT_EQ(head.field(QStringLiteral("FST_ATTEMPT")).toInt(), 3);
    EXPECT_EQ(head.field(QStringLiteral("CAS_PRINT")).toInt(), 1);
    EXPECT_EQ(head.field(QStringLiteral("NAR1")).toString().trimmed(), QStringLiteral("DEPOSIT ACCEPTED"));

    // One row per accepted cheque, in the order scanned, with its image names.
    Recordset cheques = rig->database().query(
        QStringLiteral("SELECT MICR, FRONT, REAR, SEQ_NO, BIN_NO FROM TRANS_DET d JOIN TRANS_HEAD h "
                       "ON h.MACH_ID = d.MACH_ID AND h.HEAD_ID = d.HEAD_ID AND h.DT = d.DT "
                       "WHERE h.TRANS_NO = ? ORDER BY SEQ_NO"),
        { transNo });
    QStringList micrs;
    QStringList fronts;
    for (; cheques.status() == Recordset::Status::Rows && !cheques.EOF_(); cheques.MoveNext()) {
        micrs << cheques.field(QStringLiteral("MICR")).toString();
        fronts << cheques.field(QStringLiteral("FRONT")).toString();
    }
    EXPECT_EQ(micrs, QStringList({ QLatin1String(OtherBankCheque), QLatin1String(OwnBankCheque) }));
    ASSERT_EQ(fronts.size(), 2);

    // The images under their final names in the image folder and the
    // business-date folder; the batch name is date, machine and number.
    const QString day = QDate::currentDate().toString(QStringLiteral("ddMMMyy"));
    const QString batch = QDate::currentDate().toString(QStringLiteral("ddMMyy")) + QStringLiteral("01")
        + QStringLiteral("%1").arg(transNo, 6, 10, QLatin1Char('0'));
    EXPECT_EQ(fronts.at(0), day + QLatin1Char('\\') + batch + QStringLiteral("F01.jpg"));
    for (const QString &folder : { QStringLiteral("ChqImages/"), QStringLiteral("TempRecon/") })
        for (const char *suffix : { "F01.jpg", "F01.tif", "R01.tif", "F02.jpg", "F02.tif", "R02.tif" })
            EXPECT_TRUE(QFile::exists(rig->site() + folder + day + QLatin1Char('/') + batch
                                      + QLatin1String(suffix)))
                << folder.toStdString() << batch.toStdString() << suffix;

    // The receipt: accepted, two cheques, the corrected total, the
    // reference, and the two cheque images.
    const QStringList receipts = rig->receiptTexts();
    ASSERT_GE(receipts.size(), 2) << "the start-up slip and the deposit's receipt";
    const QString receipt = receipts.last();
    EXPECT_TRUE(receipt.contains(QStringLiteral("123-456782-012"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("DEPOSIT ACCEPTED"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("2                THB1,000.00"))) << receipt.toStdString();
    EXPECT_TRUE(receipt.contains(QStringLiteral("INVOICE 2291"))) << receipt.toStdString();
    EXPECT_EQ(receipt.count(QStringLiteral("[image 576x256]")), 2) << receipt.toStdString();
    EXPECT_TRUE(QFile::exists(rig->receiptImages().last()));

    // The batch: zipped, queued and answered by Jox.
    const QString zip = rig->site() + QStringLiteral("Jox/Ready/") + batch + QStringLiteral(".ZIP");
    Recordset queued = rig->database().query(QStringLiteral("SELECT DATA, PROCESS_STATUS FROM MSGQUEUE_BAK"));
    ASSERT_EQ(queued.status(), Recordset::Status::Rows);
    EXPECT_EQ(queued.field(QStringLiteral("DATA")).toString(), zip);
    EXPECT_EQ(queued.field(QStringLiteral("PROCESS_STATUS")).toString().trimmed(), QStringLiteral("000NN") + batch);
    ASSERT_EQ(rig->jox().uploads().size(), 1);
    EXPECT_EQ(rig->jox().uploads().first().fileName, batch + QStringLiteral(".ZIP"));
    const QString done = rig->site() + QStringLiteral("Jox/Done/") + batch + QStringLiteral(".ZIP");
    ASSERT_TRUE(QFile::exists(done));
    const QStringList entries = zipEntries(done);
    for (const char *suffix : { ".xml", "F01.jpg", "F01.tif", "R01.tif", "F02.jpg", "F02.tif", "R02.tif" })
        EXPECT_TRUE(entries.contains(batch + QLatin1String(suffix))) << entries.join(u' ').toStdString();

    // The journal tells the deposit with masked card numbers only.
    const QString journal = rig->journal();
    EXPECT_TRUE(journal.contains(QStringLiteral("Codeline : ") + QLatin1String(UnreadableCheque)));
    EXPECT_TRUE(journal.contains(QStringLiteral("ACCEPTED =  002  REJECTED =  001")));
    EXPECT_TRUE(journal.contains(QStringLiteral("REENTERED AMT: THB1,000.00")));
    EXPECT_FALSE(journal.contains(QLatin1String(KioskRig::CustomerCardNumber)));
}
