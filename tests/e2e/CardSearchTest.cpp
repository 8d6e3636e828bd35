#include "CardSearch.h"

#include <gtest/gtest.h>

namespace {

const QString Card = QStringLiteral("4921875959750987");

struct SearchCase
{
    const char *line;
    bool revealing;
};

class CardSearchTest : public ::testing::TestWithParam<SearchCase>
{
};

// A run with a scanner port of 37595 and the clock at 17:59:59 on 17
// December 2026, each of which shares four digits with the card.
CardSearch searchOfTheRun()
{
    CardSearch search(Card);
    search.leaveOut(QStringLiteral("37595"));
    search.leaveOut(QStringLiteral("4a83e4cfd08a53cac805f8bc18a46269"));
    search.leaveOutClock(QDateTime(QDate(2026, 12, 17), QTime(17, 59, 50)), QDateTime(QDate(2026, 12, 17), QTime(18, 0, 5)));
    return search;
}

} // namespace

TEST_P(CardSearchTest, NumbersOfTheRunAreLeftOutAndEveryOtherPieceOfTheCardIsFound)
{
    CardSearch search = searchOfTheRun();
    search.text(QStringLiteral("file"), QString::fromLatin1(GetParam().line));
    EXPECT_EQ(!search.revealing().isEmpty(), GetParam().revealing) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CardSearchTest,
    ::testing::Values(
        // What the run drew, where it stands.
        SearchCase { "Socket%20address=127.0.0.1:37595", false },
        SearchCase { "hash|4a83e4cfd08a53cac805f8bc18a46269|", false },
        SearchCase { "- 12-17-2026 17:59:59 :ACQD00012612171759CQD", false },
        SearchCase { "<TimeStamp>171226175959</TimeStamp>", false },
        SearchCase { "17122601175959.ZIP", false },
        // The masked number and the card's allowed ends.
        SearchCase { "ACC_NO 492187******0987", false },
        SearchCase { "4921 87** **** 0987", false },
        // A piece of the card is found beside or around what was left out, and
        // a number that only holds a drawn one is searched as any other.
        SearchCase { "port 37595 account 875959750987", true },
        SearchCase { "1375950", true },
        SearchCase { "17595975", true },
        SearchCase { "4921875959******", true },
        SearchCase { "********5975****", true },
        SearchCase { "at 175959 5975", true }));

TEST(CardSearch, LeftOutNumbersStillCountAsShownWithoutTheirSource)
{
    // Without being told the port and the clock, the same lines are taken for
    // the card's middle digits: the search would fail by chance.
    CardSearch search(Card);
    search.text(QStringLiteral("config"), QStringLiteral("Socket%20address=127.0.0.1:37595"));
    search.text(QStringLiteral("batch"), QStringLiteral("<TimeStamp>171226175959</TimeStamp>"));
    EXPECT_EQ(search.revealing().size(), 2);
}
