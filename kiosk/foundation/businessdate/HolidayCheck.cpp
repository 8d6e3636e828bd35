/*
 * Answers two questions from table HOLIDAY. cCHECKHOLIDAYFIRST walks forward from a date, one
 * query per candidate, until a date has no row; HolidayOrUnknown tests a single day. Both keep a
 * failed query apart from an empty result: the first then gives no date, the second says holiday.
 */
#include "kiosk/foundation/businessdate/HolidayCheck.h"

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/frmLogger.h"

namespace {

// Sunday falls under the default, so its next candidate is the Monday as well.
int daysToNextCandidate(const QDate &holiday)
{
    switch (holiday.dayOfWeek()) {
    case Qt::Friday:
        return 3;
    case Qt::Saturday:
        return 2;
    default:
        return 1;
    }
}

} // namespace

std::optional<QDate> cCHECKHOLIDAYFIRST(const QDateTime &dt)
{
    frmLogger &log = frmLogger::instance();
    QDate day = dt.date();
    if (!day.isValid()) {
        log.Error(QStringLiteral(
            "cCHECKHOLIDAYFIRST: the date to check is not valid; no business date is given."));
        return std::nullopt;
    }
    if (!gSettings.DBConn) {
        log.Error(QStringLiteral(
            "cCHECKHOLIDAYFIRST: no database connection; no business date is given."));
        return std::nullopt;
    }
    for (;;) {
        const QString text = day.toString(Qt::ISODate);
        const Recordset holiday = GetRst(*gSettings.DBConn,
            QStringLiteral("SELECT * FROM HOLIDAY WHERE pHolidayDate = ?"), { day });
        // Must come before the test for no rows: a failed read must not pass for a day without a
        // holiday.
        if (holiday.isFailed()) {
            log.Error(text
                + QStringLiteral(
                    " cannot be checked against the holidays; no business date is given."));
            return std::nullopt;
        }
        if (holiday.isEmpty()) {
            log.Info(text + QStringLiteral(" IS NOT a holiday! Stop checking(final): ") + text);
            return day;
        }
        log.Info(text + QStringLiteral(" IS a holiday! Continue checking(+1/+2/+3): ") + text);
        // The new candidate is queried in turn: with Friday and the Monday after it both holidays,
        // the walk goes Friday, Monday (+3), Tuesday (+1).
        day = day.addDays(daysToNextCandidate(day));
    }
}

bool HolidayOrUnknown(const ProgramSettings &settings, const QDate &day)
{
    if (!settings.DBConn)
        return true;
    bool unreadable = false;
    const bool holiday = gfbCheckRecordExist(*settings.DBConn,
        QStringLiteral("SELECT 1 FROM HOLIDAY WHERE pHolidayDate = ?"),
        { day.toString(QStringLiteral("yyyy-MM-dd")) }, &unreadable);
    return holiday || unreadable;
}
