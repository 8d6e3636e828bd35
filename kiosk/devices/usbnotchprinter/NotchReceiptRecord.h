#pragma once

#include <QString>

// The receipt being prepared on the notch printer: PrintHead records the
// head, the status tick completes it when the receipt is released.
struct NotchReceiptRecord
{
    QString date;
    QString time;
    QString accountNumber;
    QString accountName;
    QString bankRef;
    QString customerRef;
    QString chequeCount;
    QString amount;
    QString statusLine1;
    QString statusLine2;
    QString statusLine3;
};

// What a receipt says of the transaction's outcome, as the print takes it.
struct NotchReceiptOutcome
{
    int chequeCount = 0;
    QString customerRef;
    qint64 totalCents = 0;
    // "Accepted" or "Cancelled", the reason and its two further texts.
    QString status;
    QString reason;
    QString text1;
    QString text2;
    QString exceptionCode;
};
