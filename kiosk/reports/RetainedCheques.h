#pragma once

#include <QString>

class Database;
struct ReportPeriod;

// Retained cheques as the kiosk logs them. A deposit that kept cheques back
// logs code "13" with its deposit keys and the text "CHEQUE RETAINED = n";
// the scanner logs "2249" or "2247", one cheque each, with severity "I" and
// no deposit keys. Every report therefore counts the scanner's events by
// their own time in the period, and only code "13" through its deposit.

// sum plus the number a "CHEQUE RETAINED = n" text reports, rounded to a
// whole number.
qint64 AddRetainedCheques(qint64 sum, const QString &eventText);

// The scanner's retained cheques the machine logged in the period. Throws
// ZarnError (source reportName) when the count cannot be read.
qint64 ScannerRetainedCheques(Database &conn, const QString &machId, const ReportPeriod &period,
                              const QString &reportName);
