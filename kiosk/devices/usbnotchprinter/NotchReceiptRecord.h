#pragma once

#include <QString>

// The head of the receipt being prepared, as the notch forms print it:
// PrintHead records it from the receipt, the status tick completes it when
// the receipt is released.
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

