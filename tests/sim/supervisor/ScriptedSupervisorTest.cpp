/*
 * Checks the parsing of supervisor scenarios, then lets a ScriptedSupervisor work real Qt windows
 * from one. A scenario is a JSON list of steps, each naming a window and a button. The supervisor
 * looks for them from the event loop, so the second test sets up its window and timer and then
 * waits while the steps are carried out.
 */
#include "sim/supervisor/ScriptedSupervisor.h"

#include "platform/WaitUntil.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

TEST(SupervisorScenarioTest, StepsNeedAWindowAndAButton)
{
    struct Case
    {
        const char *json;
        bool valid;
    };
    // An empty list is a valid scenario with nothing to do; a single step outside a list is not.
    const Case cases[] = {
        { R"([ { "window": "mainMenu", "press": "00 - Exit" } ])", true },
        { R"([])", true },
        { R"([ { "window": "mainMenu" } ])", false },
        { R"([ { "press": "Reset" } ])", false },
        { R"({ "window": "mainMenu", "press": "Reset" })", false },
        { R"([ "Reset" ])", false },
        { "not json", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        SupervisorScenario scenario;
        QString error;
        EXPECT_EQ(scenario.parse(QByteArray(c.json), &error), c.valid);
        // The error is filled exactly when parsing fails.
        EXPECT_EQ(error.isEmpty(), c.valid);
    }
    SupervisorScenario scenario;
    ASSERT_TRUE(scenario.parse(R"([ { "window": "reportView", "press": "Reset" } ])"));
    ASSERT_EQ(scenario.steps().size(), 1);
    EXPECT_EQ(scenario.steps().first().window, QStringLiteral("reportView"));
    EXPECT_EQ(scenario.steps().first().press, QStringLiteral("Reset"));
}

// A window that is busy (disabled) at first, whose button opens a modal
// question: the supervisor waits for the window, then answers the question.
TEST(ScriptedSupervisorTest, PressesOnlyAnEnabledButtonAndAnswersAModalDialog)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Reconcile Totals"));
    // The ampersand marks the shortcut key; the scenario names the button without it.
    auto *reset = new QPushButton(QStringLiteral("&Reset"), &window);
    (new QHBoxLayout(&window))->addWidget(reset);
    window.setEnabled(false);
    window.show();

    bool enabledWhenPressed = false;
    // Neither Accepted (1) nor Rejected (0), so -1 means the question has not been answered.
    int answer = -1;
    QObject::connect(reset, &QPushButton::clicked, &window, [&] {
        enabledWhenPressed = window.isEnabled();
        QDialog question(&window);
        question.setWindowTitle(QStringLiteral("Reconcile Method"));
        auto *yes = new QPushButton(QStringLiteral("Yes"), &question);
        auto *cancel = new QPushButton(QStringLiteral("Cancel"), &question);
        auto *buttons = new QHBoxLayout(&question);
        buttons->addWidget(yes);
        buttons->addWidget(cancel);
        QObject::connect(yes, &QPushButton::clicked, &question, &QDialog::accept);
        QObject::connect(cancel, &QPushButton::clicked, &question, &QDialog::reject);
        // exec() runs its own event loop inside the click, so the supervisor must take its next
        // step before this first press has returned.
        answer = question.exec();
    });

    SupervisorScenario scenario;
    // The first step finds its window by title, the second by class name, since the dialog's title
    // is "Reconcile Method".
    ASSERT_TRUE(scenario.parse(R"([
        { "window": "Reconcile Totals", "press": "Reset" },
        { "window": "QDialog", "press": "Yes" }
    ])"));
    ScriptedSupervisor supervisor(scenario);
    bool busyWindowPressed = false;
    // Three look intervals give the supervisor time to find the disabled window, so an early press
    // would be noticed.
    QTimer::singleShot(3 * ScriptedSupervisor::LookIntervalMs, &window, [&] {
        busyWindowPressed = !supervisor.pressed().isEmpty();
        window.setEnabled(true);
    });

    ASSERT_TRUE(waitUntil([&] { return answer != -1; }, 10000));
    EXPECT_FALSE(busyWindowPressed);
    EXPECT_TRUE(enabledWhenPressed);
    EXPECT_EQ(answer, QDialog::Accepted);
    EXPECT_TRUE(supervisor.finished());
    EXPECT_EQ(supervisor.pressed(), QStringList({ "Reconcile Totals: Reset", "QDialog: Yes" }));
}
