/*
 * Pins down the exact texts for padding, wrapping, amounts, account numbers, dates and card masks,
 * mostly with tables of inputs and expected results, and then the list lines built from query
 * rows. The fixture puts a fake clock at 5 March 2026, 14:03:09, so that entries without a year
 * and day counts from today have one right answer. The FillListFromSql tests do without the
 * fixture and start a temporary site, because they need its database and the image folder in
 * gSettings.
 */
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/TextFunctions.h"
#include "platform/Clock.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

const QString CrLf = QStringLiteral("\r\n");

class TextFunctionsTest : public ::testing::Test
{
protected:
    void SetUp() override { Clock::setInstance(&clock); }
    // The clock is a member that dies with the fixture, so the shared pointer is cleared before it
    // can dangle.
    void TearDown() override { Clock::setInstance(nullptr); }
    FakeClock clock { QDateTime(QDate(2026, 3, 5), QTime(14, 3, 9)) };
};

TEST_F(TextFunctionsTest, FixWidthPadsByItsSideCodeAndCutsLongTexts)
{
    struct Case { QString text; int width; int side; QString expected; };
    // Side 1 puts the blanks behind the text; the other codes tried, 0 and 7, put them in front. A
    // text that is too long loses its end on either side code, and width 0 leaves nothing.
    const Case cases[] = {
        { QStringLiteral("AB"), 5, 1, QStringLiteral("AB   ") },
        { QStringLiteral("AB"), 5, 0, QStringLiteral("   AB") },
        { QStringLiteral("AB"), 5, 7, QStringLiteral("   AB") },
        { QStringLiteral("ABCDEFG"), 5, 1, QStringLiteral("ABCDE") },
        { QStringLiteral("ABCDEFG"), 5, 0, QStringLiteral("ABCDE") },
        { QString(), 3, 1, QStringLiteral("   ") },
        { QStringLiteral("AB"), 0, 1, QString() },
    };
    for (const Case &c : cases)
        EXPECT_EQ(FixWidth(c.text, c.width, c.side), c.expected) << c.text.toStdString() << " " << c.side;
}

TEST_F(TextFunctionsTest, PadTextAddsFillOnItsSideAndMayOvershoot)
{
    struct Case { QString fill; int side; int length; QString expected; };
    // Side -1 fills in front, 1 fills behind and 2 adds nothing. The fill is added whole until the
    // length is reached: "7" becomes "7ab", still short of 4, then "7abab" with 5 characters. An
    // empty fill can never reach the length, so the text comes back as it is.
    const Case cases[] = {
        { QStringLiteral("0"), -1, 3, QStringLiteral("007") },
        { QStringLiteral("0"), 1, 3, QStringLiteral("700") },
        { QStringLiteral("0"), 2, 3, QStringLiteral("7") },
        { QStringLiteral("ab"), 1, 4, QStringLiteral("7abab") },
        { QStringLiteral("0"), -1, 1, QStringLiteral("7") },
        { QString(), -1, 5, QStringLiteral("7") },
    };
    for (const Case &c : cases)
        EXPECT_EQ(PadText(QStringLiteral("7"), c.fill, c.side, c.length), c.expected) << c.fill.toStdString();
}

TEST_F(TextFunctionsTest, WrapTextBreaksExactlyAsTheReceiptNeeds)
{
    struct Case { QString text; int width; WrapMode mode; QString expected; };
    // AtBlanks breaks at the last blank within the width and drops it. Without one it takes a
    // character less and adds a hyphen, so width 5 gives "abcd-". In "abcde fgh" the blank is the
    // sixth character, too late for width 5, so the word is split. EveryWidth cuts after the full
    // width and adds the hyphen on top, so "abcde-" has 6 characters; a piece that ends in a blank
    // gets no hyphen.
    const Case cases[] = {
        { QStringLiteral("the quick brown fox"), 10, WrapMode::AtBlanks, QStringLiteral("the quick") + CrLf + QStringLiteral("brown fox") },
        { QStringLiteral("abcdefghijkl"), 5, WrapMode::AtBlanks, QStringLiteral("abcd-") + CrLf + QStringLiteral("efgh-") + CrLf + QStringLiteral("ijkl") },
        { QStringLiteral("abcde fgh"), 5, WrapMode::AtBlanks, QStringLiteral("abcd-") + CrLf + QStringLiteral("e fgh") },
        { QStringLiteral("abcdefgh"), 5, WrapMode::EveryWidth, QStringLiteral("abcde-") + CrLf + QStringLiteral("fgh") },
        { QStringLiteral("abcd efgh"), 5, WrapMode::EveryWidth, QStringLiteral("abcd ") + CrLf + QStringLiteral("efgh") },
        { QStringLiteral("short   "), 10, WrapMode::AtBlanks, QStringLiteral("short") },
        // The search for a blank starts at the width itself, so a blank just
        // past it is not used and inner blanks stay at a line's end.
        { QStringLiteral("one two   three"), 7, WrapMode::AtBlanks, QStringLiteral("one") + CrLf + QStringLiteral("two  ") + CrLf + QStringLiteral("three") },
        { QString(), 10, WrapMode::AtBlanks, QString() },
        // A width below 2 is taken as 2 rather than looping for ever.
        { QStringLiteral("abc"), 1, WrapMode::AtBlanks, QStringLiteral("a-") + CrLf + QStringLiteral("bc") },
    };
    for (const Case &c : cases) {
        // Both functions are held to the same table, so a change to the wrapping of one has to be
        // made in the other too.
        EXPECT_EQ(WrapText(c.text, c.width, c.mode), c.expected) << c.text.toStdString();
        EXPECT_EQ(WrapText2(c.text, c.width, c.mode), c.expected) << c.text.toStdString();
    }
}

TEST_F(TextFunctionsTest, FormatAmountGroupsThousandsWhateverTheLocale)
{
    // German swaps the two separators, so formatting that used the default locale would give
    // 1.234,50.
    QLocale::setDefault(QLocale(QLocale::German));
    struct Case { QString prefix; qint64 cents; QString expected; };
    // Amounts are whole cents, so 5 needs zeros in front to become 0.05. The prefix is used as
    // given, including its blank, and a minus sign stands before the first digit.
    const Case cases[] = {
        { QString(), 123450, QStringLiteral("1,234.50") },
        { QString(), 0, QStringLiteral("0.00") },
        { QString(), 5, QStringLiteral("0.05") },
        { QStringLiteral("HKD "), 100000000, QStringLiteral("HKD 1,000,000.00") },
        { QString(), 99999, QStringLiteral("999.99") },
        { QString(), -123450, QStringLiteral("-1,234.50") },
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatAmount(c.prefix, c.cents), c.expected);
    // The default locale belongs to the whole process, so without this line later tests would run
    // with the German one.
    QLocale::setDefault(QLocale::c());
}

TEST_F(TextFunctionsTest, FormatAccNoLaysOutDigitStringsByAccountType)
{
    struct Case { QString number; int type; QString expected; };
    // Types 1, 7 and 8 group digits as 3-6-3, and type 3 as four groups of four. Type 2 follows
    // the length: 12 digits get the first layout, 16 the second. Short numbers are filled with
    // zeros to 12, so 12345 becomes 000000012345 and then 000-000012-345. With 13 digits the extra
    // one joins the first group. A number with a letter, or of type 4 or 5, is not grouped.
    const Case cases[] = {
        { QStringLiteral(" 123456789012 "), 2, QStringLiteral("123-456789-012") },
        { QStringLiteral("123456789012"), 1, QStringLiteral("123-456789-012") },
        { QStringLiteral("123456789012"), 7, QStringLiteral("123-456789-012") },
        { QStringLiteral("123456789012"), 8, QStringLiteral("123-456789-012") },
        { QStringLiteral("4921876543210987"), 2, QStringLiteral("4921 8765 4321 0987") },
        { QStringLiteral("4921876543210987"), 3, QStringLiteral("4921 8765 4321 0987") },
        // 16 digits stay exact (a floating point number would round the last ones).
        { QStringLiteral("9999999999999999"), 3, QStringLiteral("9999 9999 9999 9999") },
        { QStringLiteral("12345"), 1, QStringLiteral("000-000012-345") },
        { QStringLiteral("012345678901"), 1, QStringLiteral("012-345678-901") },
        { QStringLiteral("1234567890123"), 1, QStringLiteral("1234-567890-123") },
        { QStringLiteral(" 123456789012 "), 5, QStringLiteral("123456789012") },
        { QStringLiteral("12A456789012"), 1, QStringLiteral("12A456789012") },
        { QStringLiteral("123456789012"), 4, QStringLiteral("123456789012") },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FormatAccNo(c.number, c.type), c.expected) << c.number.toStdString() << " " << c.type;
        EXPECT_EQ(FormatAccNo2(c.number, c.type), c.expected);
    }
}

TEST_F(TextFunctionsTest, DatesUseEnglishMonthNamesWhateverTheLocale)
{
    // French month names differ from the expected ones, so a format that used the default locale
    // would fail here.
    QLocale::setDefault(QLocale(QLocale::French));
    EXPECT_EQ(FormatShortDate(QDate(2026, 3, 5)), QStringLiteral("05Mar26"));
    EXPECT_EQ(FormatShortDate(QDate(2009, 12, 31)), QStringLiteral("31Dec09"));
    EXPECT_EQ(FormatJournalDateTime(QDateTime(QDate(2026, 2, 1), QTime(7, 8, 9))), QStringLiteral("01Feb2026 07:08:09"));
    // The year has at least four digits: 999 is filled to 0999, while 12026 in the next case is
    // not cut.
    EXPECT_EQ(FormatJournalDateTime(QDate(999, 11, 30), QTime(23, 59, 0)), QStringLiteral("30Nov0999 23:59:00"));
    EXPECT_EQ(FormatJournalDateTime(QDate(12026, 1, 2), QTime(0, 0)), QStringLiteral("02Jan12026 00:00:00"));
    EXPECT_EQ(ParseDateEntry(QStringLiteral("0102")), QStringLiteral("01 Feb 2026"));
    QLocale::setDefault(QLocale::c());
}

TEST_F(TextFunctionsTest, ParseDateEntryAcceptsOnlyRealDays)
{
    struct Case { QString entry; QString expected; };
    // The day comes first. Four digits take the year from the clock, six add 2000 to the last two,
    // so 99 means 2099, and eight give the full year. Other lengths are refused, as are days that
    // do not exist, such as 30 February. 1 January 1899 is a real day but is refused for its year.
    const Case cases[] = {
        { QStringLiteral("0102"), QStringLiteral("01 Feb 2026") },
        { QStringLiteral(" 010299 "), QStringLiteral("01 Feb 2099") },
        { QStringLiteral("25121999"), QStringLiteral("25 Dec 1999") },
        { QStringLiteral("29022024"), QStringLiteral("29 Feb 2024") },
        { QStringLiteral("30022026"), QString() },
        { QStringLiteral("010"), QString() },
        { QStringLiteral("3201"), QString() },
        { QStringLiteral("0013"), QString() },
        { QStringLiteral("01011899"), QString() },
        { QStringLiteral("01a2"), QString() },
        { QString(), QString() },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseDateEntry(c.entry), c.expected) << c.entry.toStdString();
}

TEST_F(TextFunctionsTest, ParseTimeEntryAcceptsOnlyRealTimes)
{
    struct Case { QString entry; QString expected; };
    // Four digits get 00 as seconds and six give them. Hour 24 is refused even as 2400, and so is
    // second 60. Five digits fail by their length, since they could not be split into pairs.
    const Case cases[] = {
        { QStringLiteral("0930"), QStringLiteral("09:30:00") },
        { QStringLiteral("235959"), QStringLiteral("23:59:59") },
        { QStringLiteral("2460"), QString() },
        { QStringLiteral("2400"), QString() },
        { QStringLiteral("120060"), QString() },
        { QStringLiteral("12345"), QString() },
        { QStringLiteral("ab30"), QString() },
    };
    for (const Case &c : cases)
        EXPECT_EQ(ParseTimeEntry(c.entry), c.expected) << c.entry.toStdString();
}

TEST_F(TextFunctionsTest, AddDaysToDateCountsFromMidnight)
{
    // False counts back and true counts forward. From the clock's 5 March, 30 days back is 3
    // February, as February 2026 has 28 days.
    EXPECT_EQ(AddDaysToDate(false, 30), QDate(2026, 2, 3));
    // The time of day is dropped first, so one minute before midnight plus one day is still the
    // next calendar day.
    EXPECT_EQ(AddDaysToDate(true, 1, QDateTime(QDate(2026, 2, 28), QTime(23, 59))), QDate(2026, 3, 1));
    EXPECT_EQ(AddDaysToDate(true, 0, QStringLiteral("2024-02-29")), QDate(2024, 2, 29));
    // The exception is caught by hand because its number and description are checked as well as
    // its type.
    try {
        AddDaysToDate(true, 1, QStringLiteral("not a date"));
        FAIL() << "a text that is not a date must fail";
    } catch (const ZarnError &e) {
        EXPECT_EQ(e.info().number, 20000);
        EXPECT_EQ(e.info().description, QStringLiteral("Date required"));
    }
}

TEST_F(TextFunctionsTest, MaskCardNumberKeepsFirstSixAndLastFour)
{
    // With 16 digits the 6 in the middle are hidden, and with 13, counted after trimming, 3 are.
    // The next case has exactly 10, where the first six and last four would show the whole number,
    // so all of it is masked.
    EXPECT_EQ(MaskCardNumber(QStringLiteral("4921876543210987")), QStringLiteral("492187******0987"));
    EXPECT_EQ(MaskCardNumber(QStringLiteral(" 4921876543210 ")), QStringLiteral("492187***3210"));
    EXPECT_EQ(MaskCardNumber(QStringLiteral("1234567890")), QStringLiteral("**********"));
    EXPECT_EQ(MaskCardNumber(QString()), QString());
}

} // namespace

#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "tests/support/TempSite.h"

namespace {

TEST(FillListFromSqlTest, OneLinePerRowWithFoldersAndPaddedNumbers)
{
    TempSite site;
    ASSERT_TRUE(site.isValid());
    ASSERT_TRUE(site.start());
    // The leftover entry shows that the call replaces the list and does not add to it.
    QStringList list { QStringLiteral("old") };
    // The parameter in WHERE 1 = ? switches the rows: 1 returns both and 0 returns none, with the
    // same columns.
    const QString query = QStringLiteral("SELECT FRONT, REAR, SORTER_GROUP, TRANS_NO, TM, ACC_NO FROM "
                                         "(SELECT 'f1.jpg' AS FRONT, 'r1.jpg' AS REAR, '7' AS SORTER_GROUP, 3 AS TRANS_NO, "
                                         "'2026-03-05 14:03:09' AS TM, '123456789012' AS ACC_NO "
                                         "UNION ALL SELECT NULL, NULL, '012', 12, NULL, NULL) WHERE 1 = ?");
    EXPECT_TRUE(FillListFromSql(query, { 1 }, &list));
    ASSERT_EQ(list.count(), 2);
    // The third part joins the sorter group, filled to three digits, and the transaction number,
    // filled to two: '7' and 3 give 007 and 03, so 00703.
    EXPECT_EQ(list.at(0), gSettings.ChqImgPath + QStringLiteral("f1.jpg|") + gSettings.ChqImgPath
                  + QStringLiteral("r1.jpg|00703|05 Mar 2026 14:03:09|123456789012"));
    // A NULL name leaves its part empty, without the folder, and the bars stay so that each part
    // keeps its position.
    EXPECT_EQ(list.at(1), QStringLiteral("||01212||"));
    // No rows gives false, and the two lines from the call before are cleared.
    EXPECT_FALSE(FillListFromSql(query, { 0 }, &list));
    EXPECT_EQ(list.count(), 0);
}

TEST(FillListFromSqlTest, NamesRecordedWithBackslashesBecomePaths)
{
    TempSite site;
    ASSERT_TRUE(site.isValid());
    ASSERT_TRUE(site.start());
    QStringList list;
    // The columns have no aliases here, so their order alone decides their meaning. Each doubled
    // backslash in the source is a single one in the SQL text and comes out as a forward slash.
    EXPECT_TRUE(FillListFromSql(QStringLiteral("SELECT '05Mar26\\F01.jpg', '05Mar26\\R01.jpg', '1', 1, NULL, NULL"),
                                {}, &list));
    EXPECT_EQ(list.value(0), gSettings.ChqImgPath + QStringLiteral("05Mar26/F01.jpg|") + gSettings.ChqImgPath
                  + QStringLiteral("05Mar26/R01.jpg|00101||"));
}

TEST(FillListFromSqlTest, AFailedQueryIsNotAnEmptyOne)
{
    TempSite site;
    ASSERT_TRUE(site.isValid());
    ASSERT_TRUE(site.start());
    QStringList list { QStringLiteral("old") };
    // A failed query throws, so a caller can tell it from the false that means no rows. The list
    // is emptied all the same, so old lines cannot be taken for a result.
    EXPECT_THROW(FillListFromSql(QStringLiteral("SELECT FRONT FROM NO_SUCH_TABLE"), {}, &list), ZarnError);
    EXPECT_EQ(list.count(), 0);
}

} // namespace
