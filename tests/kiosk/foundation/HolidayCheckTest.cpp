/*
 * Checks how a date that is a holiday is moved on to the next day that is none. Each case fills
 * the HOLIDAY table, calls the function with a date and time, and compares both the date returned
 * and the lines logged on the way. The log must be emptied before each call, since the line count
 * is part of the result.
 */
#include "kiosk/foundation/businessdate/HolidayCheck.h"
#include "tests/kiosk/foundation/RulesSite.h"

namespace {

using HolidayCheckTest = RulesSite;

// June 2024: the 20th is a Thursday, the 24th a Monday.
QDate june(int day)
{
    return QDate(2024, 6, day);
}

TEST_F(HolidayCheckTest, HolidayStepping)
{
    struct Case
    {
        const char *name;
        QList<QDate> holidays;
        QDate start;
        QDate result;
        // One line is logged per date looked at, the final one included. For holidays on the 20th
        // and 21st the dates are 20, 21 and 24, which makes 3: a step from Friday passes over the
        // weekend.
        int lines;
    };
    const QList<Case> cases = {
        { "a working Monday", {}, june(17), june(17), 1 },
        { "Thursday and Friday", { june(20), june(21) }, june(20), june(24), 3 },
        { "Friday and Monday", { june(21), june(24) }, june(21), june(25), 3 },
        { "a Saturday holiday", { june(22) }, june(22), june(24), 2 },
        { "a Sunday holiday", { june(23) }, june(23), june(24), 2 },
        { "a Sunday that is no holiday stays", {}, june(23), june(23), 1 },
        { "three steps", { june(20), june(21), june(24) }, june(20), june(25), 4 },
        { "a holiday week into the next month",
            { june(24), june(25), june(26), june(27), june(28) }, june(24), QDate(2024, 7, 1), 6 },
        { "a year end", { QDate(2024, 12, 31), QDate(2025, 1, 1) }, QDate(2024, 12, 31),
            QDate(2025, 1, 2), 3 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(QStringLiteral("DELETE FROM HOLIDAY"));
        for (const QDate &day : c.holidays)
            exec(QStringLiteral("INSERT INTO HOLIDAY (pHolidayDate) VALUES (?)"), { day });
        // Throws away what was logged before the call, so that only its own lines are counted.
        takeLog();
        const std::optional<QDate> date = cCHECKHOLIDAYFIRST(QDateTime(c.start, QTime(17, 45, 12)));
        EXPECT_EQ(date, std::optional<QDate>(c.result));
        EXPECT_EQ(takeLog().size(), c.lines);
    }
}

TEST_F(HolidayCheckTest, EachDateWritesOneLine)
{
    exec(QStringLiteral("INSERT INTO HOLIDAY (pHolidayDate) VALUES ('2024-06-21')"));
    EXPECT_EQ(cCHECKHOLIDAYFIRST(QDateTime(june(21), QTime(9, 0))), std::optional<QDate>(june(24)));
    EXPECT_EQ(takeLog(),
        QStringList({ QStringLiteral(
                          "- 2024-06-21 IS a holiday! Continue checking(+1/+2/+3): 2024-06-21"),
            QStringLiteral("- 2024-06-24 IS NOT a holiday! Stop checking(final): 2024-06-24") }));
}

TEST_F(HolidayCheckTest, UnreadableHolidaysGiveNoDate)
{
    exec(QStringLiteral("DROP TABLE HOLIDAY"));
    // When the table cannot be read the result is empty; the date is not taken for a working day.
    EXPECT_FALSE(cCHECKHOLIDAYFIRST(QDateTime(june(17), QTime(9, 0))).has_value());
    EXPECT_FALSE(cCHECKHOLIDAYFIRST(QDateTime()).has_value());
}

} // namespace
