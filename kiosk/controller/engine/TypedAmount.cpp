/*
 * Turns typed text into cents in whole numbers, so no cent is lost to binary fractions: "1,234.5"
 * gives 1234 * 100 + 50 = 123450.
 */
#include "kiosk/controller/engine/TypedAmount.h"

#include <QRegularExpression>

qint64 amountInCents(const QString &text)
{
    // At most fifteen digits, so the product with 100 stays within qint64.
    static const QRegularExpression amount(QStringLiteral("^(\\d{1,15})(?:\\.(\\d{0,2}))?$"));
    const QRegularExpressionMatch match = amount.match(QString(text).remove(QLatin1Char(',')).trimmed());
    if (!match.hasMatch())
        return -1;
    // Pads on the right: "5" means 50 cents, and no decimals become "00".
    const QString decimals = match.captured(2).leftJustified(2, QLatin1Char('0'));
    return match.captured(1).toLongLong() * 100 + decimals.toLongLong();
}
