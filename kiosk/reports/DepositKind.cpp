/*
 * Tells an account deposit from a card deposit by the length of ACC_NO alone, without looking at
 * its characters.
 */
#include "kiosk/reports/DepositKind.h"

bool IsAccountDeposit(const QString &accNo, int accountNumberLength)
{
    return accNo.size() == accountNumberLength;
}

QString DepositKind(const QString &accNo, int accountNumberLength)
{
    return IsAccountDeposit(accNo, accountNumberLength) ? QStringLiteral("Account Deposit")
                                                        : QStringLiteral("Credit Card");
}
