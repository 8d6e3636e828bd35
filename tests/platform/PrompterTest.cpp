#include "platform/Prompter.h"

#include <gtest/gtest.h>

// Without windows a box is one entry on standard error, "title | text": a
// carriage return alone, which parts the lines of a box, parts them there
// too, instead of sending the rest of the text over its first line.
TEST(ConsolePrompterTest, WritesEachLineOfTheBoxAsALineOfItsOwn)
{
    Prompter::Box box;
    box.title = QStringLiteral("ZarnKiosk");
    box.text = QStringLiteral("ZarnKiosk is currently\rrunning on the other window");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ConsolePrompter().ask(box), Prompter::Ok);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ZarnKiosk | ZarnKiosk is currently\nrunning on the other window\n");

    box.title = QStringLiteral("Database File Error");
    box.text = QStringLiteral("Database file not found. \r\nPlease consult with your System Administrator for further action.");
    testing::internal::CaptureStderr();
    ConsolePrompter().ask(box);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Database File Error | Database file not found. \r\nPlease consult with your System Administrator for further action.\n");
}
