/*
 * Applies the rules of table ACC_CHECK_GEN to a customer's reference. IsAccCheckAccount tells
 * whether the account has a rule; GenericAccountCheck reads the rule's length, type and condition,
 * tests the characters through IsCharClass and then the length. The two answer a failed read in
 * opposite ways, the first with true and the second with false.
 */
#include "kiosk/foundation/accounts/CustomerReference.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/frmLogger.h"

namespace {

// The values are the codes kept in TYPE_REF, and those of LengthRule the codes in CON_REF;
// GenericAccountCheck compares the columns with them directly.
enum CharacterRule { DigitsAndBlanks = 1, LettersAndBlanks = 2 };
enum LengthRule { ExactLength = 1, AtLeast = 2, AtMost = 3 };

bool inClass(QChar c, int classCode)
{
    // A blank passes in both classes. The ranges below are ASCII only, so a Thai digit or an
    // accented letter is refused.
    if (c == QLatin1Char(' '))
        return true;
    if (classCode == DigitsAndBlanks)
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}


} // namespace

bool IsCharClass(const QString &text, int classCode)
{
    // The loop alone would accept an empty text, having met no wrong character.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!inClass(c, classCode))
            return false;
    }
    return true;
}

bool IsAccCheckAccount(const QString &accountNo)
{
    if (!gSettings.DBConn) {
        frmLogger::instance().Error(QStringLiteral(
            "IsAccCheckAccount: no database connection; the reference will be asked for."));
        return true;
    }
    bool failed = false;
    const bool found = gfbCheckRecordExist(*gSettings.DBConn,
        QStringLiteral("SELECT LEN_REF FROM ACC_CHECK_GEN WHERE ACCOUNT_NO = ?"), { accountNo },
        &failed);
    // Tested before found, which says nothing about the account when the query failed.
    if (failed) {
        frmLogger::instance().Error(QStringLiteral("IsAccCheckAccount: the reference rules cannot "
                                                   "be read; the reference will be asked for."));
        return true;
    }
    return found;
}

bool GenericAccountCheck(const QString &accountNo, const QString &reference)
{
    try {
        const Recordset rule = GetRst(gSettings.database(),
            QStringLiteral(
                "SELECT LEN_REF, TYPE_REF, CON_REF FROM ACC_CHECK_GEN WHERE ACCOUNT_NO = ?"),
            { accountNo });
        if (!rule)
            return false;
        const qsizetype length = rule.field(0).toLongLong();
        const int type = rule.field(1).toInt();
        const int condition = rule.field(2).toInt();

        // Any other type leaves the characters free but refuses a reference of blanks alone.
        if (type == DigitsAndBlanks || type == LettersAndBlanks) {
            if (!IsCharClass(reference, type))
                return false;
        } else if (reference.trimmed().isEmpty()) {
            return false;
        }

        // Blanks count towards the length: "12 34" is 5 long. A condition outside the three codes
        // sets no limit.
        switch (condition) {
        case ExactLength:
            return reference.size() == length;
        case AtLeast:
            return reference.size() >= length;
        case AtMost:
            return reference.size() <= length;
        default:
            return true;
        }
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("GenericAccountCheck"));
        return false;
    }
}
