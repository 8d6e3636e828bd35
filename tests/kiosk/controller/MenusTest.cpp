/*
 * Works the main window's menu items, its close request and the stop asked for by the system, then
 * checks the traces they leave: message boxes, event log rows, journal, power calls and the
 * engine's running flag. Each test gets its window from the fixture, which builds it on a started
 * site and can replace it when settings or a finished program call for a new one. Most tests
 * merely mark the engine as running; those that use the Run item go through the real start. The
 * supervisor tests follow the way from a menu item, a card or an agent event to the supervisor
 * menu and the windows behind it. Clock, status flags and uploader program are shared by the whole
 * process, so the fixture puts them back after each test.
 */
#include "kiosk/controller/MainSupervisorHost.h"
#include "kiosk/controller/WindowCustomerScreen.h"
#include "kiosk/controller/engine/CardReaderEventAdapter.h"
#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/controller/engine/HostAgentEventAdapter.h"
#include "kiosk/controller/frmBScreen.h"
#include "kiosk/controller/frmMain.h"
#include "kiosk/controller/frmShowAdv.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/host/frmAgent.h"
#include "kiosk/host/queue/JoxUploadControl.h"
#include "kiosk/maintenance/SupervisorWindow.h"
#include "kiosk/maintenance/frmLoadMivSeq.h"
#include "kiosk/maintenance/frmSystemConfig.h"
#include "kiosk/supervisor/mainMenu.h"
#include "kiosk/supervisor/reportView.h"
#include "platform/Clock.h"
#include "platform/WaitUntil.h"
#include "tests/support/FakePowerControl.h"
#include "tests/support/LogRecorder.h"
#include "tests/support/RecordingHostExceptionSink.h"
#include "tests/support/RecordingPrompter.h"
#include "tests/support/TempSite.h"


#include <QPushButton>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The main window with the engine it makes, on a started site at a fixed
// time; the operator unticked Online, the uploader is a program that ends at
// once, the power control, the host's exception requests and the message
// boxes are recorded.
class MenusTest : public ::testing::Test
{
protected:
    // The window comes last because it is built from the site's context and must find the clock,
    // flags and uploader already in place. A failed assertion leaves early, but gtest still runs
    // TearDown, which copes with a window that was never made.
    void SetUp() override
    {
        ASSERT_TRUE(site.isValid() && site.start()) << site.error().toStdString();
        Clock::setInstance(&clock);
        // The status object is one per process, so flags set by an earlier test would otherwise
        // reach this window.
        KioskStatus::instance().flags = ProgramFlags {};
        JoxUploadControl::setUploaderProgram(QStringLiteral("/bin/true"));
        makeWindow();
    }
    void TearDown() override
    {
        // A supervisor menu a test opened goes with it.
        delete mainMenu::current();
        // The window goes while the fake clock is still installed. The clock is a member of the
        // fixture and must be uninstalled before it is destroyed.
        window.reset();
        JoxUploadControl::setUploaderProgram(QString());
        Clock::setInstance(nullptr);
        KioskStatus::instance().flags = ProgramFlags {};
    }
    // Tests call this again after changing the site's settings or after ending the program, and
    // any QAction pointer taken from the old window is invalid afterwards.
    void makeWindow()
    {
        // Without this reset the assignment below would build the new window while the old one
        // still lives, and two engines would exist at once.
        window.reset();
        window = std::make_unique<frmMain>(site.context());
        // setChecked moves the tick without emitting triggered(), unlike trigger() in the tests.
        window->mnuHostOnline->setChecked(false);
        // The uploader of the tests never confirms a stop: the wait for it
        // is cut short.
        frmAgent::JoxTimings fast;
        fast.timeoutPeriodMs = 50;
        window->agent().setJoxTimings(fast);
        // The window's agent installs itself as the exception sink; the test listens instead.
        HostExceptionSink::setInstance(&sink);
    }
    CustomerEngine &engine() { return window->engine(); }
    // The engine counts as started without its devices brought up.
    void startEngine() { engine().EngineIsRunning = true; }

    // Whether the program has ended: its window then closes without asking.
    bool programEnded()
    {
        // The answer is set to No, so a window that still asks stays open and adds a box; an ended
        // program closes with the count unchanged. The call replaces the prepared answers and may
        // add a box itself, so box counts are checked before it.
        const qsizetype asked = prompter.boxes.size();
        prompter.answers = { Prompter::No };
        const bool closed = window->close();
        return closed && prompter.boxes.size() == asked;
    }

    // The event log's rows since the start, as "severity code".
    QStringList events() const
    {
        QStringList rows;
        // Ordering by rowid gives the order of recording. Tests that check the end of the program
        // empty the table first, so the list holds just what the end wrote.
        const Recordset rs = GetRst(*gSettings.DBConn,
                                    QStringLiteral("SELECT SEVE_LEVEL, EXCEP_CODE FROM EVENT_LOG ORDER BY rowid"), {});
        for (const QVariantList &row : rs.rows())
            rows << row.at(0).toString() + QLatin1Char(' ') + row.at(1).toString();
        return rows;
    }

    TempSite site;
    FakeClock clock { QDateTime(QDate(2026, 3, 1), QTime(10, 17, 0)) };
    FakePowerControl power;
    RecordingHostExceptionSink sink;
    RecordingPrompter prompter;
    LogRecorder log;
    // Declared last and so destroyed first: the site, clock and recorders outlive the window even
    // without the reset in TearDown.
    std::unique_ptr<frmMain> window;
};

// Triggering a checkable action flips its tick before the handler runs, so a refusal has to put
// the tick back. Comparing with the value from before shows that it did.
TEST_F(MenusTest, OnlineRefusedWhileTheEngineRuns)
{
    startEngine();
    const bool before = window->mnuHostOnline->isChecked();
    window->mnuHostOnline->trigger();
    EXPECT_EQ(window->mnuHostOnline->isChecked(), before);
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.first().text, QStringLiteral("No changes can be made while Application is running!"));

    // Halting asks nothing, so the box count stays at 1 through the halt and the change that is
    // now allowed.
    window->HaltMenu->trigger();
    EXPECT_FALSE(engine().engineRunning());
    EXPECT_TRUE(log.contains(QStringLiteral("Shutting down..")));
    window->mnuHostOnline->trigger();
    EXPECT_NE(window->mnuHostOnline->isChecked(), before);
    EXPECT_EQ(prompter.boxes.size(), 1);
}

TEST_F(MenusTest, EndOfProgramByItem)
{
    struct Case
    {
        const char *item;
        const char *question;
        // Power calls expected after a Yes; none for exit, which ends the program and leaves the
        // machine on.
        QStringList power;
    };
    const Case cases[] = {
        { "exit", "Exit application ?", {} },
        { "restart", "Restart now ?", { QStringLiteral("reboot") } },
        { "shutdown", "Shutdown now ?", { QStringLiteral("powerOff") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        for (const bool yes : { false, true }) {
            // Every answer gets its own window, since a Yes leaves the previous one with its
            // program ended.
            makeWindow();
            startEngine();
            // Opened by hand so that its closing can be observed: startEngine sets only a flag.
            OpenJournal();
            power.calls.clear();
            prompter.boxes.clear();
            prompter.answers = { yes ? Prompter::Yes : Prompter::No };
            gSettings.DBConn->execute(QStringLiteral("DELETE FROM EVENT_LOG"), {}, QStringLiteral("test"));
            // Looked up after makeWindow, because the actions belong to the window just made.
            QAction *action = QLatin1String(c.item) == QLatin1String("exit")      ? window->ExitMenu
                              : QLatin1String(c.item) == QLatin1String("restart") ? window->mnuRestartMachine
                                                                                  : window->mnuShutdownMachine;
            action->trigger();
            ASSERT_EQ(prompter.boxes.size(), 1);
            EXPECT_EQ(prompter.boxes.first().text, QLatin1String(c.question));
            if (!yes) {
                EXPECT_TRUE(engine().engineRunning());
                EXPECT_TRUE(power.calls.isEmpty());
                EXPECT_TRUE(IsJournalOpen());
                // Comes last in this branch, as it asks the question once more and overwrites the
                // answers.
                EXPECT_FALSE(programEnded());
                continue;
            }
            // The event is recorded first, the journal closed before the machine goes.
            EXPECT_EQ(events(), QStringList { QStringLiteral("I 999") });
            EXPECT_FALSE(engine().engineRunning());
            EXPECT_FALSE(IsJournalOpen());
            EXPECT_EQ(power.calls, c.power);
            // Ending the program at the operator's wish sends no exception request to the host.
            EXPECT_TRUE(sink.sent.isEmpty());
            EXPECT_TRUE(programEnded());
        }
    }
}

// The program still ends, but the operator learns that the machine did not.
TEST_F(MenusTest, ARefusedPowerOffOrRestartIsToldToTheOperator)
{
    const struct
    {
        const char *item;
        const char *told;
    } cases[] = { { "restart", "The machine did not restart." }, { "shutdown", "The machine did not power off." } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        makeWindow();
        startEngine();
        // The power control turns the request down, so a second box follows the question.
        power.accepts = false;
        prompter.boxes.clear();
        prompter.answers = { Prompter::Yes };
        (QLatin1String(c.item) == QLatin1String("restart") ? window->mnuRestartMachine : window->mnuShutdownMachine)
            ->trigger();
        // An assertion, not an expectation, since at(1) below needs the second box to exist.
        ASSERT_EQ(prompter.boxes.size(), 2);
        EXPECT_EQ(prompter.boxes.at(1).text, QLatin1String(c.told));
        EXPECT_EQ(prompter.boxes.at(1).icon, Prompter::Icon::Exclamation);
        EXPECT_FALSE(engine().engineRunning());
        EXPECT_TRUE(programEnded());
    }
}

TEST_F(MenusTest, ClosingTheWindowAsksFirst)
{
    startEngine();
    prompter.answers = { Prompter::No };
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(engine().engineRunning());

    prompter.answers = { Prompter::Yes };
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(engine().engineRunning());
    // The window is closed a second time here; having ended once, it must not ask again.
    EXPECT_TRUE(programEnded());
}

TEST_F(MenusTest, StopRequestedBySystemEndsWithoutAsking)
{
    startEngine();
    OpenJournal();
    gSettings.DBConn->execute(QStringLiteral("DELETE FROM EVENT_LOG"), {}, QStringLiteral("test"));
    // Leaves the same event and closed journal as the Exit item, but shows no box and leaves the
    // machine's power alone.
    window->EndOnRequest();
    EXPECT_TRUE(prompter.boxes.isEmpty());
    EXPECT_EQ(events(), QStringList { QStringLiteral("I 999") });
    EXPECT_FALSE(engine().engineRunning());
    EXPECT_TRUE(programEnded());
    EXPECT_FALSE(IsJournalOpen());
    EXPECT_TRUE(power.calls.isEmpty());
}

// The log counts add up over the test: one start and no stop after the first run, two starts and
// one stop after the second. The engine is really started here, not just flagged.
TEST_F(MenusTest, RestartProgramStopsARunningEngineFirst)
{
    window->RunMenu->trigger();
    EXPECT_TRUE(engine().engineRunning());
    EXPECT_EQ(log.count(QStringLiteral("Done startengine")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Shutting down..")), 0);
    window->RunMenu->trigger();
    EXPECT_TRUE(engine().engineRunning());
    EXPECT_EQ(log.count(QStringLiteral("Shutting down..")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Done startengine")), 2);
    EXPECT_TRUE(prompter.boxes.isEmpty());
}

// A device setup window and the engine would drive one device at once.
TEST_F(MenusTest, DeviceSetupAndTheEngineExcludeEachOther)
{
    // Finds a setup window by what is on the screen: a visible top-level dialog, or null if there
    // is none. A dialog that was closed but not deleted does not count.
    const auto openSetup = [] {
        QDialog *open = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
                open = dialog;
        }
        return open;
    };
    const struct
    {
        const char *name;
        // A pointer to member, so that one table serves the new window made for each case.
        QAction *frmMain::*item;
    } cases[] = { { "scanner", &frmMain::mnuScannerSetup },
                  { "printer", &frmMain::mnuPrinterSetup },
                  { "card reader", &frmMain::mnuCardReaderSetup } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        makeWindow();
        prompter.boxes.clear();
        startEngine();
        (window.get()->*c.item)->trigger();
        // First direction: with the engine running the setup item is refused with a box and no
        // dialog appears.
        EXPECT_EQ(openSetup(), nullptr);
        ASSERT_EQ(prompter.boxes.size(), 1);
        EXPECT_EQ(prompter.boxes.at(0).text, QStringLiteral("No changes can be made while Application is running!"));

        window->HaltMenu->trigger();
        (window.get()->*c.item)->trigger();
        QDialog *setup = openSetup();
        ASSERT_NE(setup, nullptr);
        // Other direction: with the dialog open the Run item is refused and the engine stays
        // stopped.
        window->RunMenu->trigger();
        EXPECT_FALSE(engine().engineRunning());
        ASSERT_EQ(prompter.boxes.size(), 2);
        EXPECT_EQ(prompter.boxes.at(1).text, QStringLiteral("Close the device setup windows before the Application runs!"));

        setup->close();
        window->RunMenu->trigger();
        EXPECT_TRUE(engine().engineRunning());
        // This engine was really started, so it is stopped before the next case replaces the
        // window.
        engine().StopEngine();
        EXPECT_EQ(prompter.boxes.size(), 2);
    }
}

// The tick alone changes: with the engine stopped, the customer's window stays hidden for either
// setting.
TEST_F(MenusTest, ShowScreenWithTheEngineStoppedOnlyToggles)
{
    EXPECT_TRUE(window->mnuShowScreen->isChecked());
    window->mnuShowScreen->trigger();
    EXPECT_FALSE(window->mnuShowScreen->isChecked());
    EXPECT_FALSE(window->customerScreen().customerWindow().isVisible());
    window->mnuShowScreen->trigger();
    EXPECT_TRUE(window->mnuShowScreen->isChecked());
    EXPECT_FALSE(window->customerScreen().customerWindow().isVisible());
}

TEST_F(MenusTest, LogViewKeepsAboutTwoThousandCharacters)
{
    // Clears whatever was logged while the window came up, which would upset the exact count
    // below.
    window->ClearLogMenu_Click();
    // This string is never logged; it only proves the sum. "abc" with its line end is 5
    // characters, the filler 1994 plus 2, together 2001.
    QString text = QStringLiteral("abc\r\n");
    text += QString(2001 - text.size() - 2, QLatin1Char('x')) + QStringLiteral("\r\n");
    ASSERT_EQ(text.size(), 2001);
    // Fill the view with exactly that text, one line at a time.
    emit frmLogger::instance().NotifyEvent(QStringLiteral("abc"));
    emit frmLogger::instance().NotifyEvent(QString(2001 - 5 - 2, QLatin1Char('x')));
    emit frmLogger::instance().NotifyEvent(QStringLiteral("new"));
    // The box catches up with the log after a delay, so the test waits up to a second for the last
    // line.
    ASSERT_TRUE(waitUntil([&] { return window->txtLog->toPlainText().endsWith(QStringLiteral("new")); }, 1000));
    const QString shown = window->txtLog->toPlainText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("xxx")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\nnew")));
    // The "abc" line is gone. The box shows 1994 filler characters, one line break and "new", 1998
    // in all, as it has single-character breaks and no final one.
    EXPECT_EQ(shown.size(), 2001 - 5 - 2 + 1 + 3);
}

TEST_F(MenusTest, ToolsNotConfiguredAreNotOffered)
{
    EXPECT_FALSE(window->mnuTestContainer->isVisible());
    EXPECT_FALSE(window->mnuZarnTerminal->isVisible());
    EXPECT_FALSE(window->mnuShell->isVisible());
    EXPECT_FALSE(window->ViewEvent->isVisible());

    site.setIni(QStringLiteral("TOOLS"), QStringLiteral("Shell"), QStringLiteral("/bin/true"));
    // The settings take effect on the items when a window is made, so a new one is needed. Only
    // Shell was configured, and the other tool stays hidden.
    makeWindow();
    EXPECT_TRUE(window->mnuShell->isVisible());
    EXPECT_FALSE(window->mnuTestContainer->isVisible());
}

TEST_F(MenusTest, MissingToolFilesAreNamed)
{
    const QString program = site.path() + QStringLiteral("Tools/terminal");
    const QString settings = site.path() + QStringLiteral("Tools/zarn.trm");
    site.setIni(QStringLiteral("TOOLS"), QStringLiteral("TestContainer"), site.path() + QStringLiteral("nothere"));
    // Program and settings file share one entry. The program is created below but the settings
    // file is not, and the message then quotes the whole entry.
    site.setIni(QStringLiteral("TOOLS"), QStringLiteral("Terminal"), program + QLatin1Char(' ') + settings);
    QFile exe(program);
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.close();
    makeWindow();
    // An entry is enough for the item to be offered; whether the file exists is found out when it
    // is triggered.
    ASSERT_TRUE(window->mnuTestContainer->isVisible());

    window->mnuTestContainer->trigger();
    window->mnuZarnTerminal->trigger();
    ASSERT_EQ(prompter.boxes.size(), 2);
    EXPECT_EQ(prompter.boxes.at(0).title, QStringLiteral("Test Container"));
    EXPECT_EQ(prompter.boxes.at(0).text, QStringLiteral("File: ") + site.path() + QStringLiteral("nothere not found."));
    EXPECT_EQ(prompter.boxes.at(0).icon, Prompter::Icon::Exclamation);
    EXPECT_EQ(prompter.boxes.at(1).text, QStringLiteral("File: ") + program + QLatin1Char(' ') + settings + QStringLiteral(" not found."));
}

TEST_F(MenusTest, AToolThatFailsToStart)
{
    const QString program = site.path() + QStringLiteral("Tools/notexecutable");
    // The file exists but is created without execute permission, so it passes as found and fails
    // at the start, with a different message.
    QFile exe(program);
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.close();
    site.setIni(QStringLiteral("TOOLS"), QStringLiteral("TestContainer"), program);
    makeWindow();
    window->mnuTestContainer->trigger();
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.first().text, QStringLiteral("Program failed to run."));
}

} // namespace

namespace {

TEST_F(MenusTest, SystemConfigurationOpensTheMenuWithoutACard)
{
    startEngine();
    engine().SCFirstSeq = QStringLiteral("580461");
    window->mnuSysConfig->trigger();
    ASSERT_NE(mainMenu::current(), nullptr);
    EXPECT_TRUE(mainMenu::current()->isVisible());
    EXPECT_TRUE(mainMenu::current()->CMD_EXIT->isHidden());
    EXPECT_FALSE(mainMenu::current()->CMD_QUIT->isHidden());
    // Opening the menu from the console replaces the number of the earlier supervisor with zeros,
    // while the engine keeps running.
    EXPECT_EQ(engine().SCFirstSeq, QStringLiteral("000000"));
    EXPECT_TRUE(engine().engineRunning());
    delete mainMenu::current();
}

TEST_F(MenusTest, TheReportMenusOtherFunctionsOpenTheMaintenanceMenu)
{
    window->mnuSysConfig->trigger();
    mainMenu *menu = mainMenu::current();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->cmdOtherFunctions->isEnabled());
    menu->cmdOtherFunctions->click();
    frmSystemConfig *config = frmSystemConfig::current();
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(config->isVisible());
    // The maintenance menu takes the place of the supervisor menu, which returns once it is
    // closed.
    EXPECT_FALSE(menu->isVisible());

    // A new advertisement sequence reaches the player at once, from its first entry.
    config->cmdDefineScreenNo_Click();
    frmLoadMivSeq *sequence = SupervisorWindow<frmLoadMivSeq>::current();
    ASSERT_NE(sequence, nullptr);
    QFile picture(gSettings.AdsPath + QStringLiteral("04K.jpg"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.close();
    // The "4" typed here comes out as screen "04", matching the number in the picture's file name.
    sequence->txtScrnNo[0]->setText(QStringLiteral("4"));
    frmShowAdv &adverts = window->customerScreen().adverts();
    // Called before the OK click, so that position 0 below is the result of the new sequence being
    // taken over.
    adverts.ScrnSeq(3);
    sequence->cmdOk->click();
    // Guards the access to the second entry, where the number from the first field is expected.
    ASSERT_GE(adverts.sequence().size(), 2);
    EXPECT_EQ(adverts.sequence().at(1).screenNo, QStringLiteral("04"));
    EXPECT_EQ(adverts.currentPosition(), 0);
    EXPECT_TRUE(adverts.AdsAvailable);

    delete sequence;
    config->close();
    EXPECT_TRUE(menu->isVisible());
    delete config;
}

TEST_F(MenusTest, TheFirstSupervisorIsTheCardNumberOrNoneFromTheConsole)
{
    // The host is made before the card arrives and still gives the new number, so it looks the
    // number up in the engine at each call.
    MainSupervisorHost host(engine(), window->agent(), window->customerScreen());
    engine().machine().state = CustomerState(1001);
    // The number is the first six digits of the card text: 5804612912 gives 580461.
    engine().cardReaderEvents().mCardReader_CardInPosition({}, QStringLiteral("5804612912"), {}, 0);
    EXPECT_EQ(host.firstSupervisorNumber(), QStringLiteral("580461"));
    window->mnuSysConfig_Click();
    // After opening from the console the host gives an empty number, not six zeros.
    EXPECT_EQ(host.firstSupervisorNumber(), QString());
    delete mainMenu::current();
}

// The engine's call for the supervisor's menu opens it over the window.
TEST_F(MenusTest, UploaderStoppedForASupervisorOpensTheMenu)
{
    // State and next state are set before the event, which is handed straight to the engine's
    // handler as if the agent had sent it. The engine is marked as running so that its stop can be
    // seen.
    engine().machine().state = CustomerState(1100);
    engine().machine().NextState = CustomerState(1100);
    startEngine();
    engine().agentEvents().mAgent_UploaderEvt(QStringLiteral("907"));
    EXPECT_FALSE(engine().engineRunning());
    ASSERT_NE(mainMenu::current(), nullptr);
    EXPECT_TRUE(mainMenu::current()->isVisible());
}

} // namespace
