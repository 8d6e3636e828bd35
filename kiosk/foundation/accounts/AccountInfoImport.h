#pragma once

#include <QString>

// Imports one account information file into table ACCNUMBER. The kind is the
// first three characters of the file name:
//   "ACF" demand-deposit accounts, full file: replaces every account row;
//   "ACD" demand-deposit accounts, changes: updates a known number, else inserts;
//   "CCF" credit cards, full file: replaces every credit card row;
//   "CCD" credit cards, changes: updates a known number, else inserts.
// The whole file is applied in one transaction: true when every line was
// imported; false when the file is missing, of none of the kinds, or a line
// failed, and the table is then as it was. An empty file changes nothing.
// Long files yield to the event loop between batches of lines.
bool forVellChequeMark(const QString &path);
