#pragma once

#include <QString>
#include <QVector>

// One cheque document of the current transaction, as its code line was read
// and split.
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

extern QVector<ChequeDoc> ChequeDocs;

// Empties the documents; the controller does it when a deposit is accepted.
void ResetChequeDocs();

inline bool isChequeDocId(int docId)
{
    return docId >= 0 && docId < ChequeDocCount;
}
