/*
 * Drives the close-down window from its question through either answer, and checks what gets
 * closed, in which order, and what is opened again when the power-off is refused. The fixture
 * opens the journal first and then reaches the window through the other-functions menu. Host
 * calls, the power-off and the log's own start and end lines all land in host.calls, so comparing
 * one list proves their order. A parameterised suite runs the Yes answer with the engine running
 * and with it stopped.
 */
#include "MaintenanceSite.h"

#include "tests/support/FakePowerControl.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

// Power control and host in one record, so the order of every step shows.
class OrderedPowerControl : public FakePowerControl
{
public:
    // The list is held by reference, so steps go straight into the caller's list, which must
    // outlive this object.
    explicit OrderedPowerControl(QStringList &steps) : m_steps(steps) { }
    // The step is recorded before the result is decided, so a refused power-off shows in the list
    // too. The base's own result is dropped; refuse alone sets the answer.
    bool powerOff() override
    {
        m_steps << QStringLiteral("powerOff");
        FakePowerControl::powerOff();
        return !refuse;
    }
    bool refuse = false;

private:
    QStringList &m_steps;
};

class CloseDownTest : public MaintenanceSite
{
protected:
    void SetUp() override
    {
        MaintenanceSite::SetUp();
        ASSERT_TRUE(OpenJournal());
        // Keeps the text after the first " :", so "x :Log ends here." is recorded as "Log ends
        // here.". The lambda captures this and the connection has no receiver object to end it,
        // hence the handle kept for TearDown.
        logSteps = QObject::connect(&frmLogger::instance(), &frmLogger::NotifyEvent, [this](const QString &line) {
            if (line.contains(QStringLiteral("Log ends here.")) || line.contains(QStringLiteral("Log starts here.")))
                host.calls << line.mid(line.indexOf(QStringLiteral(" :")) + 2);
        });
        config = openOtherFunctions();
        ASSERT_TRUE(config);
        config->cmdCloseDownMiv_Click();
        window = SupervisorWindow<frmCloseMiv>::current();
        ASSERT_TRUE(window);
        // Drops what opening the menu and the window recorded, so a test sees just the steps its
        // own click causes.
        host.calls.clear();
    }
    void TearDown() override
    {
        QObject::disconnect(logSteps);
        MaintenanceSite::TearDown();
    }

    QStringList steps() const { return host.calls; }
    int eventRows999() { return scalar(QStringLiteral("SELECT COUNT(*) FROM EVENT_LOG WHERE EXCEP_CODE = '999'")).toInt(); }

    OrderedPowerControl power { host.calls };
    QMetaObject::Connection logSteps;
    QPointer<frmSystemConfig> config;
    QPointer<frmCloseMiv> window;
};

TEST_F(CloseDownTest, TheQuestionNamesTheMachineAndBlinks)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Close Down MIV"));
    EXPECT_EQ(window->lblMsg->text(), QStringLiteral("Are you sure that \nyou want to close down this MIV Machine 0001 ?"));
    EXPECT_TRUE(window->Timer1->isActive());
    EXPECT_EQ(window->Timer1->interval(), 200);
    // Read before the first tick, which paints the text in this colour to hide it; the second tick
    // brings black back. Calling the slot directly avoids waiting for the 200 ms timer.
    const QColor background = window->lblMsg->palette().color(QPalette::Window);
    window->Timer1_Timer();
    EXPECT_EQ(window->lblMsg->palette().color(QPalette::WindowText), background);
    window->Timer1_Timer();
    EXPECT_EQ(window->lblMsg->palette().color(QPalette::WindowText), QColor(Qt::black));
}

TEST_F(CloseDownTest, NoWritesOneJournalLineAndTouchesNothing)
{
    const qsizetype before = journal().size();
    window->cmdNo->click();
    EXPECT_EQ(journalSince(before), QByteArray("SHUTTING DOWN MIV 0001 IS ABORTED ON 05Mar2026 14:03\r\n"));
    EXPECT_TRUE(steps().isEmpty());
    EXPECT_TRUE(power.calls.isEmpty());
    // An object released with deleteLater lives until its DeferredDelete event is delivered, so
    // the event is delivered by hand before the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(config->isVisible());
}

struct EngineCase
{
    const char *name;
    bool engineRunning;
    QStringList steps;
};

// GoogleTest finds this overload by argument type and prints the case name in its messages instead
// of raw bytes.
void PrintTo(const EngineCase &c, std::ostream *os)
{
    *os << c.name;
}

class CloseDownOrderTest : public CloseDownTest, public ::testing::WithParamInterface<EngineCase>
{
};

TEST_P(CloseDownOrderTest, YesClosesEverythingInOrderThenPowersOff)
{
    host.engineRunning = GetParam().engineRunning;
    window->cmdYes->click();
    EXPECT_EQ(steps(), GetParam().steps);
    EXPECT_EQ(eventRows999(), 1);
    EXPECT_FALSE(IsJournalOpen());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(config.isNull()) << "the other-functions menu is unloaded before the power goes";
    EXPECT_TRUE(prompter.boxes.isEmpty());
}

// The two cases differ in StopEngine alone: a stopped engine is not stopped again. The names
// become test name suffixes, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Engine, CloseDownOrderTest,
    ::testing::Values(EngineCase { "Running", true,
                          { QStringLiteral("StopEngine"), QStringLiteral("closeHostAgent"), QStringLiteral("Log ends here."),
                            QStringLiteral("powerOff") } },
        EngineCase { "Stopped", false,
            { QStringLiteral("closeHostAgent"), QStringLiteral("Log ends here."), QStringLiteral("powerOff") } }),
    [](const ::testing::TestParamInfo<EngineCase> &info) { return std::string(info.param.name); });

TEST_F(CloseDownTest, ARefusedPowerOffOpensAgentJournalAndLogAgainAndSaysSo)
{
    host.engineRunning = false;
    power.refuse = true;
    window->cmdYes->click();
    // What was closed comes back in reverse: agent then log closed, log then agent opened.
    EXPECT_EQ(steps(), (QStringList { QStringLiteral("closeHostAgent"), QStringLiteral("Log ends here."),
                                      QStringLiteral("powerOff"), QStringLiteral("Log starts here."),
                                      QStringLiteral("openHostAgent") }));
    EXPECT_TRUE(IsJournalOpen());
    EXPECT_TRUE(log.contains(QStringLiteral("cmdYes_Click")));
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes[0].title, QStringLiteral("Close Down MIV"));
    EXPECT_TRUE(prompter.boxes[0].text.startsWith(QStringLiteral("MIV 0001 is not closed down")));
    // The journal takes lines again.
    const qsizetype before = journal().size();
    WriteJournal(QStringLiteral("AFTER"));
    EXPECT_EQ(journalSince(before), QByteArray("AFTER\r\n"));
}

} // namespace
