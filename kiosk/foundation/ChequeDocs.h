#pragma once

#include <QString>

// One cheque document of a transaction, as its code line was read and split.
struct ChequeDoc
{
    QString CodeLine;
    QString ChqNo;
    QString ChqBank;
    QString ChqBranch;
    QString ChqAcc;
    QString ChqTrxCd;
    int DocId = 0;
    QString ChqType;
    QString ChqCheckDigit;
};

// The scanner numbers the documents of a transaction 0 to 100; the records are
// indexed by that number.
constexpr int ChequeDocCount = 101;

inline bool isChequeDocId(int docId)
{
    return docId >= 0 && docId < ChequeDocCount;
}
