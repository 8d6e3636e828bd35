#pragma once

#include <QString>

// Imports one account information file into table ACCNUMBER. The kind is the
// first three characters of the file name:
//   "ACF" demand-deposit accounts, full file: replaces every account row;
//   "ACD" demand-deposit accounts, changes: updates a known number, else inserts;
//   "CCF" credit cards, full file: replaces every credit card row;
//   "CCD" credit cards, changes: updates a known number, else inserts.
// The file is text in the bank's code page (BankCodePage.h), one fixed-width
// record per line: 96 characters for an account, 94 for a card. Every record
// is checked (its length, the digits of its number and date, the letters of
// its codes) before anything changes; a card number is kept only as its keyed
// hash (CardKeys.h).
// The whole file is applied in one transaction: true when every line was
// imported; false when the file is missing, of none of the kinds, or a line
// failed, and the table is then as it was. An empty file changes nothing.
// Long files yield to the event loop between batches of lines.
bool forVellChequeMark(const QString &path);

// Files an imported file away into the folder target (ending in "/"),
// replacing a file of the same name there. A card file is kept only with its
// card numbers masked to their first 6 and last 4 digits, every other byte as
// it was: in each record the number's columns, as the import reads them; in a
// line that is no card record every run of 13 digits or more. The masked copy
// is written beside its place and takes it in one step; the original is then
// deleted. The filed copy is readable by the kiosk's user only. False, with
// the reason, when the file could not be filed; the original then stays
// where it was.
bool fileAwayAccountInfo(const QString &path, const QString &target, QString *error);
