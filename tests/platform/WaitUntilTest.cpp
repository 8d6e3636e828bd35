/*
 * Checks that waitUntil lets timer events run while it waits, and returns false when its condition
 * never holds.
 */
#include "platform/WaitUntil.h"

#include <QTimer>
#include <gtest/gtest.h>

TEST(WaitUntilTest, ReturnsOnceAnEventSetsTheCondition)
{
    bool flag = false;
    QTimer::singleShot(5, [&flag] { flag = true; });
    EXPECT_TRUE(waitUntil([&flag] { return flag; }, 5000));
}

TEST(WaitUntilTest, GivesUpAtTheLimit)
{
    EXPECT_FALSE(waitUntil([] { return false; }, 20));
}
