/*
 * Checks the check digit test in ValidateAcc and the table lookup in CheckInAccNumber. ValidateAcc
 * depends on the shared gSettings.AccountNumberLength, which has to be set before the call.
 * CheckInAccNumber answers through its return value and through the shared CardInfo, where it sets
 * NoAccess and, for an accepted number, HolderName. Because both globals outlive a call, the tests
 * set them again before they rely on them.
 */
#include "kiosk/foundation/accounts/AccountValidation.h"
#include "kiosk/foundation/cards/CardInfo.h"
#include "kiosk/foundation/cards/CardKeys.h"
#include "tests/kiosk/foundation/RulesSite.h"

namespace {

using AccountValidationTest = RulesSite;

// The ninth digit is checked against the first eight, after blanks around the number are dropped
// and its length is compared with the setting. At length 12 the last three characters do not
// count, so "123456782XYZ" passes. With a letter as 0, "1234567A9" gives 1+4+3+8+5+3+7+0 = 31, and
// 9 brings that up to 40.
TEST_F(AccountValidationTest, CheckDigitTable)
{
    struct Case
    {
        int length;
        QString number;
        QString result;
    };
    const QList<Case> cases = {
        { 9, "123456782", "SUCCESS" },
        { 9, "123456780", "INVALID" },
        { 9, "123456783", "INVALID" },
        { 9, "123456789", "INVALID" },
        { 9, "000000000", "SUCCESS" },
        { 9, "  123456782 ", "SUCCESS" },
        { 9, "12345678", "INVALID" },
        { 9, "1234567820", "INVALID" },
        { 9, "1234567A9", "SUCCESS" }, // a letter counts as 0
        { 12, "123456782001", "SUCCESS" },
        { 12, "123456782XYZ", "SUCCESS" },
        { 12, "123456781001", "INVALID" },
        { 12, "123456782", "INVALID" },
        { 12, "", "INVALID" },
    };
    for (const Case &c : cases) {
        gSettings.AccountNumberLength = c.length;
        EXPECT_EQ(ValidateAcc(c.number), c.result) << c.length << " " << c.number.toStdString();
    }
}

// Every second digit is doubled, and a two-digit result is reduced to the sum of its digits:
// 12345678 gives 1, 4, 3, 8, 5, 3, 7, 7. The first log line shows these side by side as 14385377,
// not as a total. They add up to 38, and 2 is missing to the next ten.
TEST_F(AccountValidationTest, CheckDigitStepsAreLogged)
{
    gSettings.AccountNumberLength = 9;
    ValidateAcc(QStringLiteral("123456782"));
    EXPECT_EQ(takeLog(),
        QStringList({ QStringLiteral("- The sum of multiple result: 14385377"),
            QStringLiteral("- Sum of all digits: 38"),
            QStringLiteral("- Check digit from calculation: 2"),
            QStringLiteral("- Check digit from user input: 2"),
            QStringLiteral("- Check digit MATCHED.") }));
    ValidateAcc(QStringLiteral("12345678"));
    EXPECT_EQ(
        takeLog(), QStringList({ QStringLiteral("E Invalid account number length detected : 8") }));
}

// A deposit lookup also checks flag and country, while a credit card lookup accepts the account
// row 111111111111 without either check being shown to matter. NoAccess separates the refusals: it
// is set for an unknown number or a country other than TH, and clear for a row refused by its
// flag.
TEST_F(AccountValidationTest, LookupTable)
{
    exec(QStringLiteral(
        "INSERT INTO ACCNUMBER VALUES ('111111111111', 'RESIDENT', 'TH', 'A', '20240601', '')"));
    exec(QStringLiteral(
        "INSERT INTO ACCNUMBER VALUES ('222222222222', 'CLOSED', 'TH', 'A', '20240601', 'D')"));
    exec(QStringLiteral(
        "INSERT INTO ACCNUMBER VALUES ('333333333333', 'FOREIGN', 'SG', 'A', '20240601', '')"));
    exec(QStringLiteral(
        "INSERT INTO ACCNUMBER VALUES ('444444444444', 'NO COUNTRY', '  ', 'A', '20240601', '')"));
    // The table holds a card number as its keyed hash only.
    exec(QStringLiteral("INSERT INTO ACCNUMBER (ACCNUMBER, NAME, LASTUPDATE) VALUES (?, 'CARD HOLDER', '20240601')"),
         { CardKeys::lookupKey(QStringLiteral("4111112222333344")) });
    // The doubled quotes store the text x' OR '1'='1. The lookup must find it as a plain value,
    // and the similar text ' OR ''=' must match no row, which shows that quotes in a number do not
    // become part of the query.
    exec(QStringLiteral(
        "INSERT INTO ACCNUMBER VALUES ('x'' OR ''1''=''1', 'QUOTED', 'TH', 'A', '20240601', '')"));

    struct Case
    {
        QString number;
        AccountKind kind;
        bool result;
        bool noAccess;
        QString holder;
        // Left empty where the log is not checked. Numbers appear with their first six and last
        // four characters, and names with only the first letter of each word.
        QString logLine;
    };
    const QList<Case> cases = {
        { "111111111111", DemandDepositAccount, true, false, "RESIDENT",
            "- Record found (Demand Deposit Acc Info File) - 111111**1111 - Acc Holder Name: "
            "R*******" },
        { "222222222222", DemandDepositAccount, false, false, "",
            "- Record UNAVAILABLE (Demand Deposit Acc Info File) due to TransFlag - 222222**2222" },
        { "333333333333", DemandDepositAccount, false, true, "",
            "- Record NON-THAI resident code AVAILABLE (Demand Deposit Acc Info File) - "
            "333333**3333 - Country: SG" },
        // A blank country is not "TH": the non-resident refusal.
        { "444444444444", DemandDepositAccount, false, true, "",
            "- Record NON-THAI resident code AVAILABLE (Demand Deposit Acc Info File) - "
            "444444**4444 - Country:   " },
        { "4111112222333344", DemandDepositAccount, false, false, "",
            "- Record UNAVAILABLE (Demand Deposit Acc Info File) due to TransFlag - "
            "411111******3344" },
        { "4111112222333344", CreditCardAccount, true, false, "CARD HOLDER",
            "- Record found (Credit Card Acc Info File) - 411111******3344 - Acc Holder Name: C*** "
            "H*****" },
        { "111111111111", CreditCardAccount, true, false, "RESIDENT", "" },
        { "999999999999", DemandDepositAccount, false, true, "",
            "- Record UNAVAILABLE - Demand Deposit & Credit Card Acc InfoFile." },
        { "999999999999", CreditCardAccount, false, true, "", "" },
        { "x' OR '1'='1", DemandDepositAccount, true, false, "QUOTED", "" },
        { "' OR ''='", DemandDepositAccount, false, true, "", "" },
        { "111111111111", AccountKind(3), false, false, "", "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number.toStdString() + " kind " + std::to_string(c.kind));
        CardInfo.HolderName.clear();
        // Preset to the opposite of the expected value, so the case passes only if the lookup sets
        // NoAccess itself.
        CardInfo.NoAccess = !c.noAccess;
        takeLog();
        EXPECT_EQ(CheckInAccNumber(c.number, c.kind, CardInfo), c.result);
        EXPECT_EQ(CardInfo.NoAccess, c.noAccess);
        EXPECT_EQ(CardInfo.HolderName, c.holder);
        if (!c.logLine.isEmpty()) {
            EXPECT_TRUE(takeLog().contains(c.logLine));
        }
    }
}

// A database error must count as a refusal, not as an accepted number. With the table gone, both
// kinds return false and no holder name is filled in.
TEST_F(AccountValidationTest, FailedLookupRefusesTheNumber)
{
    exec(QStringLiteral("DROP TABLE ACCNUMBER"));
    CardInfo.HolderName.clear();
    EXPECT_FALSE(CheckInAccNumber(QStringLiteral("111111111111"), DemandDepositAccount, CardInfo));
    EXPECT_TRUE(CardInfo.NoAccess);
    EXPECT_FALSE(CheckInAccNumber(QStringLiteral("4111112222333344"), CreditCardAccount, CardInfo));
    EXPECT_TRUE(CardInfo.HolderName.isEmpty());
}

} // namespace
