#pragma once

#include "kiosk/foundation/Deposit.h"

#include <QString>

// The journal blocks that every close of a deposit writes, built from the
// deposit's record (tr) and its outcome (TransResult). Each block is one
// journal entry; line breaks inside it are CR LF. Card numbers are masked.

// "TOTAL NO OF CHEQUE" and the accepted and rejected counts.
QString ChequeTotalsLines(int accepted, int fed);
// "ACCEPTED AFTER CUTOFF TIME" past the cut-off, else "ACCEPTED".
QString AcceptanceLine(bool passedCutOff);
// "CHEQUE RETAINED = " and the count.
QString RetainedLine(int retained);
// "CAS PRINTED: Y" or "CAS PRINTED: N".
QString ReceiptFlagLine(bool printed);
// The receipt's head: date and time, machine, account, amount, cheques,
// reference and status. Form B stamps the start as one date and time.
QString CasInfoLines(const Deposit &deposit, bool formB);
// The completion message the close sends, with its code.
QString CompletionLine(const Deposit &deposit, const QString &completionCd);
// The current date and time between blank lines.
QString EndStamp();
// The account as the journal may show it: a card number masked first.
QString JournalAccNo(const TransHeadRecord &tr, bool forCompletion);

inline const QString CancelLine = QStringLiteral("TRANSACTION CANCELLED");
inline const QString CardRetainedReason = QStringLiteral("Card retained");

// A number in a log line with a sign place: a blank before a number that is
// not negative, the minus sign before one that is.
QString SignPlaced(qint64 number);

// Whole seconds from the transaction's start to its end, both ISO date-times.
qint64 ElapsedSeconds(const QString &startIso, const QString &endIso);
// The current date and time as the transaction record keeps it.
QString NowIsoText();
