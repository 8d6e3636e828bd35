/*
 * Finds card numbers in text or raw bytes and replaces the digits between the first six and the
 * last four with "*"; holder names are reduced to initials in a similar way. The text functions
 * let isCardNumber decide whether digits count as a card number at all. The two byte functions
 * share one scanner and differ in the longest run they mask. Results are built on copies, so the
 * caller's data stays unchanged.
 */
#include "kiosk/foundation/cards/CardMask.h"

#include "kiosk/foundation/TextFunctions.h"

#include <QRegularExpression>

namespace {

constexpr int ShortestCardNumber = 13;
constexpr int LongestCardNumber = 19;
constexpr int KeptFirst = 6;
constexpr int KeptLast = 4;

bool isDigitByte(char c)
{
    return c >= '0' && c <= '9';
}

QByteArray maskDigitRuns(const QByteArray &bytes, qsizetype shortest, qsizetype longest)
{
    // A run is measured to its end before its length is tested, so with a limit of 19 a run of 20
    // digits stays whole. In a run of 16, offsets 6 to 11 become "*".
    QByteArray masked = bytes;
    qsizetype i = 0;
    while (i < masked.size()) {
        if (!isDigitByte(masked.at(i))) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < masked.size() && isDigitByte(masked.at(end)))
            ++end;
        const qsizetype length = end - i;
        if (length >= shortest && length <= longest) {
            for (qsizetype j = i + KeptFirst; j < end - KeptLast; ++j)
                masked[j] = '*';
        }
        i = end;
    }
    return masked;
}

} // namespace

QString maskHolderName(const QString &name)
{
    QString masked = name.trimmed();
    bool wordStart = true;
    for (QChar &c : masked) {
        if (c.isSpace()) {
            wordStart = true;
            continue;
        }
        if (!wordStart)
            c = QLatin1Char('*');
        wordStart = false;
    }
    return masked;
}

bool isCardNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.size() >= ShortestCardNumber && trimmed.size() <= LongestCardNumber && IsAsciiDigits(trimmed);
}

QString maskStoredCardNumber(const QString &number)
{
    return isCardNumber(number) ? MaskCardNumber(number) : number;
}

QString maskCardDigits(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c.isDigit())
            digits += c;
        else if (c != QLatin1Char(' ') && c != QLatin1Char('-'))
            return text;
    }
    if (!isCardNumber(digits))
        return text;
    QString masked = text;
    qsizetype seen = 0;
    for (QChar &c : masked) {
        if (!c.isDigit())
            continue;
        // The counter moves on digits alone, so blanks and dashes keep their place and do not
        // shift the kept positions.
        if (seen >= KeptFirst && seen < digits.size() - KeptLast)
            c = QLatin1Char('*');
        ++seen;
    }
    return masked;
}

QByteArray maskCardNumberRuns(const QByteArray &bytes)
{
    return maskDigitRuns(bytes, ShortestCardNumber, LongestCardNumber);
}

QByteArray maskLongDigitRuns(const QByteArray &bytes)
{
    // The array's own size as the upper limit means that no run is too long to be masked.
    return maskDigitRuns(bytes, ShortestCardNumber, bytes.size());
}

QString maskBatchXmlCardNumber(const QString &xml)
{
    static const QRegularExpression depAccount(QStringLiteral("<DepAccount>(\\d+)</DepAccount>"));
    QString masked = xml;
    const QRegularExpressionMatch match = depAccount.match(xml);
    // The match offsets belong to xml and fit masked because it is still an identical copy here.
    if (match.hasMatch() && isCardNumber(match.captured(1)))
        masked.replace(match.capturedStart(1), match.capturedLength(1), MaskCardNumber(match.captured(1)));
    return masked;
}
