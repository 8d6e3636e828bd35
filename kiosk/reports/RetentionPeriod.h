#pragma once

#include <QDateTime>
#include <QString>

// The days back that a supervisor may look up a journal or a cheque image:
// from the same time of day `days` days ago up to now, both included. With a
// retention of N days, a whole day is inside when it is today or one of the
// N - 1 days before it.
bool IsWithinRetention(const QDateTime &moment, const QDateTime &now, int days);

// The refusal of a moment outside the retention period.
QString RetentionMessage(int days);
