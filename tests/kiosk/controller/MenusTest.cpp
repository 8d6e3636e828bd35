#include "tests/kiosk/controller/events/EventsFixture.h"

#include "kiosk/controller/MainSupervisorHost.h"
#include "kiosk/controller/frmBScreen.h"
#include "kiosk/controller/frmMain.h"
#include "kiosk/controller/frmShowAdv.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/maintenance/SupervisorWindow.h"
#include "kiosk/maintenance/frmLoadMivSeq.h"
#include "kiosk/maintenance/frmSystemConfig.h"
#include "kiosk/supervisor/mainMenu.h"
#include "kiosk/supervisor/reportView.h"
#include "platform/WaitUntil.h"

#include <QPushButton>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The main window over the recording engine of EventsFixture.
class MenusTest : public EventsFixture
{
protected:
    void makeMain() override
    {
        window.reset();
        EventsFixture::makeMain();
        window = std::make_unique<frmMain>(*main);
    }
    void TearDown() override
    {
        // A supervisor menu a test opened goes with it.
        delete mainMenu::current();
        window.reset();
        frmShowAdv::releaseInstance();
        frmBScreen::releaseInstance();
        EventsFixture::TearDown();
    }
    void startEngine() { main->EngineIsRunning = true; }

    std::unique_ptr<frmMain> window;
};

TEST_F(MenusTest, OnlineRefusedWhileTheEngineRuns)
{
    startEngine();
    const bool before = window->mnuHostOnline->isChecked();
    window->mnuHostOnline->trigger();
    EXPECT_EQ(window->mnuHostOnline->isChecked(), before);
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.first().text, QStringLiteral("No changes can be made while Application is running!"));

    window->HaltMenu->trigger();
    EXPECT_EQ(main->calls, QStringList { QStringLiteral("StopEngine") });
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
            makeMain();
            main->setAgent(&agent);
            startEngine();
            OpenJournal();
            power.calls.clear();
            prompter.boxes.clear();
            prompter.answers = { yes ? Prompter::Yes : Prompter::No };
            gSettings.DBConn->execute(QStringLiteral("DELETE FROM EVENT_LOG"), {}, QStringLiteral("test"));
            QAction *action = QLatin1String(c.item) == QLatin1String("exit")      ? window->ExitMenu
                              : QLatin1String(c.item) == QLatin1String("restart") ? window->mnuRestartMachine
                                                                                  : window->mnuShutdownMachine;
            action->trigger();
            ASSERT_EQ(prompter.boxes.size(), 1);
            EXPECT_EQ(prompter.boxes.first().text, QLatin1String(c.question));
            if (!yes) {
                EXPECT_TRUE(main->calls.isEmpty());
                EXPECT_TRUE(power.calls.isEmpty());
                EXPECT_TRUE(IsJournalOpen());
                continue;
            }
            // The event is recorded first, the journal closed before the machine goes.
            EXPECT_EQ(events(), QStringList { QStringLiteral("I 999") });
            EXPECT_EQ(main->calls, QStringList({ QStringLiteral("StopEngine"), QStringLiteral("EndProgram") }));
            EXPECT_FALSE(IsJournalOpen());
            EXPECT_EQ(power.calls, c.power);
            EXPECT_TRUE(sink.sent.isEmpty());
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
        makeMain();
        main->setAgent(&agent);
        startEngine();
        power.accepts = false;
        prompter.boxes.clear();
        prompter.answers = { Prompter::Yes };
        (QLatin1String(c.item) == QLatin1String("restart") ? window->mnuRestartMachine : window->mnuShutdownMachine)
            ->trigger();
        ASSERT_EQ(prompter.boxes.size(), 2);
        EXPECT_EQ(prompter.boxes.at(1).text, QLatin1String(c.told));
        EXPECT_EQ(prompter.boxes.at(1).icon, Prompter::Icon::Exclamation);
        EXPECT_EQ(main->calls, QStringList({ QStringLiteral("StopEngine"), QStringLiteral("EndProgram") }));
    }
}

TEST_F(MenusTest, ClosingTheWindowAsksFirst)
{
    startEngine();
    prompter.answers = { Prompter::No };
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(main->calls.isEmpty());
    EXPECT_TRUE(main->engineRunning());

    prompter.answers = { Prompter::Yes };
    EXPECT_TRUE(window->close());
    EXPECT_EQ(main->calls, QStringList({ QStringLiteral("StopEngine"), QStringLiteral("EndProgram") }));
}

TEST_F(MenusTest, StopRequestedBySystemEndsWithoutAsking)
{
    main->setAgent(&agent);
    startEngine();
    OpenJournal();
    gSettings.DBConn->execute(QStringLiteral("DELETE FROM EVENT_LOG"), {}, QStringLiteral("test"));
    window->EndOnRequest();
    EXPECT_TRUE(prompter.boxes.isEmpty());
    EXPECT_EQ(events(), QStringList { QStringLiteral("I 999") });
    EXPECT_EQ(main->calls, QStringList({ QStringLiteral("StopEngine"), QStringLiteral("EndProgram") }));
    EXPECT_FALSE(IsJournalOpen());
    EXPECT_TRUE(power.calls.isEmpty());
}

TEST_F(MenusTest, RestartProgramStopsARunningEngineFirst)
{
    window->RunMenu->trigger();
    EXPECT_EQ(main->calls, QStringList { QStringLiteral("StartEngine") });
    main->calls.clear();
    startEngine();
    window->RunMenu->trigger();
    EXPECT_EQ(main->calls, QStringList({ QStringLiteral("StopEngine"), QStringLiteral("StartEngine") }));
    EXPECT_TRUE(prompter.boxes.isEmpty());
}

// A device setup window and the engine would drive one device at once.
TEST_F(MenusTest, DeviceSetupAndTheEngineExcludeEachOther)
{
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
        QAction *frmMain::*item;
    } cases[] = { { "scanner", &frmMain::mnuScannerSetup },
                  { "printer", &frmMain::mnuPrinterSetup },
                  { "card reader", &frmMain::mnuCardReaderSetup } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        makeMain();
        main->setAgent(&agent);
        prompter.boxes.clear();
        startEngine();
        (window.get()->*c.item)->trigger();
        EXPECT_EQ(openSetup(), nullptr);
        ASSERT_EQ(prompter.boxes.size(), 1);
        EXPECT_EQ(prompter.boxes.at(0).text, QStringLiteral("No changes can be made while Application is running!"));

        window->HaltMenu->trigger();
        (window.get()->*c.item)->trigger();
        QDialog *setup = openSetup();
        ASSERT_NE(setup, nullptr);
        main->calls.clear();
        window->RunMenu->trigger();
        EXPECT_TRUE(main->calls.isEmpty());
        ASSERT_EQ(prompter.boxes.size(), 2);
        EXPECT_EQ(prompter.boxes.at(1).text, QStringLiteral("Close the device setup windows before the Application runs!"));

        setup->close();
        window->RunMenu->trigger();
        EXPECT_EQ(main->calls, QStringList { QStringLiteral("StartEngine") });
        EXPECT_EQ(prompter.boxes.size(), 2);
    }
}

TEST_F(MenusTest, ShowScreenWithTheEngineStoppedOnlyToggles)
{
    EXPECT_TRUE(window->mnuShowScreen->isChecked());
    window->mnuShowScreen->trigger();
    EXPECT_FALSE(window->mnuShowScreen->isChecked());
    EXPECT_FALSE(frmBScreen::instance().isVisible());
    window->mnuShowScreen->trigger();
    EXPECT_TRUE(window->mnuShowScreen->isChecked());
    EXPECT_FALSE(frmBScreen::instance().isVisible());
}

TEST_F(MenusTest, LogViewKeepsAboutTwoThousandCharacters)
{
    window->ClearLogMenu_Click();
    QString text = QStringLiteral("abc\r\n");
    text += QString(2001 - text.size() - 2, QLatin1Char('x')) + QStringLiteral("\r\n");
    ASSERT_EQ(text.size(), 2001);
    // Fill the view with exactly that text, one line at a time.
    emit frmLogger::instance().NotifyEvent(QStringLiteral("abc"));
    emit frmLogger::instance().NotifyEvent(QString(2001 - 5 - 2, QLatin1Char('x')));
    emit frmLogger::instance().NotifyEvent(QStringLiteral("new"));
    ASSERT_TRUE(waitUntil([&] { return window->txtLog->toPlainText().endsWith(QStringLiteral("new")); }, 1000));
    const QString shown = window->txtLog->toPlainText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("xxx")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("\nnew")));
    EXPECT_EQ(shown.size(), 2001 - 5 - 2 + 1 + 3);
}

TEST_F(MenusTest, ToolsNotConfiguredAreNotOffered)
{
    EXPECT_FALSE(window->mnuTestContainer->isVisible());
    EXPECT_FALSE(window->mnuZarnTerminal->isVisible());
    EXPECT_FALSE(window->mnuShell->isVisible());
    EXPECT_FALSE(window->ViewEvent->isVisible());

    site.setIni(QStringLiteral("TOOLS"), QStringLiteral("Shell"), QStringLiteral("/bin/true"));
    makeMain();
    EXPECT_TRUE(window->mnuShell->isVisible());
    EXPECT_FALSE(window->mnuTestContainer->isVisible());
}

TEST_F(MenusTest, MissingToolFilesAreNamed)
{
    const QString program = site.path() + QStringLiteral("Tools/terminal");
    const QString settings = site.path() + QStringLiteral("Tools/zarn.trm");
    site.setIni(QStringLiteral("TOOLS"), QStringLiteral("TestContainer"), site.path() + QStringLiteral("nothere"));
    site.setIni(QStringLiteral("TOOLS"), QStringLiteral("Terminal"), program + QLatin1Char(' ') + settings);
    QFile exe(program);
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.close();
    makeMain();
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
    QFile exe(program);
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.close();
    site.setIni(QStringLiteral("TOOLS"), QStringLiteral("TestContainer"), program);
    makeMain();
    window->mnuTestContainer->trigger();
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes.first().text, QStringLiteral("Program failed to run."));
}

} // namespace

namespace {

TEST_F(MenusTest, SystemConfigurationOpensTheMenuWithoutACard)
{
    main->EngineIsRunning = true;
    main->SCFirstSeq = QStringLiteral("580461");
    window->mnuSysConfig->trigger();
    ASSERT_NE(mainMenu::current(), nullptr);
    EXPECT_TRUE(mainMenu::current()->isVisible());
    EXPECT_TRUE(mainMenu::current()->CMD_EXIT->isHidden());
    EXPECT_FALSE(mainMenu::current()->CMD_QUIT->isHidden());
    EXPECT_EQ(main->SCFirstSeq, QStringLiteral("000000"));
    EXPECT_TRUE(main->calls.isEmpty());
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
    EXPECT_FALSE(menu->isVisible());

    // A new advertisement sequence reaches the player at once, from its first entry.
    config->cmdDefineScreenNo_Click();
    frmLoadMivSeq *sequence = SupervisorWindow<frmLoadMivSeq>::current();
    ASSERT_NE(sequence, nullptr);
    QFile picture(gSettings.AdsPath + QStringLiteral("04K.jpg"));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.close();
    sequence->txtScrnNo[0]->setText(QStringLiteral("4"));
    frmShowAdv::instance().ScrnSeq(3);
    sequence->cmdOk->click();
    ASSERT_GE(frmShowAdv::instance().sequence().size(), 2);
    EXPECT_EQ(frmShowAdv::instance().sequence().at(1).screenNo, QStringLiteral("04"));
    EXPECT_EQ(frmShowAdv::instance().currentPosition(), 0);
    EXPECT_TRUE(gFlags.AdsAvailable);

    delete sequence;
    config->close();
    EXPECT_TRUE(menu->isVisible());
    delete config;
}

TEST_F(MenusTest, TheFirstSupervisorIsTheCardNumberOrNoneFromTheConsole)
{
    MainSupervisorHost host(*main);
    main->CardInfo.SupervisorId1 = QStringLiteral("580461");
    main->CardInfo.SupervisorId2 = QStringLiteral("2912");
    main->putInState(1001);
    main->cardResult = QStringLiteral("SUSER");
    main->mCardReader_CardInPosition({}, {}, {}, 0);
    EXPECT_EQ(host.firstSupervisorNumber(), QStringLiteral("580461"));
    window->mnuSysConfig_Click();
    EXPECT_EQ(host.firstSupervisorNumber(), QString());
    delete mainMenu::current();
}

// The engine's call for the supervisor's menu opens it over the window.
TEST_F(MenusTest, UploaderStoppedForASupervisorOpensTheMenu)
{
    main->putInState(1100);
    main->EngineIsRunning = true;
    main->mAgent_UploaderEvt(QStringLiteral("907"));
    EXPECT_EQ(main->calls, QStringList { QStringLiteral("StopEngine") });
    ASSERT_NE(mainMenu::current(), nullptr);
    EXPECT_TRUE(mainMenu::current()->isVisible());
}

} // namespace
