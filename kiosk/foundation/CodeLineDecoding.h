#pragma once

#include "kiosk/foundation/ChequeDocs.h"

#include <QString>
#include <QVector>

// Stores a scanner code line record ("|" code line "|" document number "|")
// in its record of the deposit's documents. Returns the document number, or
// -1 when the record carries no usable document number (0 is a real
// document, so a failure must not look like one).
int DecodeCodeline(const QString &record, QVector<ChequeDoc> &docs);

// Checks the E-13B code line of a document and splits it into cheque number,
// check digit, bank, branch, account and cheque type in docs[docId].
// rawCodeLine is the code line field of the record, trimmed, before any cut;
// the record's CodeLine is trimmed in place. False, with one numbered log
// line, when the cheque must go back to the customer.
bool GetCodeLineData(const QString &rawCodeLine, QVector<ChequeDoc> &docs, int docId);

// The code line field of a scanner record, trimmed (empty when it has none).
QString codeLineField(const QString &record);

// A bank code as the bank table writes it: at least three digits.
QString bankNumberKey(const QString &bankCode);
