#include "kiosk/host/TeskValidation.h"

#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/host/TeskCodes.h"

#include <functional>

namespace {

bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// The character at 1-based position pos read as a number; -1 when it is not a digit.
int digitAt(const QString &text, int pos)
{
    if (pos < 1 || pos > text.size())
        return -1;
    const QChar c = text.at(pos - 1);
    return c >= QLatin1Char('0') && c <= QLatin1Char('9') ? c.digitValue() : -1;
}

bool digitsPass(const QString &text, int from, int to, const std::function<bool(int)> &test)
{
    for (int pos = from; pos <= to; ++pos) {
        const int digit = digitAt(text, pos);
        if (digit < 0 || !test(digit))
            return false;
    }
    return true;
}

bool statusDigitsPass(const QString &text)
{
    return digitsPass(text, 14, 20, IsStatusDigit);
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
    int length = -1;
    if (type == QLatin1String("ARAD") || type == QLatin1String("ACLT"))
        length = 23;
    else if (type == QLatin1String("ARQT"))
        length = 57;
    else if (type == QLatin1String("ACQS"))
        length = 151;
    else if (type == QLatin1String("AOEX"))
        length = 41;
    if (length >= 0 && text.size() != length)
        return false;
    if (text.left(4) != type)
        return false;
    return statusDigitsPass(text);
}

bool ValidateDepositRequest(const QString &text)
{
    if (isBlank(text) || text.size() != 144)
        return false;
    const QString type = text.left(4);
    if (type != QLatin1String("ACQD") && type != QLatin1String("ACQC"))
        return false;
    return statusDigitsPass(text) && text.mid(31, 8) == QLatin1String("00000000") && isBankCode(text.mid(39, 3))
        && digitsPass(text, 43, 43, IsCodeDigit) && digitsPass(text, 56, 56, IsCodeDigit)
        && isCardFlag(text.mid(81, 1)) && text.mid(125, 2) == QLatin1String("00");
}

bool ValidateAexRequest(const QString &text)
{
    if (isBlank(text) || text.size() != 102)
        return false;
    if (text.left(4) != QLatin1String("AAEX"))
        return false;
    return statusDigitsPass(text) && isBankCode(text.mid(23, 3)) && digitsPass(text, 27, 27, IsStatusDigit)
        && digitsPass(text, 40, 40, IsStatusDigit) && isCardFlag(text.mid(65, 1));
}
