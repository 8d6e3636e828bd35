#pragma once

#include "kiosk/host/TeskMessageRecords.h"

#include <QDateTime>

// The request texts of the card host, built from the machine's parameters
// (SP), the current transaction (tr), the card (CardInfo) and the named
// values. Every field is fitted to its width: short values are filled
// (numbers with "0" on the left, texts with blanks on the right), but a value
// that is too long is never cut, so the text is refused by the validation
// rather than carrying a changed amount, account or reference.

// The head of a request. machIdAsFourDigits: a numeric machine id of fewer
// than four digits gets leading zeros. cutProgramVersion: the program
// version is first cut to its first three digits and stored back into SP.
TeskRequestHead BuildTeskHead(const QString &msgType, bool machIdAsFourDigits, bool cutProgramVersion);

// ACQD (trxType "ACQD") or ACQC (any other type, trxCorrCd the completion
// code); fills the program-wide deposit record.
QString BuildCQDCText(const QString &trxType, const QString &trxCorrCd = QStringLiteral("0000"));
QString BuildAEXText(const QString &excd);
// lastReply goes into the text for the codes "2011" and "2116" (fourteen "0"
// while there has been no reply yet), fourteen "0" for every other code.
QString BuildOEXText(const QString &excd, const QDateTime &lastReply);
QString BuildRADText();
QString BuildCLTText();
QString BuildCQSText(const QString &statistics);
QString BuildRQTText(const QString &text);

// Left-fills a number text with "0" to the width; a longer text stays as it is.
QString ZeroFill(const QString &digits, int width);
// Right-fills a text with blanks (or fill) to the width; a longer text stays as it is.
QString RightFill(const QString &text, int width, QChar fill = QLatin1Char(' '));
