#pragma once

#include <QString>

// Stores a scanner code line record ("|" code line "|" document number "|")
// in its ChequeDocs record. Returns the document number, or -1 when the record
// carries no usable document number (0 is a real document, so a failure must
// not look like one).
int DecodeCodeline(const QString &record);

// Checks the E-13B code line of a document and splits it into cheque number,
// check digit, bank, branch, account and cheque type in ChequeDocs[docId].
// rawCodeLine is the code line field of the record, trimmed, before any cut;
// codeLine is the record's CodeLine (trimmed in place). False, with one
// numbered log line, when the cheque must go back to the customer.
bool GetCodeLineData(const QString &rawCodeLine, QString &codeLine, int docId);

// The code line field of a scanner record, trimmed (empty when it has none).
QString codeLineField(const QString &record);

// A bank code as the bank table writes it: at least three digits.
QString bankNumberKey(const QString &bankCode);
