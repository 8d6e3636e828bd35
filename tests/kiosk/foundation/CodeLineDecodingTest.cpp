/*
 * Feeds cheque code lines through DecodeCodeline, which stores a record under its document number,
 * and then GetCodeLineData, which splits the line into its fields or refuses it with a numbered
 * log message. In these lines o is the on-us symbol, d the dash, t the transit symbol, a the
 * amount symbol and a question mark an unread character. A full line runs cheque number, bank,
 * branch, account, cheque type, as in o123456o024d001t1234567890o01. Each test has its own site
 * and its own list of cheques, so the documents do not carry over.
 */
#include "kiosk/foundation/ChequeDocs.h"
#include "kiosk/foundation/CodeLineDecoding.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/TempSite.h"

#include <gtest/gtest.h>

namespace {

class CodeLineDecodingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(site.isValid()) << site.error().toStdString();
        ASSERT_TRUE(site.start());
        // Bank 099 is left out on purpose for the refused lines. The branch is not held against
        // these rows: a line with branch 0012 is accepted below.
        for (const char *bank : { "024", "040" })
            ASSERT_TRUE(gSettings.DBConn->execute(QStringLiteral("INSERT INTO BANK_BRANCH (BANK_NO, BRANCH_NO) VALUES (?, '001')"),
                                                  { QString::fromLatin1(bank) }));
    }

    // As the controller does it: store the record, then check its code line.
    bool decode(const QString &codeLine, int docId = 5)
    {
        const QString record = QStringLiteral("|") + codeLine + QStringLiteral("|") + QString::number(docId) + QStringLiteral("|");
        const int id = DecodeCodeline(record, ChequeDocs);
        EXPECT_EQ(id, docId);
        // The check gets the field from the record, not the stored CodeLine. A line with three
        // on-us symbols is stored without the text before the first one, and the check digits,
        // such as the 12 in t12o12345678, would be lost with it.
        return GetCodeLineData(codeLineField(record), ChequeDocs, id);
    }

    TempSite site;
    // The deposit's cheques, by document number.
    QVector<ChequeDoc> ChequeDocs = QVector<ChequeDoc>(ChequeDocCount);
};

// A code line that must be refused and the message that names the rule it breaks.
struct RefusedCase
{
    const char *codeLine;
    const char *logLine;
};

TEST_F(CodeLineDecodingTest, EveryNumberedFailureRefusesTheChequeWithItsLine)
{
    // Each line breaks the rule its message names. One question mark is too many in the bank,
    // branch, type or check digits, whereas the cheque number and the account fail only from three
    // on. An eight-digit cheque number without check digits before it stops at 10.1. After the
    // transit symbol two characters are taken as a type and ten as an account; the five in 12345
    // fit neither and end at 24.
    const RefusedCase cases[] = {
        { "", "GetCodeLineData#1. Invalid MICR length!" },
        { "o123456o024d001t1234567890a", "GetCodeLineData#2. Amount symbol detected! Value: o123456o024d001t1234567890a" },
        { "12o123456o024d001t1234567890", "GetCodeLineData#3. 1st MICR character is not on-us symbol! Value: 12" },
        { "o123456o024d001t1234567890o0?", "GetCodeLineData#4. Able to obtain the correct cheque type length but it contains '?'. Value: 0?" },
        { "o123456o024d001t1234567890o09", "GetCodeLineData#5. Able to obtain the cheque type but it doesn't exist in the database. Value: 09" },
        { "o123456o024d001t1234567890o123", "GetCodeLineData#6. Incorrect cheque type detected. Value: 123" },
        { "o123456o024d001o12o01o05", "GetCodeLineData#7. On-us symbol splitting error." },
        { "o123456", "GetCodeLineData#7. On-us symbol splitting error." },
        { "o12345o024d001t1234567890", "GetCodeLineData#8. Unable to obtain the correct cheque number length. Value: 12345" },
        { "o1?3??6o024d001t1234567890", "GetCodeLineData#9. Able to obtain the correct cheque number length but it contains >=3 '?'. Value: 1?3??6" },
        { "o12x456o024d001t1234567890", "GetCodeLineData#10. Cheque number contains unexpected character(s). Value: 12x456" },
        { "o12345678o024d001t1234567890", "GetCodeLineData#10.1. Unable to obtain the correct cheque digit length. Value: o12345678o024d001t1234567890" },
        { "t1?o12345678o024d001t1234567890o01", "GetCodeLineData#10.2. Able to obtain the correct cheque digit length but it contains '?'. Value: 12345678" },
        { "o123456o024001t1234567890", "GetCodeLineData#11. Unable to locate the dash symbol (after bank code)." },
        { "o123456o02d001t1234567890", "GetCodeLineData#12. Unable to obtain the correct bank code length. Value: 02" },
        { "o123456o02?d001t1234567890", "GetCodeLineData#13. Able to obtain the correct bank code length but it contains '?'. Value: 02?" },
        { "o123456o099d001t1234567890", "GetCodeLineData#14. Able to obtain the bank code but it doesn't exist in the database. Value: 099" },
        { "o123456o024d0011234567890", "GetCodeLineData#15. Unable to locate the transit symbol (after bank branch)." },
        { "o123456o024d01t1234567890", "GetCodeLineData#16. Unable to obtain the correct branch code length. Value: 01" },
        { "o123456o024d0?1t1234567890", "GetCodeLineData#17. Able to obtain the correct branch code length but it contains '?'. Value: 0?1" },
        { "o123456o024d0x1t1234567890", "GetCodeLineData#19. Branch code is not numeric. Value: 0x1" },
        { "o123456o024d001t0?", "GetCodeLineData#20. Able to obtain the correct cheque type length but it contains '?'. Value: 0?" },
        { "o123456o024d001t09", "GetCodeLineData#21. Able to obtain the cheque type but it doesn't exist in the database. Value: 09" },
        { "o123456o024d001t12??5678?0", "GetCodeLineData#22. Able to obtain the correct account number length but it contains >=3 '?'. Value: 12??5678?0" },
        { "o123456o024d001t12345678x0", "GetCodeLineData#23. Account number contains unexpected character(s). Value: 12345678x0" },
        { "o123456o024d001t12345", "GetCodeLineData#24. MICR codeline contains unexpected error(s) / unrecognizable format / incorrect length : o123456o024d001t12345" },
    };
    for (const RefusedCase &c : cases) {
        // A new recorder for each line keeps a message logged for an earlier case from satisfying
        // this one.
        LogRecorder log;
        EXPECT_FALSE(decode(QString::fromLatin1(c.codeLine))) << c.codeLine;
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.logLine))) << c.codeLine << "\n" << log.lines.join('\n').toStdString();
    }
}

// A usable code line and the fields it must give, with an empty text for a part the line does not
// have.
struct AcceptedCase
{
    const char *codeLine;
    const char *chqNo;
    const char *bank;
    const char *branch;
    const char *account;
    const char *type;
    const char *checkDigit;
};

TEST_F(CodeLineDecodingTest, UsableCodeLinesAreSplitIntoTheirFields)
{
    // Fields are stored as read: bank 0024 is found as 024 but kept with four digits, and up to
    // two question marks stay in the cheque number or the account. Seven digits need no check
    // digits, and the text xyz before the first on-us symbol is ignored without becoming one.
    const AcceptedCase cases[] = {
        { "o123456o024d001t1234567890o01", "123456", "024", "001", "1234567890", "01", "" },
        { "o1?34?6o024d0012t1234567890", "1?34?6", "024", "0012", "1234567890", "", "" },
        { "t12o12345678o040d001t1234567890o02", "12345678", "040", "001", "1234567890", "02", "12" },
        { "o1234567o0024d001t05", "1234567", "0024", "001", "", "05", "" },
        { "o123456o024d001t12?45678?0", "123456", "024", "001", "12?45678?0", "", "" },
        { "o123456o024d001t", "123456", "024", "001", "", "", "" },
        { " xyz o123456o024d001t1234567890o01 ", "123456", "024", "001", "1234567890", "01", "" },
    };
    for (const AcceptedCase &c : cases) {
        ASSERT_TRUE(decode(QString::fromLatin1(c.codeLine))) << c.codeLine;
        // The same document is used for every line, so the empty fields also show that nothing
        // remains from the line before. The fourth line, for example, must lose the account
        // 1234567890 and the check digits 12.
        const ChequeDoc &doc = ChequeDocs[5];
        EXPECT_EQ(doc.ChqNo, QString::fromLatin1(c.chqNo)) << c.codeLine;
        EXPECT_EQ(doc.ChqBank, QString::fromLatin1(c.bank)) << c.codeLine;
        EXPECT_EQ(doc.ChqBranch, QString::fromLatin1(c.branch)) << c.codeLine;
        EXPECT_EQ(doc.ChqAcc, QString::fromLatin1(c.account)) << c.codeLine;
        EXPECT_EQ(doc.ChqType, QString::fromLatin1(c.type)) << c.codeLine;
        EXPECT_EQ(doc.ChqCheckDigit, QString::fromLatin1(c.checkDigit)) << c.codeLine;
        EXPECT_EQ(doc.DocId, 5);
    }
}

TEST_F(CodeLineDecodingTest, LengthListsIgnoreBlanksAndNeverMatchWords)
{
    // The list now allows only eight digits: the word is skipped and the blanks around the 8 do
    // not matter. The six-digit number that passes in the other tests is therefore refused.
    gSettings.ChequeNumberLength = QStringLiteral(" x, 8 ");
    EXPECT_FALSE(decode(QStringLiteral("o123456o024d001t1234567890")));
    // The t12 in front is needed as well, because an eight-digit number is refused without its
    // check digits.
    EXPECT_TRUE(decode(QStringLiteral("t12o12345678o024d001t1234567890o01")));
}

TEST_F(CodeLineDecodingTest, CodeLineIsCutAtTheFirstOfThreeOnUsSymbols)
{
    // The capital O counts as an on-us symbol too and is stored as it came, without the t12 and
    // the blanks around the line.
    EXPECT_EQ(DecodeCodeline(QStringLiteral("| t12O12345678o024d001t1234567890o01 |7|"), ChequeDocs), 7);
    EXPECT_EQ(ChequeDocs[7].CodeLine, QStringLiteral("O12345678o024d001t1234567890o01"));
    // With only two the text before the first stays, and the check refuses it.
    EXPECT_EQ(DecodeCodeline(QStringLiteral("|t12o12345678o024d001t1234567890|8|"), ChequeDocs), 8);
    EXPECT_EQ(ChequeDocs[8].CodeLine, QStringLiteral("t12o12345678o024d001t1234567890"));
}

TEST_F(CodeLineDecodingTest, RecordWithoutAUsableDocumentNumberGivesNoDocument)
{
    // A text that is no number converts to 0 in Qt, so a failed conversion taken at its word would
    // overwrite the first cheque. The marker shows that it does not.
    ChequeDocs[0].CodeLine = QStringLiteral("first cheque");
    for (const char *record : { "|o123456o024d001t|abc|", "|o123456o024d001t|101|", "|o123456o024d001t|-1|",
                                "|o123456o024d001t", "", "|o123456o024d001t||" }) {
        LogRecorder log;
        EXPECT_EQ(DecodeCodeline(QString::fromLatin1(record), ChequeDocs), -1) << record;
        EXPECT_TRUE(log.contains(QStringLiteral("Procedure: DecodeCodeline"))) << record;
    }
    EXPECT_EQ(ChequeDocs[0].CodeLine, QStringLiteral("first cheque"));
    // Document 0 is a real entry, so failure has to be told by -1 and not by zero.
    EXPECT_EQ(DecodeCodeline(QStringLiteral("|o123456o024d001t|0|"), ChequeDocs), 0);

    const QString line = QStringLiteral("o123456o024d001t");
    // The check refuses the same numbers by itself, so the -1 of a failed DecodeCodeline can be
    // handed on without reading outside the list.
    EXPECT_FALSE(GetCodeLineData(line, ChequeDocs, -1));
    EXPECT_FALSE(GetCodeLineData(line, ChequeDocs, 101));
}

TEST_F(CodeLineDecodingTest, FailedBankLookupRefusesTheCheque)
{
    ASSERT_TRUE(gSettings.DBConn->execute(QStringLiteral("DROP TABLE BANK_BRANCH")));
    LogRecorder log;
    // The code line is a good one and bank 024 was inserted, so only the failed query can refuse
    // it. A look-up that cannot run counts as a refusal, not as a known bank.
    EXPECT_FALSE(decode(QStringLiteral("o123456o024d001t1234567890")));
    EXPECT_TRUE(log.contains(QStringLiteral("Procedure: GetRst")));
}

TEST_F(CodeLineDecodingTest, BankKeyHasAtLeastThreeDigits)
{
    // Numbers are brought to three digits from both sides: 40 gains a zero and 0024 loses one.
    // 1234 has no leading zero to drop and stays, and a text that is not all digits comes back
    // unchanged.
    EXPECT_EQ(bankNumberKey(QStringLiteral("40")), QStringLiteral("040"));
    EXPECT_EQ(bankNumberKey(QStringLiteral("0024")), QStringLiteral("024"));
    EXPECT_EQ(bankNumberKey(QStringLiteral("1234")), QStringLiteral("1234"));
    EXPECT_EQ(bankNumberKey(QStringLiteral("02x")), QStringLiteral("02x"));
}

} // namespace
