/*
 * Asks for a machine restart from the supervisor's windows while the fake power control refuses
 * it, once with the engine running and once with it stopped. Each round opens the windows, clears
 * the records, requests the restart, and then checks the engine calls, database, journal, message
 * box and closed windows.
 */
#include "SupervisorMaintenanceSite.h"

#include "kiosk/foundation/Journal.h"
#include "kiosk/maintenance/MachineRestart.h"
#include "tests/support/FakePowerControl.h"

#include <QPushButton>

namespace {

class MachineRestartTest : public SupervisorMaintenanceSite
{
protected:
    FakePowerControl power;
};

// A loading's restart that the system refuses: the kiosk goes on as the
// report menu's exit would have left it, its files open, and the supervisor
// learns that what was loaded still waits for a restart.
TEST_F(MachineRestartTest, ARefusedRestartLeavesTheKioskAsTheMenuWouldHave)
{
    power.accepts = false;
    for (const bool engineRan : { true, false }) {
        SCOPED_TRACE(engineRan ? "engine running" : "engine stopped");
        host.engineRunning = engineRan;
        mainMenu::showForSupervisor(host)->cmdOtherFunctions->click();
        ASSERT_TRUE(frmSystemConfig::current());
        // Opening the windows may leave records too, so they are emptied right before the call
        // under test.
        host.calls.clear();
        power.calls.clear();
        prompter.boxes.clear();
        exec(QStringLiteral("DELETE FROM EVENT_LOG"));
        // The journal is not emptied between the rounds; only what follows this point belongs to
        // the current one.
        const qsizetype start = journal().size();

        RestartMachineFromSupervisorWindows();

        EXPECT_EQ(power.calls, QStringList { QStringLiteral("reboot") });
        // An engine that ran is stopped and started again; one that was already stopped is left
        // alone.
        EXPECT_EQ(host.calls, engineRan ? QStringList({ QStringLiteral("StopEngine"), QStringLiteral("ReStartEngine") })
                                        : QStringList());
        ASSERT_TRUE(gSettings.DBConn);
        EXPECT_TRUE(gSettings.DBConn->isOpen());
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM EVENT_LOG WHERE EXCEP_CODE = '999'")).toInt(),
                  engineRan ? 1 : 0);
        EXPECT_TRUE(IsJournalOpen());
        EXPECT_TRUE(journalSince(start).endsWith(": The machine did not restart.\r\n"));
        EXPECT_TRUE(log.contains(
            QStringLiteral("The machine did not restart; what was loaded takes effect at its next start.")));
        ASSERT_EQ(prompter.boxes.size(), 1);
        EXPECT_EQ(prompter.boxes.first().text,
                  QStringLiteral("The machine did not restart.\r\nWhat was loaded takes effect at its next start."));
        EXPECT_EQ(prompter.boxes.first().icon, Prompter::Icon::Exclamation);
        // No event loop runs here, so windows waiting for their deferred deletion go only when
        // these events are sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(frmSystemConfig::current());
        EXPECT_FALSE(mainMenu::current());
    }
}

} // namespace
