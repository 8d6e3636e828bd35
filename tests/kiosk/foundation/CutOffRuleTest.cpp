/*
 * Checks when a deposit counts for a later day than today: from the cut-off minute on, at weekends
 * and on holidays. A holiday table that cannot be read, or settings without a database, count as a
 * holiday, so in doubt the deposit moves.
 */
#include "kiosk/foundation/businessdate/CutOffRule.h"
#include "kiosk/foundation/businessdate/HolidayCheck.h"
#include "tests/kiosk/foundation/RulesSite.h"

namespace {

using CutOffRuleTest = RulesSite;

// June 2024: the 20th is a Thursday, the 22nd a Saturday, the 23rd a Sunday.
QDateTime at(int day, int hour, int minute)
{
    return QDateTime(QDate(2024, 6, day), QTime(hour, minute));
}

TEST_F(CutOffRuleTest, WhenADepositMovesPastToday)
{
    gSettings.CutOffHour = 15;
    gSettings.CutOffMinute = 30;
    exec(QStringLiteral("INSERT INTO HOLIDAY (pHolidayDate) VALUES ('2024-06-19')"));
    struct Case
    {
        const char *name;
        QDateTime now;
        bool moves;
    };
    // Hour and minute count together: 14:45 is before 15:30 although 45 exceeds 30, and 16:00 is
    // past it although 0 does not.
    const QList<Case> cases = {
        { "a working day before the cut-off", at(20, 9, 0), false },
        { "the minute before the cut-off", at(20, 15, 29), false },
        { "the cut-off minute itself", at(20, 15, 30), true },
        { "a later hour", at(20, 16, 0), true },
        { "an earlier hour with a later minute", at(20, 14, 45), false },
        { "a Saturday morning", at(22, 8, 0), true },
        { "a Sunday morning", at(23, 8, 0), true },
        { "a holiday morning", at(19, 8, 0), true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DepositMovesPastToday(gSettings, c.now), c.moves);
    }
}

TEST_F(CutOffRuleTest, AnUnreadableHolidayTableCountsAsAHoliday)
{
    gSettings.CutOffHour = 15;
    gSettings.CutOffMinute = 30;
    exec(QStringLiteral("DROP TABLE HOLIDAY"));
    // Takes out the earlier lines, so that the last check sees only what the failed reads log.
    takeLog();
    EXPECT_TRUE(HolidayOrUnknown(gSettings, QDate(2024, 6, 20)));
    // The same moment stays on today in the table above, so the lost table alone moves it.
    EXPECT_TRUE(DepositMovesPastToday(gSettings, at(20, 9, 0)));
    EXPECT_FALSE(takeLog().isEmpty());
}

TEST_F(CutOffRuleTest, NoDatabaseCountsAsAHoliday)
{
    const ProgramSettings noDatabase;
    EXPECT_TRUE(HolidayOrUnknown(noDatabase, QDate(2024, 6, 20)));
}

} // namespace
