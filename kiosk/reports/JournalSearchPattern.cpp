/*
 * Turns what was keyed in the viewer into the text to look for in the journal. The input is
 * trimmed and checked for digits once, then each search mode checks the length and adds the
 * punctuation or label; any misfit ends in nullopt.
 */
#include "kiosk/reports/JournalSearchPattern.h"

#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/reports/ViewerSearchMode.h"

namespace {

// The layout the kiosk gives an account of 10 digits (type 1) and of 12 (type 2).
constexpr int TenDigitAccountType = 1;
constexpr int TwelveDigitAccountType = 2;

std::optional<QString> accountPattern(const QString &number)
{
    switch (number.size()) {
    case 10:
        return FormatAccNo2(number, TenDigitAccountType);
    case 12:
        return FormatAccNo2(number, TwelveDigitAccountType);
    case 16:
        // A card number is journalled masked.
        return MaskCardNumber(number);
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<QString> JournalSearchPattern(const QString &keyed, int mode, const QString &machId)
{
    const QString text = keyed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (mode != SearchByFreeText && !IsAsciiDigits(text))
        return std::nullopt;
    switch (mode) {
    case SearchByTime:
        // "0930" becomes "09:30"; with six digits, "093015" becomes "09:30:15".
        if (text.size() == 4)
            return text.left(2) + QLatin1Char(':') + text.mid(2, 2);
        if (text.size() == 6)
            return text.left(2) + QLatin1Char(':') + text.mid(2, 2) + QLatin1Char(':')
                + text.mid(4, 2);
        return std::nullopt;
    case SearchByAccount:
        return accountPattern(text);
    case SearchByCustomerRef:
        // One to six digits are taken and searched without padding.
        if (text.size() > 6)
            return std::nullopt;
        return QStringLiteral("CUSTOMER REF: ") + text;
    case SearchByTransactionRef:
        if (text.size() != 14)
            return std::nullopt;
        // The machine id goes between the first eight digits and the last six, so it is not keyed.
        return QStringLiteral("TRANSACTION REF: ") + text.left(8) + machId.trimmed() + text.mid(8);
    case SearchByExceptionCode:
        if (text.size() != 4)
            return std::nullopt;
        // The trailing dash ties the match to an exception line, not just any four digits.
        return text + QStringLiteral(" - ");
    case SearchByFreeText:
        return text;
    default:
        return std::nullopt;
    }
}
