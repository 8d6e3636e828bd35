#pragma once

#include "kiosk/foundation/cards/CardInfo.h"

#include <QString>

// Length and check digit of a customer account number: "SUCCESS" or "INVALID".
QString ValidateAcc(const QString &accNo);

// The kinds of number looked up in the account table.
enum AccountKind { DemandDepositAccount = 1, CreditCardAccount = 2 };

// Whether the number is a known account that may receive a deposit; fills
// the card record's HolderName and NoAccess. A failed lookup counts as no row.
bool CheckInAccNumber(const QString &accNo, AccountKind kind, CardInfoRecord &card);
