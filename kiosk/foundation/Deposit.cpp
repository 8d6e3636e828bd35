/*
 * Puts parts of a deposit back to their starting values. Each function resets a different part, so
 * the record, the outcome, the cheque documents and the receipt can be renewed without touching
 * the others.
 */
#include "kiosk/foundation/Deposit.h"

#include "kiosk/foundation/SystemParameters.h"

TransHeadRecord Deposit::clearedRecord(const QString &bankCode)
{
    TransHeadRecord rec;
    rec.strcardbin = bankCode == OwnBankClearingCode ? OwnBankCardBin : OtherBankCardBin;
    rec.strcardissue = QStringLiteral("00");
    rec.strcardpinretry = QStringLiteral("4");
    rec.strcardexp = QStringLiteral("0000");
    return rec;
}

void ClearTrans(Deposit &deposit)
{
    deposit.tr = Deposit::clearedRecord(SP.strBankCode);
    deposit.SorterGroup = QStringLiteral("00");
    deposit.ChequeSeqNos.fill(0);
    deposit.ChequeTexts.fill(QString());
    deposit.reenteredCents.reset();
}

void ClearTransResult(Deposit &deposit)
{
    deposit.TransResult = TransResultRecord {};
}

void ResetChequeDocs(Deposit &deposit)
{
    // Assigns a vector of ChequeDocCount blank entries rather than clearing it, since document
    // numbers are used as indexes into it.
    deposit.ChequeDocs = QVector<ChequeDoc>(ChequeDocCount);
}

void DiscardReceipt(Deposit &deposit)
{
    deposit.receiptHead.reset();
    deposit.receiptPictures.clear();
    deposit.receiptCut.reset();
    deposit.PrintChequeImages = true;
}
