#pragma once

#include "kiosk/reports/ReportText.h"

#include <QDateTime>

class Database;
struct ReportPeriod;

// The machine's totals since the last reconciliation, without the deposits
// that suffered a hardware failure. A deposit counts in the period it closed
// in (END_TM): one still under way when the totals are printed is counted
// by the next ones.
struct ReconcileTotals
{
    qint64 transactions = 0;
    qint64 creditCards = 0;
    qint64 accountDeposits = 0;
    qint64 cheques = 0;
    qint64 amount = 0; // cents
    qint64 creditCardAmount = 0;
    qint64 accountDepositAmount = 0;
    qint64 retainedCards = 0;
    qint64 retainedCheques = 0;
};

// Function "07": the reconcile totals and the request to press Reset.
// Throws ZarnError when a query fails.
namespace ReconcileTotalsReport {
inline const QString Title = QStringLiteral("MIV Reconcile Totals\t");
inline const QString Name = QStringLiteral("Display Reconcile Totals");

// The end of the period of totals built at the moment built: the last whole
// second before it. What is written from that second on, even a deposit
// closed in it after the print, belongs to the next period.
QDateTime periodEnd(const QDateTime &built);

// retainedCardsUntil: the end of the retained card count (the moment it is taken).
ReportText build(Database &conn, const QString &machId, int accountNumberLength, const ReportPeriod &period,
                 const QDateTime &retainedCardsUntil, ReconcileTotals &totals);
}
