#pragma once

#include <QString>

// Amounts as the customer types them: digits, at most two decimals, an
// optional thousands comma; the cents, or -1 when the text is no amount.
qint64 amountInCents(const QString &text);
// The largest amount the deposit request can carry (ten digits of cents).
inline constexpr qint64 MaxAmountCents = 9999999999LL;
