#pragma once

#include <QString>

// How a deposit is reported: "Account Deposit" when its ACC_NO has exactly
// the account number length of the machine's settings, else "Credit Card".
bool IsAccountDeposit(const QString &accNo, int accountNumberLength);
QString DepositKind(const QString &accNo, int accountNumberLength);
