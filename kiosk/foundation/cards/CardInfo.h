#pragma once

#include <QString>

// The card of the customer's visit: what the track checks and the account
// lookups found. The transaction controller keeps the card in the reader and
// hands a deposit the card facts it needs.
struct CardInfoRecord
{
    short PanFound = 0;
    short San1Found = 0;
    short San2Found = 0;

    // The account number of an account card, the card number of a credit card.
    QString Pan;
    // 1, 2, 7, 8: account card; 3: credit card.
    int PanType = 0;
    QString San1;
    QString San2;
    int San1Type = 0;
    int San2Type = 0;
    bool HasSan1 = false;
    bool HasSan2 = false;
    // Set by the controller only, for the account choice.
    bool HasSecondAccount = false;

    // 1 English, 2 Chinese.
    int Language = 0;
    // YYMM.
    QString Expiry;
    short IssueNo = 0;
    bool Expired = false;

    QString HolderName;
    // The number is refused: not in the account table, or non-resident.
    bool NoAccess = false;

    // For the card host, from the tracks: the issuer's prefix (the first six
    // digits of the card number on track 3), the PIN tries left (track 3) and
    // the discretionary data of track 2, which is never stored or logged.
    QString CardBin;
    QString PinRetry;
    QString DiscretionaryData;

    // A supervisor card's identity: its card number and its expiry.
    QString SupervisorId1;
    QString SupervisorId2;

    // The visit was started with this card, so the account choice may offer
    // its accounts.
    bool CardAccess = false;
};

// Empties the numbers and the type, language and issue fields; the rest stay.
void ClearCardInfo(CardInfoRecord &card);
