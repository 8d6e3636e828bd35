/*
 * Checks the rules that decide whether a customer reference fits an account. The fixture fills
 * ACC_CHECK_GEN with one rule per account; GenericAccountCheck then judges references against it,
 * and IsAccCheckAccount tells whether an account has a rule at all. IsCharClass is tested by
 * itself, without a database.
 */
#include "kiosk/foundation/accounts/CustomerReference.h"
#include "tests/kiosk/foundation/RulesSite.h"

namespace {

class CustomerReferenceTest : public RulesSite
{
protected:
    void SetUp() override
    {
        RulesSite::SetUp();
        // The columns are account, length, type and condition. Type 1 asks for digits, 2 for
        // letters, 0 for anything not blank. Condition 1 wants the exact length, 2 at least that,
        // 3 at most that, and 0 ignores it. The last row holds a type and a condition the check
        // does not know.
        const QList<QVariantList> rules = {
            { "100000000001", 8, 1, 1 },
            { "100000000002", 4, 2, 2 },
            { "100000000003", 10, 0, 3 },
            { "100000000004", 5, 1, 0 },
            { "100000000005", 3, 7, 9 },
        };
        for (const QVariantList &rule : rules)
            exec(QStringLiteral("INSERT INTO ACC_CHECK_GEN (ACCOUNT_NO, LEN_REF, TYPE_REF, "
                                "CON_REF) VALUES (?, ?, ?, ?)"),
                rule);
    }
};

TEST_F(CustomerReferenceTest, ReferenceRuleTable)
{
    struct Case
    {
        QString account;
        QString reference;
        bool passes;
    };
    // Blanks count towards the length and pass as digits, so eight spaces satisfy the eight-digit
    // rule, while the type 0 rule refuses three spaces.
    const QList<Case> cases = {
        // eight digits exactly
        { "100000000001", "12345678", true },
        { "100000000001", "1234567", false },
        { "100000000001", "123456789", false },
        { "100000000001", "1234567A", false },
        { "100000000001", "        ", true },
        { "100000000001", "1234 678", true },
        // at least four letters
        { "100000000002", "HELLO", true },
        { "100000000002", "Abcd", true },
        { "100000000002", "ABC", false },
        { "100000000002", "ABC1", false },
        { "100000000002", "ABCD-", false },
        // anything not blank, at most ten characters
        { "100000000003", "X", true },
        { "100000000003", "A-1/b.c'd#9", false },
        { "100000000003", "A-1/b.c'd#", true },
        { "100000000003", "   ", false },
        // digits, no length rule
        { "100000000004", "1", true },
        { "100000000004", "12345678901234567890", true },
        { "100000000004", "12a", false },
        // unknown type and condition: anything not blank
        { "100000000005", "??", true },
        // empty references fail every rule
        { "100000000001", "", false },
        { "100000000002", "", false },
        { "100000000003", "", false },
        { "100000000004", "", false },
        { "100000000005", "", false },
        // no rule for the account
        { "999999999999", "12345678", false },
        { "100000000001' OR '1'='1", "12345678", false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(GenericAccountCheck(c.account, c.reference), c.passes)
            << c.account.toStdString() << " [" << c.reference.toStdString() << "]";
}

TEST_F(CustomerReferenceTest, AccountsWithARule)
{
    EXPECT_TRUE(IsAccCheckAccount(QStringLiteral("100000000001")));
    EXPECT_FALSE(IsAccCheckAccount(QStringLiteral("999999999999")));
    // The text is compared as a value; spliced into the statement, its OR would match the whole
    // table.
    EXPECT_FALSE(IsAccCheckAccount(QStringLiteral("x' OR '1'='1")));
}

TEST_F(CustomerReferenceTest, UnreadableRulesAskForTheReferenceAndRefuseIt)
{
    exec(QStringLiteral("DROP TABLE ACC_CHECK_GEN"));
    // This account has no rule and got false above. With the table unreadable the answer turns to
    // true, so a reference is still asked for.
    EXPECT_TRUE(IsAccCheckAccount(QStringLiteral("999999999999")));
    EXPECT_FALSE(GenericAccountCheck(QStringLiteral("100000000001"), QStringLiteral("12345678")));
}

TEST(CharClassTest, Classes)
{
    EXPECT_TRUE(IsCharClass(QStringLiteral("0123 456789"), 1));
    EXPECT_FALSE(IsCharClass(QStringLiteral("12.3"), 1));
    EXPECT_TRUE(IsCharClass(QStringLiteral("Hello World"), 2));
    EXPECT_TRUE(IsCharClass(QStringLiteral("abc"), 5));
    // Class 2 means plain A to Z: an accented letter fails, though Unicode counts it as a letter.
    EXPECT_FALSE(IsCharClass(QStringLiteral("caf\u00e9"), 2));
    EXPECT_FALSE(IsCharClass(QString(), 1));
    EXPECT_FALSE(IsCharClass(QString(), 2));
}

} // namespace
