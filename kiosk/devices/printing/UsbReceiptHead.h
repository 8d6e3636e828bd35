#pragma once

#include <QString>

// The head of the receipt being prepared, as PrintHead records it.
struct UsbReceiptHead
{
    QString HeadDate;
    QString HeadTime;
    QString HeadAccNo;
    QString HeadAcctName;
    QString HeadBankRef;
    QString HeadCustRef;
    QString HeadTotCheq;
    QString HeadTotAmt;
    QString HeadTransStat;
};
