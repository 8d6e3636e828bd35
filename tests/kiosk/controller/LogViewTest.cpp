#include "kiosk/controller/LogView.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

// What the box must show for the view's text: its lines, without the last
// line end.
QString expectedBox(const QString &text)
{
    QString box = text;
    box.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return box.isEmpty() ? box : box.chopped(1);
}

TEST(LogViewTest, DropsTheOldestLinesOnlyPastTheLimit)
{
    QPlainTextEdit box;
    LogView view(&box);
    const QString first = QStringLiteral("abc");
    const QString second(LogView::KeptChars - 5 - 2 + 1, QLatin1Char('x'));
    view.append(first);
    view.append(second);
    ASSERT_EQ(view.text().size(), LogView::KeptChars + 1);
    view.append(QStringLiteral("new"));
    EXPECT_EQ(view.text(), second + QStringLiteral("\r\nnew\r\n"));
    view.append(QStringLiteral("last"));
    EXPECT_EQ(view.text(), QStringLiteral("new\r\nlast\r\n"));
    view.refresh();
    EXPECT_EQ(box.toPlainText(), QStringLiteral("new\nlast"));
}

// The box catches up in steps: after each refresh it shows exactly the
// view's text, whatever lines (several lines in one, empty ones, long ones)
// came and went meanwhile.
TEST(LogViewTest, TheBoxCatchesUpWithTheTextAtEveryRefresh)
{
    const QStringList lines = {
        QStringLiteral("- 12-13-2023 22:41:07 :Codeline: 1, ID: 1 = o100001o040d0012t1234567890o01"),
        QStringLiteral("E 12-13-2023 22:41:07 :Error Number: 3704\r\nError Source: ZarnKiosk\r\nProcedure: x"),
        QString(),
        QString(700, QLatin1Char('y')),
        QStringLiteral("W 12-13-2023 22:41:07 :short"),
    };
    const int refreshEvery[] = { 1, 3, 7, 40 };
    for (int every : refreshEvery) {
        QPlainTextEdit box;
        LogView view(&box);
        for (int i = 0; i < 120; ++i) {
            view.append(lines.at(i % lines.size()) + QString::number(i));
            if (i % every == 0) {
                view.refresh();
                ASSERT_EQ(box.toPlainText(), expectedBox(view.text())) << "every " << every << ", line " << i;
            }
        }
        view.refresh();
        EXPECT_EQ(box.toPlainText(), expectedBox(view.text())) << "every " << every;
        // Bounded, also when lines of several lines come in.
        EXPECT_LE(view.text().size(), LogView::KeptChars + 800);
        view.clear();
        EXPECT_TRUE(box.toPlainText().isEmpty());
        view.append(QStringLiteral("after the clear"));
        view.refresh();
        EXPECT_EQ(box.toPlainText(), QStringLiteral("after the clear"));
    }
}

} // namespace
