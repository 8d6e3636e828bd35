/*
 * Drives the keep-alive tick and the Timer2 time-out by calling their handlers directly, so the
 * tests do not wait for real time to pass. A test puts the controller in a numbered state, sets
 * the clock or the stored settings, ticks, and then reads what was left behind in the power and
 * engine calls, screens, log, journal, events and shutdown mark. The hour last handled, the tick
 * count and the mark carry over between ticks, so the number and order of ticks matter. The last
 * three tests cover Timer2, which device replies and image waits share.
 */
#include "tests/kiosk/controller/events/EventsFixture.h"

#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/TransactionRecords.h"

#include <QFile>
#include <QRegularExpression>
#include <QTimer>

namespace {

class KeepAliveTest : public EventsFixture
{
protected:
    // A file that cannot be opened reads as empty text, so a search for a line in it finds
    // nothing.
    QString journal() const
    {
        QFile file(CurrentJournalPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Deletes the row instead of storing another value, because a missing mark and "N" differ:
    // with "N" the restart goes ahead, without a row it does not.
    void forgetShutdownMark()
    {
        gSettings.DBConn->execute(QStringLiteral("DELETE FROM TEMP_TABLE WHERE NAME = ?"),
                                  { QStringLiteral("ZARNSCSHUTDOWN") }, QStringLiteral("test"));
    }
};

// Sunday 1 March 2026; DownDay digits count 1 for Sunday.
TEST_F(KeepAliveTest, ScheduledShutdownWindowTable)
{
    struct Case
    {
        const char *name;
        qint32 state;
        QDateTime now;
        const char *downDay;
        const char *downTime;
        const char *mark; // nullptr: no ZARNSCSHUTDOWN value at all
        bool restarts;
    };
    const QDate sunday(2026, 3, 1);
    // The window runs from DownTime to 30 minutes later with both ends left out: for 22:00, the
    // times 22:00:30 and 22:29:59 restart, 22:00:00 and 22:30:00 do not. DownDay may hold several
    // digits: "17" means Sunday and Saturday, and sunday.addDays(6) is Saturday 7 March, digit 7.
    const Case cases[] = {
        { "idle, inside the window", 1001, QDateTime(sunday, QTime(22, 0, 30)), "1", "22:00", "N", true },
        { "start of the window excluded", 1001, QDateTime(sunday, QTime(22, 0, 0)), "1", "22:00", "N", false },
        { "end of the window excluded", 1001, QDateTime(sunday, QTime(22, 30, 0)), "1", "22:00", "N", false },
        { "last second of the window", 1002, QDateTime(sunday, QTime(22, 29, 59)), "1", "22:00", "N", true },
        { "another weekday", 1001, QDateTime(sunday.addDays(1), QTime(22, 0, 30)), "1", "22:00", "N", false },
        { "Saturday of Sunday and Saturday", 1, QDateTime(sunday.addDays(6), QTime(22, 0, 30)), "17", "22:00", "N",
          true },
        { "already done today", 1001, QDateTime(sunday, QTime(22, 0, 30)), "1", "22:00", "Y", false },
        { "mark missing", 1001, QDateTime(sunday, QTime(22, 0, 30)), "1", "22:00", nullptr, false },
        { "no day set", 1001, QDateTime(sunday, QTime(22, 0, 30)), "", "22:00", "N", false },
        { "no time set", 1001, QDateTime(sunday, QTime(22, 0, 30)), "1", "", "N", false },
        { "a customer is served", 26, QDateTime(sunday, QTime(22, 0, 30)), "1", "22:00", "N", false },
        { "out of service", 53, QDateTime(sunday, QTime(22, 0, 30)), "1", "22:00", "N", true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        power.calls.clear();
        makeMain();
        engineStarted();
        // Drops the calls made while the engine started, since the list is later compared whole:
        // just endProgram for a restart, otherwise empty.
        engineHost.calls.clear();
        putInState(c.state);
        clock.set(c.now);
        gSettings.DownDay = QLatin1String(c.downDay);
        gSettings.DownTime = QLatin1String(c.downTime);
        if (c.mark)
            SetNVR(QStringLiteral("ZARNSCSHUTDOWN"), QLatin1String(c.mark));
        else
            forgetShutdownMark();

        // The restart comes on the tenth tick, not as soon as the conditions are met. Nine ticks
        // must leave the power alone in each row.
        for (int tick = 1; tick <= 9; ++tick)
            main->tmrKeepAlive_Timer();
        EXPECT_TRUE(power.calls.isEmpty());
        main->tmrKeepAlive_Timer();

        if (c.restarts) {
            EXPECT_EQ(power.calls, QStringList { QStringLiteral("reboot") });
            // The engine stopped, then the program ended.
            EXPECT_FALSE(main->engineRunning());
            EXPECT_EQ(engineHost.calls, QStringList { QStringLiteral("endProgram") });
            EXPECT_EQ(GetNVR(QStringLiteral("ZARNSCSHUTDOWN")), QStringLiteral("Y"));
            EXPECT_TRUE(log.contains(QStringLiteral("Miv schedule shutdown ..")));
            EXPECT_TRUE(events().contains(QStringLiteral("I 999")));
            // The shut-down screen shows for the nine ticks before, except
            // out of service, where it is refused and the screen stays.
            EXPECT_EQ(entered.count(98), c.state == 53 ? 0 : 9);
        } else {
            EXPECT_TRUE(power.calls.isEmpty());
            EXPECT_EQ(entered.count(98), 0);
            EXPECT_TRUE(main->engineRunning());
            EXPECT_TRUE(engineHost.calls.isEmpty());
        }
    }
}

// Nobody is at the console to take the program's end for the machine's: the
// kiosk comes back and serves, and the day's mark keeps it from trying again.
TEST_F(KeepAliveTest, ARefusedScheduledRestartStartsTheEngineAgain)
{
    SP.strMachID = QStringLiteral("0001");
    // The reboot request is still recorded in power.calls, but it is refused.
    power.accepts = false;
    // The operator started the engine off line.
    engineHost.online = false;
    engineStarted();
    putInState(1001);
    clock.set(QDateTime(QDate(2026, 3, 1), QTime(22, 0, 30)));
    gSettings.DownDay = QStringLiteral("1");
    gSettings.DownTime = QStringLiteral("22:00");
    SetNVR(QStringLiteral("ZARNSCSHUTDOWN"), QStringLiteral("N"));
    for (int tick = 1; tick <= 10; ++tick)
        main->tmrKeepAlive_Timer();

    EXPECT_EQ(power.calls, QStringList { QStringLiteral("reboot") });
    // The engine stopped and started again; the program did not end.
    const QStringList engineLines = log.lines.filter(QRegularExpression(QStringLiteral("Shutting down|Done startengine")));
    // Both patterns are filtered from one list, so the positions prove the order, stop before
    // start. The ASSERT keeps at(0) and at(1) within the list.
    ASSERT_EQ(engineLines.size(), 2);
    EXPECT_TRUE(engineLines.at(0).endsWith(QStringLiteral("Shutting down..")));
    EXPECT_TRUE(engineLines.at(1).endsWith(QStringLiteral("Done startengine")));
    EXPECT_TRUE(main->engineRunning());
    EXPECT_FALSE(engineHost.calls.contains(QStringLiteral("endProgram")));
    EXPECT_TRUE(log.contains(QStringLiteral(
        "The machine did not restart at its scheduled shutdown; the program starts again.")));
    EXPECT_TRUE(IsJournalOpen());
    EXPECT_TRUE(journal().contains(QStringLiteral("Miv 0001 did not restart at ")));
    EXPECT_EQ(GetNVR(QStringLiteral("ZARNSCSHUTDOWN")), QStringLiteral("Y"));

    putInState(1001);
    // 22:00:30 plus 60 seconds is 22:01:30, still inside the window.
    clock.advanceSecs(60);
    main->tmrKeepAlive_Timer();
    EXPECT_EQ(power.calls.size(), 1);
}

TEST_F(KeepAliveTest, TheDailyHousekeepingChecksTheDatabaseAndADamagedOneTakesTheKioskOutOfService)
{
    // SQLite's ANALYZE keeps its statistics in sqlite_stat1, so a count above 0 shows that it has
    // covered the table.
    const auto statisticsOf = [](const QString &table) {
        return gSettings.DBConn->query(QStringLiteral("SELECT COUNT(*) FROM sqlite_stat1 WHERE tbl = ?"), { table })
            .field(0)
            .toInt();
    };
    // ANALYZE stores nothing for an empty table, so EVENT_LOG needs a row before the count can
    // rise.
    ASSERT_FALSE(gSettings.DBConn
                     ->query(QStringLiteral("INSERT INTO EVENT_LOG (MACH_ID, HEAD_ID, DT, SEVE_LEVEL, EXCEP_CODE) "
                                            "VALUES ('0001', 1, '2026-03-01', 'T', '13')"))
                     .isFailed());
    EXPECT_EQ(statisticsOf(QStringLiteral("EVENT_LOG")), 0);
    putInState(1001);
    // Hourly work runs when the clock's hour differs from LastHour: "03" against 04:00:30 makes
    // this the first tick of hour 04.
    main->LastHour = QStringLiteral("03");
    clock.set(QDateTime(QDate(2026, 3, 2), QTime(4, 0, 30)));
    main->tmrKeepAlive_Timer();
    EXPECT_EQ(main->LastHour, QStringLiteral("04"));
    EXPECT_TRUE(main->bDBValueOK);
    EXPECT_EQ(entered.count(53), 0);
    // A sound file gets the statistics the reports' plans are chosen by.
    EXPECT_GT(statisticsOf(QStringLiteral("EVENT_LOG")), 0);

    // The connection is closed before the page is damaged and opened again afterwards, so that the
    // later check reads the file and not pages cached earlier.
    gSettings.DBConn->close();
    ASSERT_TRUE(site.corruptTablePage(QStringLiteral("TRANS_HEAD")));
    ASSERT_TRUE(gSettings.DBConn->open(gSettings.DatabaseFile));
    // Only the housekeeping hour checks the file.
    main->LastHour = QStringLiteral("02");
    // The hour changes here too, from 02 to 03, and the file is already damaged, yet this goes
    // unnoticed until the tick at 04:00:30.
    clock.set(QDateTime(QDate(2026, 3, 3), QTime(3, 0, 30)));
    main->tmrKeepAlive_Timer();
    EXPECT_FALSE(gSettings.DBConn->isDamaged());

    clock.set(QDateTime(QDate(2026, 3, 3), QTime(4, 0, 30)));
    main->tmrKeepAlive_Timer();
    EXPECT_TRUE(gSettings.DBConn->isDamaged());
    EXPECT_FALSE(main->bDBValueOK);
    EXPECT_EQ(entered.count(53), 1);
    EXPECT_TRUE(events().contains(QStringLiteral("S 2211")));
    EXPECT_TRUE(log.contains(QStringLiteral("The database failed its quick check: ")));
    EXPECT_FALSE(InsertTransHead(main->deposit().tr)) << "no new deposit goes into the damaged file";
}

TEST_F(KeepAliveTest, FirstTickWritesTheHourlyLineOnly)
{
    SP.strMachID = QStringLiteral("0001");
    putInState(1001);
    main->tmrKeepAlive_Timer();
    EXPECT_TRUE(journal().contains(QStringLiteral("Miv 0001 AT 10:17:00")));
    EXPECT_EQ(main->LastHour, QStringLiteral("10"));
    // A second tick in the same hour finds LastHour at "10" and writes no further line.
    main->tmrKeepAlive_Timer();
    EXPECT_EQ(journal().count(QStringLiteral("Miv 0001 AT")), 1);
}

TEST_F(KeepAliveTest, MidnightWorkWaitsWhileADepositRuns)
{
    SetNVR(QStringLiteral("ZARNSCSHUTDOWN"), QStringLiteral("Y"));
    main->LastHour = QStringLiteral("23");
    clock.set(QDateTime(QDate(2026, 3, 2), QTime(0, 0, 30)));
    putInState(26);
    main->tmrKeepAlive_Timer();
    // LastHour staying at "23" keeps the work pending: the next tick outside the deposit still
    // sees a changed hour and catches up.
    EXPECT_EQ(main->LastHour, QStringLiteral("23"));
    EXPECT_EQ(GetNVR(QStringLiteral("ZARNSCSHUTDOWN")), QStringLiteral("Y"));
    EXPECT_FALSE(journal().contains(QStringLiteral(" AT 00:")));

    // 00:00:30 plus 120 seconds is 00:02:30, still hour 00, so the midnight work is done late
    // rather than lost. It sets the mark back to "N", which lets a scheduled shutdown run on the
    // new day.
    clock.advanceSecs(120);
    putInState(1001);
    main->tmrKeepAlive_Timer();
    EXPECT_EQ(main->LastHour, QStringLiteral("00"));
    EXPECT_EQ(GetNVR(QStringLiteral("ZARNSCSHUTDOWN")), QStringLiteral("N"));
    // The journal was closed and today's opened again.
    EXPECT_TRUE(IsJournalOpen());
    EXPECT_TRUE(CurrentJournalPath().endsWith(JournalFileName(QDate(2026, 3, 2), 1)));
}

TEST_F(KeepAliveTest, IdleMachineThatCannotServeGoesOutOfService)
{
    KioskStatus::instance().flags.HostOnline = true;
    putInState(1001);
    // A machine that cannot serve: its database values are not usable.
    main->bDBValueOK = false;
    main->tmrKeepAlive_Timer();
    EXPECT_EQ(stateNumber(main->machine().state), 53);
    EXPECT_EQ(sink.sent, QStringList { QStringLiteral("OEX 2211") });
    EXPECT_TRUE(events().contains(QStringLiteral("S 2211")));
}

TEST_F(KeepAliveTest, StatusPollEveryFifthTickWhereItApplies)
{
    struct Case
    {
        qint32 state;
        bool online;
        bool teskFailed;
        bool polls;
    };
    // State and fault decide together: 1001 polls when offline or with teskFailed set, but not
    // when online without it. State 99 does not poll even with teskFailed set, nor does 26 when
    // offline.
    const Case cases[] = {
        // Idle with the card host failed, the kiosk goes out of service at
        // the tick, where the card host's failure has its devices polled.
        { 1001, false, false, true },  { 1001, true, false, false }, { 1001, true, true, true },
        { 53, true, true, true },      { 53, true, false, false },   { 100, false, false, true },
        { 98, true, true, true },      { 99, true, true, false },    { 26, false, false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " online " << c.online << " tesk failed "
                                        << c.teskFailed);
        makeMain();
        putInState(c.state);
        KioskStatus::instance().flags.HostOnline = c.online;
        agent.TeskFailed = c.teskFailed;
        // Starts the count at its full value, so four ticks stay silent and the fifth may poll.
        // The count must then read 5 again whether the row polls or not, which puts the second
        // poll at tick ten.
        main->KeepAliveTicks = 5;
        log.lines.clear();
        for (int tick = 1; tick <= 4; ++tick)
            main->tmrKeepAlive_Timer();
        EXPECT_EQ(log.count(QStringLiteral("Start timer waiting for reply.")), 0);
        main->tmrKeepAlive_Timer();
        EXPECT_EQ(log.count(QStringLiteral("Start timer waiting for reply.")), c.polls ? 1 : 0);
        EXPECT_EQ(main->bAwaitDeviceReply, c.polls);
        EXPECT_EQ(main->KeepAliveTicks, 5);
        for (int tick = 1; tick <= 5; ++tick)
            main->tmrKeepAlive_Timer();
        EXPECT_EQ(log.count(QStringLiteral("Start timer waiting for reply.")), c.polls ? 2 : 0);
    }
    agent.TeskFailed = false;
}

TEST_F(KeepAliveTest, ScannerSilentOnAStatusRequest)
{
    struct Case
    {
        qint32 state;
        bool startFault;
        bool exception;
    };
    // The state decides what a silent scanner leads to: 0 and 100 set the machine fault, 1 raises
    // the exception, and 53 does neither, though the scanner is marked bad in each row.
    const Case cases[] = { { 1, false, true }, { 0, true, false }, { 100, true, false }, { 53, false, false } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        makeMain();
        putInState(c.state);
        main->health().setScannerOK(true);
        main->StartDeviceReplyTimer();
        EXPECT_EQ(main->Timer2->interval(), 3000);
        EXPECT_TRUE(main->Timer2->isActive());
        // Called directly in place of waiting out the 3000 ms. The handler itself stops Timer2 and
        // clears bAwaitDeviceReply.
        main->Timer2_Timer();
        EXPECT_FALSE(main->Timer2->isActive());
        EXPECT_FALSE(main->health().bScannerOK());
        EXPECT_FALSE(main->bAwaitDeviceReply);
        EXPECT_EQ(main->health().bMachineFault(), c.startFault);
        EXPECT_EQ(events().count(QStringLiteral("S 2211")), c.exception ? 1 : 0);
        if (c.exception) {
            EXPECT_EQ(stateNumber(main->machine().NextState), 53);
            EXPECT_EQ(main->machine().timeoutCount(), 1);
        }
        EXPECT_FALSE(log.contains(QStringLiteral("ImageFailedHandling proceeding.")));
        // The exception stored for state 1 would otherwise be counted again in the following rows,
        // which expect none.
        gSettings.DBConn->execute(QStringLiteral("DELETE FROM EVENT_LOG"), {}, QStringLiteral("test"));
    }
    EXPECT_TRUE(log.contains(QStringLiteral("Time out!! No reply from Zarn. Machine is dead.")));
}

TEST_F(KeepAliveTest, ImageWaitIsNeverTakenForADeviceTimeout)
{
    putInState(26);
    main->health().setScannerOK(true);
    // A status request that was never answered, then a cheque's image wait.
    main->StartDeviceReplyTimer();
    // Takes over the Timer2 that the status request had started at 3000 ms. If the earlier wait
    // still counted, the time-out would mark the scanner bad instead of setting IsImageNotArrive.
    main->StartImageTimer(8000);
    EXPECT_EQ(main->Timer2->interval(), 8000);
    main->Timer2_Timer();
    EXPECT_TRUE(main->IsImageNotArrive);
    EXPECT_TRUE(main->health().bScannerOK());
    EXPECT_TRUE(log.contains(QStringLiteral("ImageFailedHandling proceeding.")));
    EXPECT_FALSE(events().contains(QStringLiteral("S 2211")));
    EXPECT_TRUE(log.contains(QStringLiteral("No image ready arrived..")));
}

TEST_F(KeepAliveTest, StopImageTimerKeepsTheDeviceReplyMark)
{
    main->StartDeviceReplyTimer();
    // Stopping the image wait stops the shared Timer2, even when a device reply was being timed.
    // The mark stays set, so ending the device wait takes StopDeviceReplyTimer, which clears it.
    main->StopImageTimer();
    EXPECT_FALSE(main->Timer2->isActive());
    EXPECT_TRUE(main->bAwaitDeviceReply);
    main->StopDeviceReplyTimer();
    EXPECT_FALSE(main->bAwaitDeviceReply);
}

} // namespace
