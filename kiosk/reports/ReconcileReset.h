#pragma once

#include <QDateTime>
#include <QString>

// What the end-of-day reconciliation writes once the card host has the
// figures: the RECONCILE_DT row that starts the next period, the retract bin
// and the four pockets emptied, and strChqLstTrx back to "0". One change on
// the program's connection: either all of it is written, or nothing (a
// failure or a power cut part way leaves the day as it was, to be reconciled
// again).
namespace ReconcileReset {

// The new period starts after concileTm; false, with nothing written, when
// any part fails (its error entry is logged).
bool write(const QString &machId, const QDateTime &cutOffDt, const QDateTime &concileTm);

} // namespace ReconcileReset
