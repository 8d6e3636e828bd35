/*
 * Decides whether a finished request text has the form of its message type. The three public
 * validators go from coarse to fine: blank text, length, message type, then single fields, and the
 * first failure gives false. Fields are found through the TeskFields tables, whose positions count
 * from 1 and include the last character. The small helpers above them read those positions, so a
 * change of layout belongs in the tables and not here.
 */
#include "kiosk/host/TeskValidation.h"

#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/host/TeskCodes.h"
#include "kiosk/host/TeskMessageRecords.h"
#include "kiosk/host/TeskParsers.h"

#include <functional>

namespace {

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

QString messageType(const QString &text)
{
    return TeskField(text, teskField(TeskFields::RequestHead, "MsgType"));
}

// The character at 1-based position pos read as a number; -1 when it is not a digit.
int digitAt(const QString &text, int pos)
{
    // A position outside the text gives -1 just as a letter does, so callers need no length test
    // of their own.
    if (pos < 1 || pos > text.size())
        return -1;
    const QChar c = text.at(pos - 1);
    // Compared with '0' and '9' directly because QChar also knows the digits of other scripts,
    // which must not count here.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.digitValue() : -1;
}

bool digitsPass(const QString &text, const TeskFieldSpec &field, const std::function<bool(int)> &test)
{
    // Both ends are included: a field from 5 to 7 tests positions 5, 6 and 7. The test function is
    // called only with a real digit, 0 to 9.
    for (int pos = field.start; pos <= field.last(); ++pos) {
        const int digit = digitAt(text, pos);
        if (digit < 0 || !test(digit))
            return false;
    }
    return true;
}

bool statusDigitsPass(const QString &text)
{
    return digitsPass(text, teskField(TeskFields::RequestHead, "DevStatus"), IsStatusDigit);
}

bool isBankCode(const QString &code)
{
    return code == OwnBankClearingCode || code == SecondClearingBankCode;
}

bool isCardFlag(const QString &flag)
{
    return flag == QLatin1String("C") || flag == QLatin1String("T");
}

} // namespace

bool IsStatusDigit(int n)
{
    return n >= 0 && n <= 3;
}

bool IsCodeDigit(int n)
{
    return n >= 1 && n <= 3;
}

bool ValidateRequest(const QString &type, const QString &text)
{
    if (isBlank(text))
        return false;
    // A type without an entry below keeps -1, which switches the length test off; its message type
    // and status digits are still tested.
    int length = -1;
    if (type == QLatin1String("ARAD") || type == QLatin1String("ACLT"))
        length = RadCltLength;
    else if (type == QLatin1String("ARQT"))
        length = RqtLength;
    else if (type == QLatin1String("ACQS"))
        length = CqsLength;
    else if (type == QLatin1String("AOEX"))
        length = OexLength;
    if (length >= 0 && text.size() != length)
        return false;
    if (messageType(text) != type)
        return false;
    return statusDigitsPass(text);
}

bool ValidateDepositRequest(const QString &text)
{
    constexpr TeskLayout layout = TeskFields::DepositRequest;
    if (isBlank(text) || text.size() != DepositLength)
        return false;
    // Both deposit types share one length and one layout, so the type is read from the text
    // instead of being passed in.
    const QString type = messageType(text);
    if (type != QLatin1String("ACQD") && type != QLatin1String("ACQC"))
        return false;
    // Both account types must be 1 to 3 here, and the two zero fields are compared as texts, so
    // blanks in them fail.
    return statusDigitsPass(text) && TeskField(text, teskField(layout, "Zeros8")) == QLatin1String("00000000")
        && isBankCode(TeskField(text, teskField(layout, "BankCode")))
        && digitsPass(text, teskField(layout, "AccType1"), IsCodeDigit)
        && digitsPass(text, teskField(layout, "AccType2"), IsCodeDigit)
        && isCardFlag(TeskField(text, teskField(layout, "CardFlag")))
        && TeskField(text, teskField(layout, "Zeros2")) == QLatin1String("00");
}

bool ValidateAexRequest(const QString &text)
{
    constexpr TeskLayout layout = TeskFields::AexRequest;
    if (isBlank(text) || text.size() != AexLength)
        return false;
    if (messageType(text) != QLatin1String("AAEX"))
        return false;
    // The account types may also be 0 in this message, which is why the status digit test is used
    // and not the code digit test of the deposit.
    return statusDigitsPass(text) && isBankCode(TeskField(text, teskField(layout, "BankCode")))
        && digitsPass(text, teskField(layout, "AccType1"), IsStatusDigit)
        && digitsPass(text, teskField(layout, "AccType2"), IsStatusDigit)
        && isCardFlag(TeskField(text, teskField(layout, "CardFlag")));
}
