/*
 * These tests drive the calls that store deposits and cheques, then read the rows back with plain
 * SQL from a temporary site database. A fixture fills one deposit record, and each test changes a
 * few fields, calls the insert, update or read under test and compares the row with the record. A
 * head row is found by machine, head number and date, so a test that needs a second row must
 * change one of these first. Refused writes are checked twice, through the false return and
 * through the line the logger emits. The card tests also swap the site key, which decides whether
 * a masked account number can be read whole again.
 */
#include "kiosk/foundation/Deposit.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/cards/CardKeys.h"
#include "kiosk/foundation/frmLogger.h"
#include "tests/support/TempSite.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Holds a started site and one filled deposit per test. The amounts and dates are fixed so that
// expected column values can be written out literally in the tests.
class TransactionRecordsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.isValid()) << site.error().toStdString();
        ASSERT_TRUE(site.start());
        // The clearing has to come before the assignments below, since it empties the date, the
        // amount and the card access flag again. What is not set here, such as the card issue
        // number, keeps the value that ClearTrans gave it.
        ClearTrans(deposit);
        tr.strmachid = SP.strMachID;
        tr.intheadid = 3;
        tr.strdt = QStringLiteral("2026-03-05");
        tr.strtm = QStringLiteral("2026-03-05 14:03:09");
        tr.strbussdate = QStringLiteral("2026-03-05");
        tr.straccno = QStringLiteral("123456789012");
        // The apostrophes would end a string literal in pasted SQL, so this text shows that values
        // reach the statement intact.
        tr.strrefno = QStringLiteral("O'Brien's rent");
        tr.curttlamt = 123450;
        tr.blncardaccess = true;
    }
    // Looks the row up by the key now in tr, not by the key of the last insert. A test that
    // changes intheadid therefore looks at a different row from then on.
    Recordset head()
    {
        return gSettings.DBConn->query(QStringLiteral("SELECT * FROM TRANS_HEAD WHERE MACH_ID = ? AND HEAD_ID = ? AND DT = ?"),
                                       { tr.strmachid, tr.intheadid, tr.strdt });
    }

    TempSite site;
    Deposit deposit;
    // These references are short names for parts of the deposit above. The deposit must stay
    // declared before them, because members are constructed in declaration order.
    TransHeadRecord &tr = deposit.tr;
    TransResultRecord &TransResult = deposit.TransResult;
    std::array<qint32, MaxChequeIndex + 1> &ChequeSeqNos = deposit.ChequeSeqNos;
    std::array<QString, MaxChequeIndex + 1> &ChequeTexts = deposit.ChequeTexts;
    QString &SorterGroup = deposit.SorterGroup;
};

TEST_F(TransactionRecordsTest, ClearTransGivesTheCardDefaultsForTheBank)
{
    tr.strcardissue = QStringLiteral("07");
    ChequeSeqNos.at(100) = 5;
    ChequeTexts.at(0) = QStringLiteral("x");
    SorterGroup = QStringLiteral("12");
    // The bank code is set before the clearing because ClearTrans picks the card BIN from it: the
    // own bank's code gives OwnBankCardBin, and 003 below gives OtherBankCardBin.
    SP.strBankCode = OwnBankClearingCode;
    ClearTrans(deposit);
    EXPECT_EQ(tr.strcardbin, OwnBankCardBin);
    EXPECT_EQ(tr.strcardissue, QStringLiteral("00"));
    EXPECT_EQ(tr.strcardpinretry, QStringLiteral("4"));
    EXPECT_EQ(tr.strcardexp, QStringLiteral("0000"));
    EXPECT_EQ(tr.strdt, QString());
    EXPECT_EQ(tr.curttlamt, 0);
    EXPECT_FALSE(tr.blncardaccess);
    EXPECT_EQ(SorterGroup, QStringLiteral("00"));
    EXPECT_EQ(ChequeSeqNos.at(100), 0);
    EXPECT_EQ(ChequeTexts.at(0), QString());
    // Index 100 is the last valid one, as the arrays have MaxChequeIndex + 1 elements. The checked
    // at() turns a step past the end into an exception.
    EXPECT_THROW((void)ChequeSeqNos.at(101), std::out_of_range);

    SP.strBankCode = QStringLiteral("003");
    ClearTrans(deposit);
    EXPECT_EQ(tr.strcardbin, OtherBankCardBin);
}

// Clearing the result does not mean failure: the status text becomes empty while the success flag
// goes back to true. Code that reports a failure has to set the flag to false after this call.
TEST_F(TransactionRecordsTest, ClearTransResultLeavesSuccessTrue)
{
    TransResult.strStatus = QStringLiteral("Cancelled");
    TransResult.blnSuccess = false;
    ClearTransResult(deposit);
    EXPECT_EQ(TransResult.strStatus, QString());
    EXPECT_TRUE(TransResult.blnSuccess);
}

TEST_F(TransactionRecordsTest, InsertThenUpdateKeepsKeyTimeAndCardColumns)
{
    ASSERT_TRUE(InsertTransHead(tr));
    Recordset row = head();
    ASSERT_TRUE(row.hasRows());
    EXPECT_EQ(row.field(QStringLiteral("REF_NO")).toString(), QStringLiteral("O'Brien's rent"));
    EXPECT_EQ(row.field(QStringLiteral("TTL_AMT")).toLongLong(), 123450);
    EXPECT_EQ(row.field(QStringLiteral("CARD_ACCESS")).toInt(), 1);
    EXPECT_EQ(row.field(QStringLiteral("CARD_ISSUE")).toString(), QStringLiteral("00"));
    // An end time that has not been set is stored as NULL, not as empty text, so an unfinished
    // deposit can be told apart in SQL.
    EXPECT_TRUE(row.field(QStringLiteral("END_TM")).isNull());

    tr.inttransno = 4;
    tr.intttlchq = 2;
    tr.strendtm = QStringLiteral("2026-03-05 14:05:00");
    tr.strnar1 = QStringLiteral("APPROVED");
    // The time and the card issue number are changed in memory only to show that the update leaves
    // their columns alone. The row must still say 14:03:09 and 00 afterwards, while the end time,
    // counts and narrative follow the record.
    tr.strtm = QStringLiteral("2030-01-01 00:00:00");
    tr.strcardissue = QStringLiteral("09");
    ASSERT_TRUE(UpdateTransHead(tr));
    row = head();
    EXPECT_EQ(row.field(QStringLiteral("TRANS_NO")).toInt(), 4);
    EXPECT_EQ(row.field(QStringLiteral("TTL_CHQ")).toInt(), 2);
    EXPECT_EQ(row.field(QStringLiteral("END_TM")).toString(), QStringLiteral("2026-03-05 14:05:00"));
    EXPECT_EQ(row.field(QStringLiteral("NAR1")).toString(), QStringLiteral("APPROVED"));
    EXPECT_EQ(row.field(QStringLiteral("TM")).toString(), QStringLiteral("2026-03-05 14:03:09"));
    EXPECT_EQ(row.field(QStringLiteral("CARD_ISSUE")).toString(), QStringLiteral("00"));
}

TEST_F(TransactionRecordsTest, DuplicateHeadFailsAndIsReportedToTheCaller)
{
    ASSERT_TRUE(InsertTransHead(tr));
    const QString accNo = tr.straccno;
    tr.straccno = QStringLiteral("999999999999");
    // A spy records only what is emitted after its construction, so it is set up between the good
    // insert and the refused one.
    QSignalSpy lines(&frmLogger::instance(), &frmLogger::NotifyEvent);
    EXPECT_FALSE(InsertTransHead(tr));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().at(0).toString().endsWith(QStringLiteral("Procedure: InsertTransHead")));
    // The refused insert must not replace the first row: the stored account is still the one
    // copied before tr was changed.
    EXPECT_EQ(head().field(QStringLiteral("ACC_NO")).toString(), accNo);
}

TEST_F(TransactionRecordsTest, CardNumbersAreKeptMaskedAndTheCreditedOneSealed)
{
    struct Case
    {
        const char *what;
        QString accNo;
        QString pan;
        QString storedAccNo;
        QString storedPan;
    };
    // The middle digits of a card number become stars while the length stays: 16 digits keep 6 and
    // 4 around 6 stars, 13 digits have 3 stars and 19 digits have 9. The 12-digit and 10-digit
    // numbers are stored whole.
    const Case cases[] = {
        { "credit card payment", QStringLiteral("4921875959750987"), QStringLiteral("4921875959750987"),
          QStringLiteral("492187******0987"), QStringLiteral("492187******0987") },
        { "account card deposit", QStringLiteral("123456782012"), QStringLiteral("123456782012"),
          QStringLiteral("123456782012"), QStringLiteral("123456782012") },
        { "13-digit card", QStringLiteral("4921875959750"), QStringLiteral("4921875959750"),
          QStringLiteral("492187***9750"), QStringLiteral("492187***9750") },
        { "19-digit card", QStringLiteral("6011875959750987123"), QStringLiteral("6011875959750987123"),
          QStringLiteral("601187*********7123"), QStringLiteral("601187*********7123") },
        { "keyed account, no card", QStringLiteral("1234567890"), QString(), QStringLiteral("1234567890"), QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a head number of its own, or its insert would fail as a duplicate.
        // Counting from the fixture's 3, the cases use 4 to 8.
        ++tr.intheadid;
        tr.straccno = c.accNo;
        tr.strpancard = c.pan;
        tr.strcardddata = QStringLiteral("1234567890123");
        ASSERT_TRUE(InsertTransHead(tr));
        // The first pass looks at the row as inserted, the second at the row after an update. An
        // update that wrote the account in clear, or dropped the sealed copy, would show in the
        // second pass.
        for (int write = 0; write < 2; ++write) {
            const Recordset row = head();
            EXPECT_EQ(row.field(QStringLiteral("ACC_NO")).toString(), c.storedAccNo);
            EXPECT_EQ(row.field(QStringLiteral("PAN_CARD")).toString(), c.storedPan);
            EXPECT_TRUE(row.field(QStringLiteral("CARD_DDATA")).isNull());
            QString credited;
            EXPECT_TRUE(ReadSealedAccount(row.field(QStringLiteral("ACC_NO_SEALED")), row.field(QStringLiteral("ACC_NO")),
                                          &credited));
            EXPECT_EQ(credited, c.accNo);
            // The sealed column is filled just when masking changed the number. For 123456782012
            // it is NULL, and ReadSealedAccount then answers with ACC_NO itself.
            EXPECT_EQ(row.field(QStringLiteral("ACC_NO_SEALED")).isNull(), c.accNo == c.storedAccNo);
            tr.strendtm = QStringLiteral("2026-03-05 14:05:00");
            ASSERT_TRUE(UpdateTransHead(tr));
        }
    }
    // The record in memory keeps what the deposit's host messages need.
    EXPECT_EQ(tr.strcardddata, QStringLiteral("1234567890123"));
}

TEST_F(TransactionRecordsTest, ADepositReadBackCarriesTheWholeCardNumberItCredits)
{
    tr.straccno = QStringLiteral("4921875959750987");
    tr.strpancard = tr.straccno;
    tr.lngacctype = 3;
    tr.strcardddata = QStringLiteral("1234567890123");
    ASSERT_TRUE(InsertTransHead(tr));
    std::optional<TransHeadRecord> read = ReadTransHead(tr.strmachid, tr.intheadid, tr.strdt);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->straccno, QStringLiteral("4921875959750987"));
    // The card number comes back whole too, although its own column holds the masked form; here it
    // equals the credited account.
    EXPECT_EQ(read->strpancard, QStringLiteral("4921875959750987"));
    EXPECT_EQ(read->strcardddata, QString());
    // Written again, it is kept masked and sealed again.
    read->strendtm = QStringLiteral("2026-03-05 14:05:00");
    ASSERT_TRUE(UpdateTransHead(*read));
    EXPECT_EQ(head().field(QStringLiteral("ACC_NO")).toString(), QStringLiteral("492187******0987"));
    EXPECT_EQ(ReadTransHead(tr.strmachid, tr.intheadid, tr.strdt)->straccno, QStringLiteral("4921875959750987"));

    // Another key cannot open it: no record rather than a masked number.
    CardKeys::setKey(QByteArray(CardKeys::KeyBytes, '\x5a'));
    // The caller gets an empty optional, so it cannot go on to credit an account number with stars
    // in it.
    EXPECT_FALSE(ReadTransHead(tr.strmachid, tr.intheadid, tr.strdt));
}

TEST_F(TransactionRecordsTest, ASealedNumberIsReadOnlyWithTheSitesKey)
{
    tr.straccno = QStringLiteral("4921875959750987");
    ASSERT_TRUE(InsertTransHead(tr));
    const Recordset row = head();
    const QVariant sealed = row.field(QStringLiteral("ACC_NO_SEALED"));
    // The digits 5959 lie in the part that masking hides, so finding them would mean the sealed
    // value carries the number in clear.
    EXPECT_FALSE(sealed.toString().contains(QStringLiteral("5959")));
    QString credited;
    CardKeys::setKey(QByteArray(CardKeys::KeyBytes, '\x5a'));
    EXPECT_FALSE(ReadSealedAccount(sealed, row.field(QStringLiteral("ACC_NO")), &credited));
    CardKeys::setKey({});
    EXPECT_FALSE(ReadSealedAccount(sealed, row.field(QStringLiteral("ACC_NO")), &credited));
    // Without a key no card number is written at all.
    ++tr.intheadid;
    // The head number was raised first, so this refusal cannot come from a duplicate key, and the
    // lookup below cannot find the earlier row.
    EXPECT_FALSE(InsertTransHead(tr));
    EXPECT_FALSE(head().hasRows());
}

TEST_F(TransactionRecordsTest, NoNewDepositGoesIntoADatabaseThatFailedItsCheck)
{
    // The connection is closed while the page in the file is damaged, and opened again to work on
    // the damaged file. Opening does not notice the damage; the flag changes when quickCheck runs.
    gSettings.DBConn->close();
    ASSERT_TRUE(site.corruptTablePage(QStringLiteral("ERR_EXCEPTION")));
    ASSERT_TRUE(gSettings.DBConn->open(gSettings.DatabaseFile));
    EXPECT_FALSE(gSettings.DBConn->isDamaged());

    QString damage;
    EXPECT_FALSE(gSettings.DBConn->quickCheck(&damage));
    EXPECT_FALSE(damage.isEmpty());
    EXPECT_TRUE(gSettings.DBConn->isDamaged());
    QSignalSpy lines(&frmLogger::instance(), &frmLogger::NotifyEvent);
    // The damaged table is not the one written here. The insert is refused because the connection
    // is marked as damaged, and the log line names the failed check.
    EXPECT_FALSE(InsertTransHead(tr));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().at(0).toString().contains(QStringLiteral("failed its check")));
}

// An update that matches no row counts as success and does not create one. A caller cannot learn
// from the return value whether the row existed.
TEST_F(TransactionRecordsTest, UpdateOfAMissingRowIsNoFailure)
{
    tr.intheadid = 99;
    EXPECT_TRUE(UpdateTransHead(tr));
    EXPECT_FALSE(head().hasRows());
}

TEST_F(TransactionRecordsTest, ChequeRowsAreInsertedAndFailuresReported)
{
    TransDetRow cheque;
    cheque.MACH_ID = SP.strMachID;
    cheque.HEAD_ID = 7;
    cheque.TRANS_NO = 4;
    cheque.DT = QStringLiteral("2026-03-05");
    cheque.SORTER_GROUP = QStringLiteral("05");
    cheque.SEQ_NO = 10910;
    cheque.BIN_NO = 2;
    cheque.FRONT = QStringLiteral("F.jpg");
    cheque.MICR = QStringLiteral("<000123<024'001<");
    ASSERT_TRUE(InsertTransDet(cheque));
    const Recordset row
        = gSettings.DBConn->query(QStringLiteral("SELECT SEQ_NO, MICR, CHQ_AMT, MACH_ID, HEAD_ID, DT FROM TRANS_DET"));
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.field(0).toInt(), 10910);
    // The apostrophe inside the code line has to survive the insert, and the amount, which was not
    // set on the row, is stored as NULL.
    EXPECT_EQ(row.field(1).toString(), QStringLiteral("<000123<024'001<"));
    EXPECT_TRUE(row.field(2).isNull());
    // The deposit's own key.
    EXPECT_EQ(row.rows().first().mid(3), QVariantList({ SP.strMachID, 7, QStringLiteral("2026-03-05") }));

    // Dropping the table makes the same insert fail at the database, which must come back as
    // false.
    ASSERT_TRUE(gSettings.DBConn->execute(QStringLiteral("DROP TABLE TRANS_DET")));
    EXPECT_FALSE(InsertTransDet(cheque));
}

} // namespace
