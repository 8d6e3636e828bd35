/*
 * Feeds fixed values straight to the calculations behind the MI reports, with no database or
 * system clock: even today's date is an argument. The range cases are looped inside one test,
 * while the servicing hours run as a parameterised suite with a test for each case. The other
 * checks pin number and date text and the bounds of the amount and cheque bands.
 */
#include "kiosk/reports/MIDailyStatistics.h"
#include "kiosk/reports/MIReportFiles.h"
#include "kiosk/reports/MISummaryStatistics.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>

#include <utility>

namespace {

// Which keyed ranges the generation takes on 5 March 2026 with 30 days kept.
struct KeyedRangeCase
{
    const char *start;
    const char *end;
    bool accepted;
};

// Thirty days before 5 March 2026 is 3 February, as that February has 28 days, so 030226 is the
// oldest start taken.
const KeyedRangeCase keyedRangeCases[] = {
    { "050326", "050326", true },
    { "030226", "050326", true },   // the first day kept
    { "020226", "050326", false },  // one day earlier
    { "040326", "060326", false },  // tomorrow
    { "050326", "040326", false },  // end before start
    { "", "050326", false },
    { "0403", "04032026", true },   // the current year, and a four-digit year
    { "310226", "050326", false },  // no such day
};

TEST(MIReportRange, TheRangeLiesWithinTheKeepPeriodAndEndsToday)
{
    for (const KeyedRangeCase &c : keyedRangeCases) {
        const auto range = MIReportFiles::acceptedRange(
            QString::fromLatin1(c.start), QString::fromLatin1(c.end), QDate(2026, 3, 5), 30);
        EXPECT_EQ(range.has_value(), c.accepted) << c.start << " to " << c.end;
    }
    const auto range = MIReportFiles::acceptedRange(QStringLiteral("0403"), QStringLiteral("050326"),
        QDate(2026, 3, 5), 30);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->first, QDate(2026, 3, 4));
    EXPECT_EQ(range->last, QDate(2026, 3, 5));
}

TEST(MIReportRange, NumbersFollowNoLocale)
{
    EXPECT_EQ(MIReportFiles::fourDecimals(95.238095), QStringLiteral("95.2381"));
    EXPECT_EQ(MIReportFiles::fourDecimals(1234.5), QStringLiteral("1,234.5000"));
    EXPECT_EQ(MIReportFiles::fourDecimals(0), QStringLiteral("0.0000"));
    // The half in the fifth decimal rounds up, 0.00005 to 0.0001, and the comma repeats for every
    // three digits.
    EXPECT_EQ(MIReportFiles::fourDecimals(1234567.00005), QStringLiteral("1,234,567.0001"));
    EXPECT_EQ(MIReportFiles::statisticLine(QStringLiteral("Number of cheques"), QStringLiteral("7")),
        QStringLiteral("@ Number of cheques                                     : 7"));
    EXPECT_EQ(MIReportFiles::dayText(QDate(2018, 1, 5)), QStringLiteral("05Jan2018"));
}

TEST(MIReportRange, AmountAndChequeBandsMeetAtTheirBounds)
{
    // An upper bound belongs to the band it closes: 100000 cents is still band 0 and 100001 opens
    // band 1.
    const std::pair<qint64, int> amounts[] = { { 0, 0 }, { 100000, 0 }, { 100001, 1 }, { 500000, 1 },
        { 500001, 2 }, { 200000000, 13 }, { 200000001, 14 } };
    for (const auto &[cents, band] : amounts)
        EXPECT_EQ(MISummaryStatistics::amountBand(cents), band) << cents;
    // No cheques and one cheque share band 0. Band 5 starts at 21 and has no bound at 30: 31 falls
    // into it too.
    const std::pair<qint64, int> cheques[] = { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 5, 1 }, { 6, 2 }, { 10, 2 },
        { 11, 3 }, { 16, 4 }, { 20, 4 }, { 21, 5 }, { 30, 5 }, { 31, 5 } };
    for (const auto &[count, band] : cheques)
        EXPECT_EQ(MISummaryStatistics::chequeBand(count), band) << count;
}

// The servicing hours of a day's start and stop events.
struct ServiceHoursCase
{
    const char *name;
    // "S" start or "P" stop, and the time, e.g. "S08:00".
    QStringList events;
    // Start and close times in turn, so the length must be even: the test reads two entries at a
    // time.
    QStringList pairs;
    const char *total;
};

// In the first case 00:00 to 06:30 gives 6:30 and 07:00 to 19:45 gives 12:45, together 19:15. A
// start left open closes at 23:59, not at midnight, so 08:00 gives 15:59.
const ServiceHoursCase serviceHoursCases[] = {
    { "StopFirstClosesFromMidnight", { "P06:30", "S07:00", "P19:45" }, { "00:00", "06:30", "07:00", "19:45" },
        "19 hours 15 minutes" },
    { "StartAloneRunsToTheEndOfTheDay", { "S08:00" }, { "08:00", "23:59" }, "15 hours 59 minutes" },
    { "ALaterStartReplacesAnOpenOne", { "S09:00", "S10:00", "P18:00" }, { "10:00", "18:00" },
        "8 hours 0 minutes" },
    { "AStopWithoutAnOpenStartIsIgnored", { "S09:00", "P12:00", "P13:00", "S14:05", "P14:10" },
        { "09:00", "12:00", "14:05", "14:10" }, "3 hours 5 minutes" },
};

class ServiceHoursTest : public ::testing::TestWithParam<ServiceHoursCase>
{
};

TEST_P(ServiceHoursTest, PairsAndTotal)
{
    const ServiceHoursCase &c = GetParam();
    QList<MIDailyStatistics::ServiceEvent> events;
    for (const QString &event : c.events)
        events.append({ event.startsWith(QLatin1Char('S')), QTime::fromString(event.mid(1), QStringLiteral("HH:mm")) });
    QStringList expected;
    for (qsizetype i = 0; i < c.pairs.size(); i += 2)
        expected << QStringLiteral("@ Service start time (HH:MM)   : ") + c.pairs.at(i)
                 << QStringLiteral("@ Service close time (HH:MM)   : ") + c.pairs.at(i + 1);
    expected << QString() << QStringLiteral("@ Total number servicing hours : ") + QString::fromLatin1(c.total);
    EXPECT_EQ(MIDailyStatistics::serviceHoursLines(events), expected);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Days, ServiceHoursTest, ::testing::ValuesIn(serviceHoursCases),
    [](const ::testing::TestParamInfo<ServiceHoursCase> &info) { return info.param.name; });

TEST(MIReportRange, ADayWithoutServiceEventsHasNoHours)
{
    // Without events even the empty line and the total are left out.
    EXPECT_TRUE(MIDailyStatistics::serviceHoursLines({}).isEmpty());
}

} // namespace
