#pragma once

#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/Deposit.h"
#include "kiosk/foundation/Receipt.h"

#include <QString>
#include <QStringList>

// What a deposit's receipt takes from beyond the deposit: where the customer
// is, the card, and the day's cut-off.
struct ReceiptSituation
{
    // The state the customer state machine left for the receipt's road.
    CustomerState previousState = CustomerState::Initial;
    // Cheques of the deposit kept in the retract pocket.
    int retainedDocuments = 0;
    // The language of the customer's screen: 1 English, 2 Chinese.
    int customerLanguage = 1;
    // The account holder, as the account table names the card's account.
    QString holderName;
    int cutOffHour = 0;
    int cutOffMinute = 0;
};

// The receipt of the deposit as it stands, built once, when it is released.
Receipt DepositReceipt(const Deposit &deposit, const ReceiptSituation &situation);

// The wording under the head of an accepted deposit: after or before the
// day's clearing, and the retained cheques when there are some.
QStringList AcceptedOutcomeLines(bool afterCutOff, int retainedDocuments);
// Whether a transaction started at startTime ("YYYY-MM-DD HH:MM:SS") came at
// or after the cut-off; only the hour and the minute count.
bool IsAfterCutOff(const QString &startTime, int cutOffHour, int cutOffMinute);
