#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// Number patterns of the reports and the terminal statistics record.

// At least digits digits, zero-filled on the left ("0000": 12 gives 0012).
QString ZeroFilled(qint64 value, int digits);
// "###,#00": at least two digits, thousands grouped with commas.
QString GroupedCount(qint64 value);
// The number of cheques a "CHEQUE RETAINED = n" event text reports: the
// leading number after the first "=" (the whole text without one), 0 when
// there is none.
double RetainedChequeNumber(const QString &eventText);
// Rounds halves away from zero.
qint64 RoundHalfAway(double value);

// "?,?,..." for the values, which are appended to params.
QString BindList(const QStringList &values, QVariantList &params);

// Exception code groups the reports count.
const QStringList &ReconcileFaultCodes();
const QStringList &CardRetainedCodes();
// The deposit's own code first ("13", "CHEQUE RETAINED = n" with the
// deposit's keys), then the scanner's codes, one cheque each.
const QStringList &ChequeRetainedCodes();
inline const QString DepositRetainedCode = QStringLiteral("13");
// The scanner's retained-cheque codes: ChequeRetainedCodes() but "13".
QStringList ScannerRetainedCodes();
// Cheque jams.
const QStringList &ChequeJamCodes();
