/*
 * Checks how the text keyed for a cheque image search is either refused with a message or turned
 * into a database condition and its values. A table of keyed texts drives the refusal checks, one
 * test per row, while a separate test looks at the condition and the bound values for texts that
 * pass. Both use a fixed moment, so the results do not depend on the day they run.
 */
#include "kiosk/reports/ChequeImageSearch.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

struct CriteriaCase
{
    const char *name;
    // The modes used here are 1 for a time, 2 for an account or card, 3 for a customer reference
    // and 4 for a transaction reference.
    int mode;
    const char *keyed;
    // The refusal's title and text; empty for a search that runs.
    const char *title;
    const char *text;
    Prompter::Icon icon;
};

const char ImageItemNotFoundText[] = "Searching item cannot be found.\r\nPlease try again.";
const char InvalidImageCriteriaText[] = "Invalid selection criteria.\r\nPlease re-enter.";
// Thirty days before 5 March 14:03:09 is 3 February 14:03:09. A keyed time has no seconds, so
// 14:04 on that day is taken, while 14:03 counts as 14:03:00, nine seconds too early. The same
// text answers a time ahead of now.
const char ImageRetentionText[] = "Please enter any date and time within 30 days of retention period.";

// On 5 March 2026 at 14:03:09 with a keep period of 30 days.
const CriteriaCase criteriaCases[] = {
    { "TimeOfTwelveDigits", 1, "050320261400", "", "", Prompter::Icon::None },
    { "TimeOneMinuteAhead", 1, "050320261404", "Search Date and Time Error", ImageRetentionText,
        Prompter::Icon::Information },
    { "TimeAtTheRetentionLimit", 1, "0302261404", "", "", Prompter::Icon::None },
    { "TimeBeforeTheRetentionLimit", 1, "0302261403", "Search Date and Time Error", ImageRetentionText,
        Prompter::Icon::Information },
    { "TimeOfNineDigits", 1, "050326140", "Search Cheque Images", InvalidImageCriteriaText,
        Prompter::Icon::Exclamation },
    { "TimeWithNoDate", 1, "31020900", "Search Date Error",
        "Invalid date entered.\r\nPlease try again.", Prompter::Icon::Information },
    { "TimeWithNoTime", 1, "05032460", "Search Time Error",
        "Invalid time entered.\r\nPlease try again.", Prompter::Icon::Information },
    { "AccountOfElevenDigits", 2, "12345678901", "Search Cheque Images", InvalidImageCriteriaText,
        Prompter::Icon::Exclamation },
    { "AccountOfSixteenDigits", 2, "4921871234563210", "", "", Prompter::Icon::None },
    { "CustomerRefOfSevenDigits", 3, "1234567", "Search Cheque Images", ImageItemNotFoundText,
        Prompter::Icon::Exclamation },
    { "TransactionRefOfThirteenDigits", 4, "2004123100000", "Search Cheque Images", ImageItemNotFoundText,
        Prompter::Icon::Exclamation },
    { "NotDigits", 2, "12345678901a", "Search Cheque Images", ImageItemNotFoundText,
        Prompter::Icon::Exclamation },
    { "Empty", 3, "", "Search Cheque Images", ImageItemNotFoundText, Prompter::Icon::Exclamation },
};

class ChequeImageCriteriaTest : public ::testing::TestWithParam<CriteriaCase>
{
protected:
    FakeClock clock { QDateTime(QDate(2026, 3, 5), QTime(14, 3, 9)) };
};

TEST_P(ChequeImageCriteriaTest, KeyedTextIsTakenOrRefused)
{
    // The instance is shared by the whole process and points at a member of this fixture, so it is
    // reset before the test ends; doing so ahead of the checks keeps their outcome from mattering.
    Clock::setInstance(&clock);
    const CriteriaCase &c = GetParam();
    const ChequeImageSearch::Criteria criteria
        = ChequeImageSearch::criteria(QString::fromLatin1(c.keyed), c.mode, clock.now(), 30);
    Clock::setInstance(nullptr);
    EXPECT_EQ(criteria.refused, *c.title != 0);
    EXPECT_EQ(criteria.refusal.title, QString::fromLatin1(c.title));
    EXPECT_EQ(criteria.refusal.text, QString::fromLatin1(c.text));
    EXPECT_EQ(criteria.refusal.icon, c.icon);
}

// The row's name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Entries, ChequeImageCriteriaTest, ::testing::ValuesIn(criteriaCases),
    [](const ::testing::TestParamInfo<CriteriaCase> &info) { return info.param.name; });

TEST(ChequeImageCriteria, TheBoundsOfEachMode)
{
    const QDateTime now(QDate(2026, 3, 5), QTime(14, 3, 9));
    // Eight digits are day, month, hour and minute; the year comes from now, so 04030900 is 4
    // March 2026 at 09:00. The search runs from there up to now.
    ChequeImageSearch::Criteria c
        = ChequeImageSearch::criteria(QStringLiteral("04030900"), 1, now, 30);
    EXPECT_EQ(c.condition, QStringLiteral("TH.TM BETWEEN ? AND ?"));
    EXPECT_EQ(c.params, (QVariantList { "2026-03-04 09:00:00", "2026-03-05 14:03:09" }));
    // Sixteen digits are a card: the first six and last four stay and the six between are masked
    // for the condition, while the full number is kept in card.
    c = ChequeImageSearch::criteria(QStringLiteral("4921871234563210"), 2, now, 30);
    EXPECT_EQ(c.condition, QStringLiteral("TH.ACC_NO = ?"));
    EXPECT_EQ(c.params, (QVariantList { "492187******3210" })) << "the indexed masked form";
    EXPECT_EQ(c.card, QStringLiteral("4921871234563210"));
    c = ChequeImageSearch::criteria(QStringLiteral(" 123456789012"), 2, now, 30);
    EXPECT_EQ(c.params, (QVariantList { "123456789012" }));
    EXPECT_TRUE(c.card.isEmpty()) << "an account is compared as it is";
    // A date of 2004 passes with a keep period of 30 days, as that limit applies to the time
    // search and not to a reference.
    c = ChequeImageSearch::criteria(QStringLiteral("20041231000001"), 4, now, 30);
    EXPECT_EQ(c.params, (QVariantList { "2004-12-31", 1 }));
    c = ChequeImageSearch::criteria(QStringLiteral("20041331000001"), 4, now, 30);
    EXPECT_FALSE(c.refused);
    EXPECT_EQ(c.params, (QVariantList { "", 1 })) << "a day that is no date finds nothing";
}

} // namespace
