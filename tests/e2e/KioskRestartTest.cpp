#include "E2eFixture.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A deposit of 3,000.00 that the kiosk does not live to finish.
const QByteArray interruptedCustomer = R"({
  "A01A": [ { "touch": "card-at-slot" } ],
  "J01":  [ { "command": "SelLanguage", "args": "English" } ],
  "K01":  [ { "set": { "DepAmtFieldvar": "3,000.00" }, "command": "Confirm", "args": "ENTERAMT_STA" } ],
  "A13":  [ { "command": "Cancel", "args": "ADD_REF_PROMPT_STA" } ]
})";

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

// What the interrupted deposit had written when the kiosk died.
struct Written
{
    int headId = 0;
    int transNo = 0;
    QStringList cheques; // MICR, SEQ_NO, FRONT, REAR of each TRANS_DET row
    QMap<QString, qint64> images; // file and size
    QString journal;
};

QStringList chequeRows(Database &db, int transNo)
{
    QStringList rows;
    Recordset r = db.query(QStringLiteral("SELECT MICR, SEQ_NO, FRONT, REAR FROM TRANS_DET WHERE TRANS_NO = ? "
                                          "ORDER BY SEQ_NO"),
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

} // namespace

// The kiosk dies (as in a power cut) in the middle of a deposit, after the
// second cheque's row is written; started again on the same site it runs
// its start-up afresh and serves the next customer. What the interrupted
// deposit wrote stays whole, and no number it used is handed out again.
TEST_F(E2eTest, KioskKilledMidDepositRestartsWithItsRecordsWhole)
{
    startAll({ { OtherBankCheque, OwnBankCheque, ThirdCheque } }, interruptedCustomer);
    ASSERT_TRUE(rig->waitUntil(
        [&] {
            return rig->value(QStringLiteral("SELECT COUNT(*) FROM TRANS_DET")).toInt() >= 2 || !rig->kioskRunning();
        },
        DepositLimitMs))
        << "the second cheque's row is not written";
    ASSERT_TRUE(rig->kioskRunning());
    rig->killKiosk();
    ASSERT_FALSE(rig->kioskRunning());

    // The database opens and is consistent; the deposit's head row is there,
    // open, with its cheques.
    EXPECT_EQ(rig->value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    Written before;
    Recordset head = rig->database().query(QStringLiteral("SELECT HEAD_ID, END_TM FROM TRANS_HEAD"));
    ASSERT_EQ(head.status(), Recordset::Status::Rows);
    before.headId = head.field(QStringLiteral("HEAD_ID")).toInt();
    EXPECT_TRUE(head.field(QStringLiteral("END_TM")).toString().isEmpty());
    // The head row gets its number at the close; the cheque rows carry it.
    before.transNo = rig->value(QStringLiteral("SELECT MAX(TRANS_NO) FROM TRANS_DET")).toInt();
    EXPECT_GT(before.transNo, 0);
    before.cheques = chequeRows(rig->database(), before.transNo);
    ASSERT_GE(before.cheques.size(), 2);
    EXPECT_TRUE(before.cheques.at(0).startsWith(QLatin1String(OtherBankCheque))) << before.cheques.at(0).toStdString();
    EXPECT_TRUE(before.cheques.at(1).startsWith(QLatin1String(OwnBankCheque))) << before.cheques.at(1).toStdString();
    // The first cheque is finished: its images are on disk, none empty.
    before.images = imageFiles(rig->site(), before.cheques.at(0).section(u'|', 2, 2));
    EXPECT_GE(before.images.size(), 3) << "the front picture and both image files";
    for (auto it = before.images.begin(); it != before.images.end(); ++it)
        EXPECT_GT(it.value(), 0) << it.key().toStdString();

    // The journal holds whole lines up to the cheques read.
    before.journal = rig->journal();
    EXPECT_TRUE(before.journal.endsWith(QLatin1Char('\n'))) << before.journal.right(200).toStdString();
    EXPECT_EQ(before.journal.count(QStringLiteral(" RESTARTED")), 1);
    EXPECT_TRUE(before.journal.contains(QStringLiteral("TRANSACTION REF: ")
                                        + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("0001")
                                        + QStringLiteral("%1").arg(before.transNo, 6, 10, QLatin1Char('0'))))
        << before.journal.toStdString();
    EXPECT_EQ(rig->value(QStringLiteral("SELECT COUNT(*) FROM EVENT_LOG WHERE EVENT = 'TRANSACTION START' AND HEAD_ID = ?"),
                         { before.headId })
                  .toInt(),
              1);
    for (const char *cheque : { OtherBankCheque, OwnBankCheque })
        EXPECT_TRUE(before.journal.contains(QStringLiteral("Codeline : ") + QLatin1String(cheque))) << cheque;

    // Started again on the same site, with the scanner reset as the kiosk
    // finds it after a power cut.
    QString error;
    rig->stopScanner();
    ASSERT_TRUE(rig->startScanner(scannerScenario({ { AfterRestartCheque } }), &error)) << error.toStdString();
    ASSERT_TRUE(rig->startKiosk(nextCustomer, &error)) << error.toStdString();
    ASSERT_TRUE(waitForScreen(QStringLiteral("A01A"))) << "the kiosk does not come back to its welcome screen";
    ASSERT_TRUE(waitForClosedDeposits(1));
    ASSERT_TRUE(waitForScreen(QStringLiteral("A01A"), 2)) << "the kiosk does not return to its welcome screen";
    ASSERT_TRUE(rig->waitUntil(
        [&] {
            return rig->value(QStringLiteral("SELECT COUNT(*) FROM TRANS_HEAD WHERE JOX_SENT = 1")).toInt() == 1;
        },
        DepositLimitMs))
        << "the new deposit's images do not reach Jox";

    // The start-up ran again: a second start line in the journal, after the
    // interrupted deposit's lines, which are unchanged.
    const QString journal = rig->journal();
    EXPECT_TRUE(journal.startsWith(before.journal));
    EXPECT_EQ(journal.count(QStringLiteral(" RESTARTED")), 2);
    EXPECT_GT(journal.indexOf(QStringLiteral("RESTARTED"), before.journal.size()), 0);

    // Each start announced itself to Tesk with the start exception.
    int starts = 0;
    for (const QByteArray &message : rig->tesk().messages())
        if (message.startsWith("AOEX") && message.contains("2037"))
            ++starts;
    EXPECT_EQ(starts, 2);

    // The interrupted deposit stays as it was written: still open, the same
    // cheques, its images in place.
    EXPECT_EQ(rig->value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_TRUE(rig->value(QStringLiteral("SELECT END_TM FROM TRANS_HEAD WHERE HEAD_ID = ?"), { before.headId })
                    .toString()
                    .isEmpty());
    EXPECT_EQ(chequeRows(rig->database(), before.transNo), before.cheques);
    for (auto it = before.images.begin(); it != before.images.end(); ++it)
        EXPECT_EQ(QFileInfo(it.key()).size(), it.value()) << it.key().toStdString();

    // The new deposit: its own head id, transaction number and cheque
    // sequence number, and its own batch at Jox.
    Recordset next = rig->database().query(
        QStringLiteral("SELECT HEAD_ID, TRANS_NO, TTL_CHQ FROM TRANS_HEAD WHERE END_TM IS NOT NULL"));
    ASSERT_EQ(next.status(), Recordset::Status::Rows);
    const int nextTransNo = next.field(QStringLiteral("TRANS_NO")).toInt();
    EXPECT_NE(next.field(QStringLiteral("HEAD_ID")).toInt(), before.headId);
    EXPECT_GT(nextTransNo, before.transNo);
    EXPECT_EQ(next.field(QStringLiteral("TTL_CHQ")).toInt(), 1);
    const QStringList nextCheques = chequeRows(rig->database(), nextTransNo);
    ASSERT_EQ(nextCheques.size(), 1);
    EXPECT_TRUE(nextCheques.at(0).startsWith(QLatin1String(AfterRestartCheque)));
    for (const QString &old : before.cheques)
        EXPECT_NE(nextCheques.at(0).section(u'|', 1, 1), old.section(u'|', 1, 1)) << "cheque sequence number reused";
    EXPECT_EQ(rig->value(QStringLiteral("SELECT COUNT(*) FROM TRANS_DET")).toInt(), before.cheques.size() + 1);
    ASSERT_EQ(rig->jox().uploads().size(), 1);
    EXPECT_TRUE(rig->jox().uploads().first().fileName.endsWith(
        QStringLiteral("%1.ZIP").arg(nextTransNo, 6, 10, QLatin1Char('0'))))
        << rig->jox().uploads().first().fileName.toStdString();
}
