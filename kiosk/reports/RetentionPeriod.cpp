/*
 * Checks a moment against the look-up window and words the refusal.
 */
#include "kiosk/reports/RetentionPeriod.h"

bool IsWithinRetention(const QDateTime &moment, const QDateTime &now, int days)
{
    // With 7 days at 15:00 on the 10th, the limit is 15:00 on the 3rd.
    const QDateTime limit(now.date().addDays(-qint64(days)), now.time());
    return moment >= limit && moment <= now;
}

QString RetentionMessage(int days)
{
    return QStringLiteral("Please enter any date and time within ") + QString::number(days)
        + QStringLiteral(" days of retention period.");
}
