#include "kiosk/foundation/TransactionRecords.h"

#include "kiosk/foundation/SystemParameters.h"

TransHeadRecord tr;
TransResultRecord TransResult;
QString SorterGroup;
std::array<qint32, MaxChequeIndex + 1> ChequeSeqNos {};
std::array<QString, MaxChequeIndex + 1> ChequeTexts;

void ClearTrans()
{
    tr = TransHeadRecord {};
    tr.strcardbin = SP.strBankCode == OwnBankClearingCode ? OwnBankCardBin : OtherBankCardBin;
    tr.strcardissue = QStringLiteral("00");
    tr.strcardpinretry = QStringLiteral("4");
    tr.strcardexp = QStringLiteral("0000");
    SorterGroup = QStringLiteral("00");
    ChequeSeqNos.fill(0);
    ChequeTexts.fill(QString());
}

void ClearTransResult()
{
    TransResult = TransResultRecord {};
}
