#pragma once

#include "kiosk/foundation/Deposit.h"
#include "kiosk/foundation/Receipt.h"

#include <QDateTime>

// The receipt of a deposit as it stands, with the head a printer test gives
// it: what the transaction controller hands the printer in use.
inline Receipt DepositReceiptOf(const Deposit &deposit, const ReceiptHead &head, int language = 1,
                                bool withPictures = true)
{
    Receipt receipt;
    receipt.head = head;
    receipt.started = QDateTime::fromString(deposit.tr.strtm, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    receipt.customerRef = deposit.tr.strrefno;
    receipt.chequeCount = deposit.tr.intttlchq;
    receipt.totalCents = deposit.tr.curttlamt;
    receipt.exceptionCode = deposit.TransExceptionCode;
    receipt.status = deposit.TransResult.strStatus;
    receipt.reason1 = deposit.TransResult.strReason1;
    receipt.reason2 = deposit.TransResult.strReason2;
    receipt.reason3 = deposit.TransResult.strReason3;
    receipt.withPictures = withPictures;
    receipt.language = language;
    return receipt;
}
