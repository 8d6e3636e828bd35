#include "E2eFixture.h"
#include "kiosk/foundation/cards/CardMask.h"
#include "tests/support/ZipContent.h"

#include <QDate>
#include <QDir>
#include <QFile>

namespace {

// Two deposits of two good cheques each, without a reference, with a
// receipt without images.
const QByteArray twoDepositCustomer = R"({
  "A01A": [ { "touch": "card-at-slot" }, { "touch": "card-at-slot" } ],
  "J01":  [ { "command": "SelLanguage", "args": "English" }, { "command": "SelLanguage", "args": "English" } ],
  "K01":  [ { "set": { "DepAmtFieldvar": "1,500.00" }, "command": "Confirm", "args": "ENTERAMT_STA" },
            { "set": { "DepAmtFieldvar": "820.50" }, "command": "Confirm", "args": "ENTERAMT_STA" } ],
  "A13":  [ { "command": "Cancel", "args": "ADD_REF_PROMPT_STA" }, { "command": "Cancel", "args": "ADD_REF_PROMPT_STA" } ],
  "E01":  [ { "command": "Print", "args": "NOIMAGE" }, { "command": "Print", "args": "NOIMAGE" } ],
  "A12":  [ { "command": "Cancel", "args": "NEXT_TRANS_PROMPT_STA" }, { "command": "Cancel", "args": "NEXT_TRANS_PROMPT_STA" } ]
})";

const char *const SecondOtherBankCheque = "o000105o024d001t1234567890o01";
const char *const SecondOwnBankCheque = "o000106o040d0012t9876543210o01";

// Long enough for the uploader to be killed while it waits for the answer.
constexpr int SlowAnswerMs = 90000;

} // namespace

// The uploader dies while Jox holds the first batch without answering; the
// second deposit closes meanwhile. The uploader started again sends the
// batch that was in flight once more (Jox has no way to say it already has
// it, so its second copy is the same file under the same name) and then the
// second, and every queue row ends answered and taken.
TEST_F(E2eTest, UploaderKilledMidUploadSendsEveryBatchAfterItsRestart)
{
    JoxScenario jox;
    HostReplyStep slow;
    slow.delayMs = SlowAnswerMs;
    jox.uploads = { slow, HostReplyStep() };
    startAll({ { OtherBankCheque, OwnBankCheque }, { SecondOtherBankCheque, SecondOwnBankCheque } },
             twoDepositCustomer, {}, jox);

    ASSERT_TRUE(rig->waitUntil([&] { return !rig->jox().uploads().isEmpty() || !rig->kioskRunning(); },
                               DepositLimitMs))
        << "the first batch does not reach Jox";
    ASSERT_TRUE(rig->kioskRunning());
    ASSERT_NE(rig->uploaderPid(), 0);
    rig->killUploader();
    ASSERT_EQ(rig->uploaderPid(), 0);

    // The row in flight is unanswered and is kept as the one to send again.
    EXPECT_TRUE(rig->value(QStringLiteral("SELECT PROCESS_IND FROM MSGQUEUE WHERE QUEUE_POS = 1")).toString().isEmpty());
    EXPECT_EQ(rig->value(QStringLiteral("SELECT VAR_VALUE FROM TEMP_TABLE WHERE VAR_NM = 'LASTQUEUEDID'")).toString(),
              QStringLiteral("1"));

    ASSERT_TRUE(waitForClosedDeposits(2));
    ASSERT_TRUE(rig->waitUntil(
        [&] { return rig->value(QStringLiteral("SELECT COUNT(*) FROM MSGQUEUE WHERE QUEUE_POS > 0")).toInt() == 2; },
        DepositLimitMs))
        << "the second batch is not queued";
    EXPECT_EQ(rig->jox().uploads().size(), 1) << "nothing is sent while no uploader runs";

    QString error;
    ASSERT_TRUE(rig->startUploader(&error)) << error.toStdString();
    ASSERT_TRUE(rig->waitUntil(
        [&] { return rig->value(QStringLiteral("SELECT COUNT(*) FROM TRANS_HEAD WHERE JOX_SENT = 1")).toInt() == 2; },
        DepositLimitMs))
        << "the kiosk does not learn that both batches reached Jox";

    // The batches, in the order of the deposits.
    QStringList batches;
    Recordset heads = rig->database().query(QStringLiteral("SELECT TRANS_NO FROM TRANS_HEAD ORDER BY HEAD_ID"));
    for (; heads.status() == Recordset::Status::Rows && !heads.EOF_(); heads.MoveNext())
        batches << QDate::currentDate().toString(QStringLiteral("ddMMyy")) + QStringLiteral("01")
                + QStringLiteral("%1").arg(heads.field(0).toInt(), 6, 10, QLatin1Char('0'));
    ASSERT_EQ(batches.size(), 2);
    ASSERT_NE(batches.at(0), batches.at(1));

    // Jox: the first batch twice (sent, and sent again after the restart),
    // the same bytes under the same name; the second once.
    const QList<JoxSim::Upload> uploads = rig->jox().uploads();
    QStringList sent;
    for (const JoxSim::Upload &upload : uploads)
        sent << upload.fileName;
    EXPECT_EQ(sent, QStringList({ batches.at(0) + QStringLiteral(".ZIP"), batches.at(0) + QStringLiteral(".ZIP"),
                                  batches.at(1) + QStringLiteral(".ZIP") }));
    ASSERT_EQ(uploads.size(), 3);
    EXPECT_EQ(uploads.at(0).body, uploads.at(1).body);

    // Every row answered with Jox's acknowledgement and taken by the kiosk,
    // in the queue and in its copy; nothing left to send again.
    const QString ready = rig->site() + QStringLiteral("Jox/Ready/");
    const QString done = rig->site() + QStringLiteral("Jox/Done/");
    for (const QString &table : { QStringLiteral("MSGQUEUE"), QStringLiteral("MSGQUEUE_BAK") }) {
        SCOPED_TRACE(table.toStdString());
        Recordset rows = rig->database().query(
            QStringLiteral("SELECT QUEUE_POS, DATA, PROCESS_STATUS, PROCESS_IND FROM %1 ORDER BY QUEUE_POS").arg(table));
        int count = 0;
        for (; rows.status() == Recordset::Status::Rows && !rows.EOF_(); rows.MoveNext(), ++count) {
            ASSERT_LT(count, 2);
            EXPECT_EQ(rows.field(QStringLiteral("QUEUE_POS")).toInt(), count + 1);
            EXPECT_EQ(rows.field(QStringLiteral("DATA")).toString(), ready + batches.at(count) + QStringLiteral(".ZIP"));
            EXPECT_EQ(rows.field(QStringLiteral("PROCESS_STATUS")).toString().trimmed(),
                      QStringLiteral("000NN") + batches.at(count));
            EXPECT_EQ(rows.field(QStringLiteral("PROCESS_IND")).toString(), QStringLiteral("DQ"));
        }
        EXPECT_EQ(count, 2);
    }
    EXPECT_EQ(rig->value(QStringLiteral("SELECT NEXT_SEQ FROM KEYSEQ WHERE SEQ_KEY = 'MSGQUEUE'")).toInt(), 3);
    EXPECT_EQ(rig->value(QStringLiteral("SELECT NEXT_SEQ FROM KEYSEQ WHERE SEQ_KEY = 'QUEUE_POS'")).toInt(), 3);
    EXPECT_EQ(rig->value(QStringLiteral("SELECT VAR_VALUE FROM TEMP_TABLE WHERE VAR_NM = 'LASTQUEUEDID'")).toString(),
              QStringLiteral("0"));

    // Both zip files moved to the Done folder, whole: what Jox got, but for
    // the card number of the batch description, which is kept masked.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(batches.at(i).toStdString());
        EXPECT_FALSE(QFile::exists(ready + batches.at(i) + QStringLiteral(".ZIP")));
        const QMap<QString, QByteArray> kept = zipContent(done + batches.at(i) + QStringLiteral(".ZIP"));
        const QMap<QString, QByteArray> sent = zipContentOf(uploads.at(i == 0 ? 0 : 2).body);
        EXPECT_FALSE(kept.isEmpty());
        EXPECT_EQ(kept.keys(), sent.keys());
        for (auto entry = sent.begin(); entry != sent.end(); ++entry) {
            const QByteArray expected = entry.key().endsWith(QLatin1String(".xml"))
                ? maskBatchXmlCardNumber(QString::fromUtf8(entry.value())).toUtf8()
                : entry.value();
            EXPECT_EQ(kept.value(entry.key()), expected) << entry.key().toStdString();
        }
    }
}
