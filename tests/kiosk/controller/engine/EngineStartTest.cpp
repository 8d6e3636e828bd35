/*
 * Runs the engine's bring-up on fake devices and checks the exceptions, log lines, timers and
 * armed state that come out of it. A test first sets how the devices behave, then calls RevEngine
 * or StartEngine. Zero-delay timers queued beforehand or by the scanner's onInit fire while the
 * bring-up waits for the scanner, so a report or a stop lands in the middle of that call.
 * Exceptions are read back from EVENT_LOG afterwards, while log lines are caught as they are
 * emitted, so watchLog has to come before the call.
 */
#include "tests/kiosk/controller/engine/EngineFixture.h"

#include "kiosk/foundation/NamedValues.h"

#include <QTimer>

namespace {

class EngineStartTest : public EngineFixture
{
};

// What the bring-up finds decides the exceptions and the state it arms.
TEST_F(EngineStartTest, BringUpOutcomes)
{
    struct Case
    {
        const char *name;
        bool scannerUp;
        bool pocket4Full;
        bool onlineTeskFailed;
        QStringList exceptions;
        qint32 armed;
    };
    // The card reader and the printer have no device here: each bring-up
    // warns about both and reports the card reader (its failure event 2042,
    // then 2024), without a fault.
    const Case cases[] = {
        { "printer and card reader fail only", true, false, false, { "H 2042", "H 2024" }, 1001 },
        { "scanner fails", false, false, false, { "H 2136", "H 2042", "H 2024", "S 2211" }, 100 },
        // The pocket bookkeeping reports the full pocket itself (2233).
        { "pocket 4 full", true, true, false, { "H 2233", "H 2042", "H 2024", "S 2211" }, 100 },
        { "online with the card host failed", true, true, true, { "H 2233", "H 2042", "H 2024", "S 2211" }, 99 },
    };
    absentCardReader();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        execute(QStringLiteral("DELETE FROM EVENT_LOG"));
        // Written for both values, so a row does not inherit the pocket of the row before it.
        execute(QStringLiteral("UPDATE CHQBIN SET BIN_FULL = ? WHERE BIN_NO = 4"), { c.pocket4Full ? 1 : 0 });
        main->setFirstScannerReportLimit(5000);
        if (c.scannerUp)
            reportingScanner();
        else
            absentScanner();
        // Rows three and four differ in this pair alone and record the same exceptions. What
        // separates them is the armed state: 99 with the card host failed, 100 without, although
        // pocket 4 is full in both.
        KioskStatus::instance().flags.HostOnline = c.onlineTeskFailed;
        agent.TeskFailed = c.onlineTeskFailed;
        // From state 0 the bring-up arms a state to follow; from state 9 without a fault it would
        // leave NextState as it is.
        main->machine().state = CustomerState(0);
        watchLog();
        main->RevEngine();
        KioskStatus::instance().flags.HostOnline = false;

        QStringList expected;
        for (const QString &e : c.exceptions)
            expected << e;
        EXPECT_EQ(exceptions(), expected);
        // The state is armed, not yet entered: the timer runs with a count of 1.
        EXPECT_EQ(stateNumber(main->machine().NextState), c.armed);
        EXPECT_TRUE(main->machine().Timer1->isActive());
        EXPECT_EQ(main->machine().timeoutCount(), 1);
        EXPECT_FALSE(main->health().bMachineFault());
        EXPECT_TRUE(main->tmrKeepAlive->isActive());
        EXPECT_EQ(main->tmrKeepAlive->interval(), 60000);
        EXPECT_TRUE(logged(QStringLiteral("Serial printer is not working.")));
        EXPECT_TRUE(logged(QStringLiteral("Card Reader is not working.")));
        EXPECT_EQ(logged(QStringLiteral("Bin 4 is full (Software @ RevEngine).")), c.pocket4Full);
        EXPECT_EQ(logged(QStringLiteral("DAVImage is not initialise.")), !c.scannerUp);
        // The queue is not emptied between the rows, so the row that queues something has to stay
        // last.
        EXPECT_EQ(agent.sendQueue().count() > 0, c.onlineTeskFailed);
        main->StopEngine();
        // Cleared after the stop, so that lines logged by stopping do not count for the next row.
        logLines.clear();
        agent.TeskFailed = false;
    }
}

TEST_F(EngineStartTest, SilentScannerEndsTheWaitAsAFailedStart)
{
    // The scanner comes up but never reports.
    devices.scanner.comesUp = true;
    absentCardReader();
    main->setFirstScannerReportLimit(200);
    watchLog();
    main->RevEngine();
    EXPECT_FALSE(main->bAwaitDeviceReply);
    EXPECT_FALSE(main->health().bScannerOK());
    EXPECT_TRUE(logged(QStringLiteral("No first report from the scanner within")));
    // The scanner's 2136 comes after the card reader's codes here, because its failure is known
    // when the wait runs out. A scanner that fails at once records it first.
    EXPECT_EQ(exceptions(), QStringList({ QStringLiteral("H 2042"), QStringLiteral("H 2024"), QStringLiteral("H 2136"),
                                      QStringLiteral("S 2211") }));
    EXPECT_EQ(stateNumber(main->machine().NextState), 100);
}

TEST_F(EngineStartTest, StopDuringTheBringUpAbandonsIt)
{
    devices.scanner.comesUp = true;
    main->setFirstScannerReportLimit(30000);
    watchLog();
    // Queued before the bring-up, this runs when RevEngine lets events through. The long limit
    // above keeps the wait from ending by itself first.
    QTimer::singleShot(0, main.get(), [this] { main->StopEngine(); });
    main->RevEngine();
    EXPECT_FALSE(main->EngineIsRunning);
    EXPECT_TRUE(logged(QStringLiteral("Engine stopped during the device bring-up.")));
    EXPECT_FALSE(main->machine().Timer1->isActive());
    EXPECT_FALSE(main->tmrKeepAlive->isActive());
    EXPECT_FALSE(main->tmrAccInfoFile->isActive());
    EXPECT_EQ(main->mScanner, nullptr);
    EXPECT_EQ(devices.scanner.events(), nullptr) << "the engine hears the scanner no more";
    // Neither the out-of-service exception nor a state followed.
    EXPECT_FALSE(exceptions().contains(QStringLiteral("S 2211")));
    EXPECT_EQ(stateNumber(main->machine().NextState), 0);
}

TEST_F(EngineStartTest, StartKeepsAStoredCutOffAutoUp)
{
    absentScanner();
    // Stored before the start, so a start that wrote a value of its own would show.
    SetNVR(QStringLiteral("CutOffAutoUp"), QStringLiteral("45"));
    main->StartEngine();
    EXPECT_EQ(GetNVR(QStringLiteral("CutOffAutoUp")), QStringLiteral("45"));
}

TEST_F(EngineStartTest, RevEngineInAnotherStateWithoutFaultKeepsTheState)
{
    reportingScanner();
    main->SendTimeout(CustomerState(9));
    entered.clear();
    // Entering state 9 can leave a countdown behind. Stopping it and pinning NextState makes a
    // later change the work of RevEngine.
    main->machine().Timer1->stop();
    main->machine().NextState = CustomerState(9);
    main->RevEngine();
    EXPECT_EQ(stateNumber(main->machine().state), 9);
    EXPECT_EQ(stateNumber(main->machine().NextState), 9);
    EXPECT_FALSE(main->machine().Timer1->isActive());
}

TEST_F(EngineStartTest, StopOnAStoppedEngineDoesNothing)
{
    watchLog();
    main->StopEngine();
    EXPECT_TRUE(logLines.isEmpty());
}

} // namespace
