/*
 * Holds the cheque records of the current transaction; a reset replaces them all with blank ones.
 */
#include "kiosk/foundation/ChequeDocs.h"

QVector<ChequeDoc> ChequeDocs(ChequeDocCount);

void ResetChequeDocs()
{
    ChequeDocs = QVector<ChequeDoc>(ChequeDocCount);
}
