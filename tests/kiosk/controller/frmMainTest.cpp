/*
 * Runs the supervisor's main window against a temporary site and checks its caption, command line
 * switches, log view and menu items, and the restart of the uploader through the maintenance side.
 * Switches take effect in Form_Load(), which the tests call by hand after building the window.
 * Starting the engine also starts the uploader, so the fixture points that at a harmless program.
 * Results that arrive through the event loop or from another process are polled with a time limit.
 */
#include "kiosk/controller/MainSupervisorHost.h"
#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/controller/frmMain.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/frmAgent.h"
#include "kiosk/host/queue/JoxUploadControl.h"
#include "kiosk/maintenance/StatusDecoder.h"
#include "kiosk/maintenance/SupervisorWindow.h"
#include "kiosk/maintenance/frmAbout.h"
#include "tests/support/RecordingPrompter.h"
#include "platform/WaitUntil.h"
#include "tests/support/TempSite.h"

#include <QAction>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Each test gets a fresh site. The uploader program is a static setting that would outlive the
// test, so TearDown() undoes it.
class frmMainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failure here keeps the test body from running. start() is tried only on a valid site.
        ASSERT_TRUE(site.isValid() && site.start()) << site.error().toStdString();
        // An engine start would start the uploader: a program that ends at once.
        JoxUploadControl::setUploaderProgram(QStringLiteral("/bin/true"));
    }
    void TearDown() override { JoxUploadControl::setUploaderProgram(QString()); }
    TempSite site;
};

TEST_F(frmMainTest, CaptionCarriesTheVersion)
{
    frmMain window(site.context());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("ZarnKiosk - Version ") + QStringLiteral(ZARN_VERSION));
}

TEST_F(frmMainTest, CommandLineSwitchesInAnyCase)
{
    struct Case
    {
        QStringList arguments;
        bool engineStarted;
        bool showScreen;
    };
    // The first argument is the program's own name; the switches follow in any order and any case.
    // "/NoScreen" with "/RUN" starts the engine and unticks the screen item.
    const Case cases[] = {
        { { QStringLiteral("ZarnKiosk") }, false, true },
        { { QStringLiteral("ZarnKiosk"), QStringLiteral("/run") }, true, true },
        { { QStringLiteral("ZarnKiosk"), QStringLiteral("/NoScreen"), QStringLiteral("/RUN") }, true, false },
        { { QStringLiteral("ZarnKiosk"), QStringLiteral("/NOSCREEN") }, false, false },
    };
    for (const Case &c : cases) {
        frmMain window(site.context());
        // Unticked before Form_Load(), because "/RUN" starts the engine inside that call and takes
        // over the online setting as it stands then.
        window.mnuHostOnline->setChecked(false);
        window.Form_Load(c.arguments);
        EXPECT_EQ(window.engineRunning(), c.engineStarted) << c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(window.mnuShowScreen->isChecked(), c.showScreen) << c.arguments.join(QLatin1Char(' ')).toStdString();
    }
}

TEST_F(frmMainTest, OfflineSwitchUnticksOnlineBeforeTheStart)
{
    for (const bool run : { false, true }) {
        frmMain window(site.context());
        QStringList arguments { QStringLiteral("ZarnKiosk"), QStringLiteral("/Offline") };
        if (run)
            arguments << QStringLiteral("/RUN");
        // KioskStatus is shared by all windows, so it is set to online in each pass; the false
        // expected below must then come from this start.
        KioskStatus::instance().flags.HostOnline = true;
        window.Form_Load(arguments);
        EXPECT_FALSE(window.mnuHostOnline->isChecked()) << run;
        EXPECT_EQ(window.engineRunning(), run);
        if (run) {
            EXPECT_FALSE(KioskStatus::instance().flags.HostOnline) << "the engine started offline";
        }
    }
    // A new window is ticked again, so the switch given to the earlier windows leaves nothing
    // behind.
    frmMain plain(site.context());
    EXPECT_TRUE(plain.mnuHostOnline->isChecked()) << "Online stays ticked without the switch";
}

TEST_F(frmMainTest, LogViewShowsEveryLoggerLine)
{
    frmMain window(site.context());
    frmLogger::instance().Info(QStringLiteral("hello from the log"));
    // The line need not be in the view when Info() returns, so the view is polled for up to 1000
    // ms.
    EXPECT_TRUE(waitUntil([&] { return window.txtLog->toPlainText().endsWith(QStringLiteral(":hello from the log")); },
                          1000));
}

TEST_F(frmMainTest, MachineStatusOpensAndUnloadsTheStatusWindow)
{
    frmMain window(site.context());
    window.MachineStatusMenu->trigger();
    EXPECT_TRUE(window.MachineStatusMenu->isChecked());
    // A QPointer turns null when the window is deleted, which lets the test tell an unloaded
    // window from one that is merely hidden.
    QPointer<StatusDecoder> decoder = SupervisorWindow<StatusDecoder>::current();
    ASSERT_TRUE(decoder);
    EXPECT_TRUE(decoder->isVisible());

    window.MachineStatusMenu->trigger();
    EXPECT_FALSE(window.MachineStatusMenu->isChecked());
    EXPECT_TRUE(decoder.isNull());

    // Closed by its own close box, the item is unticked with it.
    window.MachineStatusMenu->trigger();
    decoder = SupervisorWindow<StatusDecoder>::current();
    ASSERT_TRUE(decoder);
    decoder->close();
    // close() leaves the deletion to a posted event. No event loop runs here to deliver it, so it
    // is sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(decoder.isNull());
    EXPECT_FALSE(window.MachineStatusMenu->isChecked());
}

TEST_F(frmMainTest, AboutOpensTheAboutBoxWhoseSystemInfoIsTheConfiguredTool)
{
    RecordingPrompter prompter;
    frmMain window(site.context());
    const QList<QAction *> actions = window.findChildren<QAction *>();
    QAction *about = nullptr;
    // The action is found by its exact menu text, including the ampersand of the shortcut, so
    // changing that text breaks the search.
    for (QAction *action : actions) {
        if (action->text() == QStringLiteral("&About.."))
            about = action;
    }
    ASSERT_TRUE(about);
    about->trigger();
    QPointer<frmAbout> box = SupervisorWindow<frmAbout>::current();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    // The site configures no system information tool.
    box->cmdSysInfo->click();
    // Stops the test before boxes[0] is read if no message box was recorded.
    ASSERT_EQ(prompter.boxes.size(), 1);
    EXPECT_EQ(prompter.boxes[0].text, QStringLiteral("System Information Is Unavailable At This Time"));
    delete box.data();
}

// Maintenance stops the engine but not the uploader: a new machine id
// restarts a running uploader all the same, so that it sends the new id.
TEST_F(frmMainTest, ANewMachineIdRestartsTheRunningUploaderWithTheEngineStopped)
{
    const QString starts = site.path() + QStringLiteral("uploader-starts");
    const QString script = site.path() + QStringLiteral("zarnUpload");
    QFile program(script);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\necho started >> '" + starts.toLocal8Bit() + "'\n");
    // Closed before it is run, so that the script is complete on disk and no longer open for
    // writing when the system executes it.
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    JoxUploadControl::setUploaderProgram(script);
    // Until the script has run for the first time its file does not exist, which counts as 0
    // starts.
    const auto startCount = [&starts] {
        QFile file(starts);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    };

    frmMain window(site.context());
    window.mnuHostOnline->setChecked(false);
    window.Form_Load({ QStringLiteral("ZarnKiosk"), QStringLiteral("/RUN") });
    ASSERT_TRUE(window.engineRunning());
    // The first start must be on record before going on, or a late one could be taken for the
    // restart.
    ASSERT_TRUE(waitUntil([&] { return startCount() == 1; }, 5000));
    window.engine().StopEngine();
    ASSERT_FALSE(window.engineRunning());
    frmAgent *agent = &window.agent();
    ASSERT_FALSE(agent->UploaderHalted);

    // The uploader answers the stop request at once.
    QTimer answer;
    // Plays the uploader's side of the stop request. The timer repeats, so an answer still comes
    // if the flag is cleared after the first tick; it needs events to be processed while
    // restartUploader() waits.
    QObject::connect(&answer, &QTimer::timeout, [agent] { agent->UploaderHalted = true; });
    answer.start(20);
    MainSupervisorHost maintenance(window.engine(), window.agent(), window.customerScreen());
    maintenance.restartUploader();
    // Stopped before the checks, since another tick would set UploaderHalted again and spoil the
    // last one.
    answer.stop();
    EXPECT_TRUE(waitUntil([&] { return startCount() == 2; }, 5000)) << "the uploader was not started again";
    EXPECT_FALSE(agent->UploaderHalted);
}

} // namespace
