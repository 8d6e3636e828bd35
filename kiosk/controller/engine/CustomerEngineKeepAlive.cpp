// The engine's watch over the machine while no customer needs it: the
// once-a-minute keep-alive (health, device status poll, hourly work,
// scheduled shut-down) and the one-shot watchdog shared by the device-reply
// wait and the image wait.

#include "kiosk/controller/engine/CustomerEngine.h"

#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/Database.h"

#include "kiosk/controller/engine/CardReaderPort.h"
#include "kiosk/controller/engine/ChequeScanner.h"
#include "kiosk/controller/engine/HostAgentPort.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemControl.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/batch/MultiTiff.h"
#include "platform/Clock.h"

#include <QFileInfo>
#include <QProcess>
#include <QTimer>

namespace {

constexpr int KeepAliveMs = 60000;
constexpr int DeviceReplyMs = 3000;
constexpr qint16 PollEveryTicks = 5;
constexpr qint16 ShutdownAnnounceTicks = 9;
constexpr int ShutdownWindowMinutes = 30;
const QString ShutdownDoneKey = QStringLiteral("ZARNSCSHUTDOWN");
const QString KeepAliveCrLf = QStringLiteral("\r\n");

bool isIdleState(CustomerState st)
{
    return st == CustomerState::WelcomeWithCardReader || st == CustomerState::WelcomeNoCardReader
        || st == CustomerState::ReturnToIdle || st == CustomerState::Advertisements;
}

bool isOutOfServiceState(CustomerState st)
{
    return st == CustomerState::OutOfService || st == CustomerState::ScheduledShutdown
        || st == CustomerState::OutOfServiceCardHostFailed
        || st == CustomerState::OutOfServiceStartFault;
}

// Whether today is one of the DownDay weekday digits (1 Sunday .. 7 Saturday)
// and the time lies strictly inside DownTime and the half hour after it.
bool shutdownWindowOpen(const ProgramSettings &settings, const QDateTime &now)
{
    const int weekday = now.date().dayOfWeek() % 7 + 1;
    if (!settings.DownDay.contains(QString::number(weekday)))
        return false;
    QTime downTime = QTime::fromString(settings.DownTime.trimmed(), QStringLiteral("H:mm"));
    if (!downTime.isValid())
        downTime = QTime::fromString(settings.DownTime.trimmed(), QStringLiteral("H:mm:ss"));
    if (!downTime.isValid())
        return false;
    const QDateTime opens(now.date(), downTime);
    return now > opens && now < opens.addSecs(ShutdownWindowMinutes * 60);
}

} // namespace

void CustomerEngine::tmrKeepAlive_Timer()
{
    try {
        // Health.
        if (m_machine.state == CustomerState::OutOfService
            || m_machine.state == CustomerState::OutOfServiceStartFault) {
            bCutOffHndlOK = KelvCutoffHandling();
        } else if (isIdleState(m_machine.state)) {
            bCutOffHndlOK = KelvCutoffHandling();
            if (!IsMachineOK()) {
                LogException(deposit(), QStringLiteral("OEX"), QStringLiteral("S"),
                    bCutOffHndlOK ? QStringLiteral("2211") : QStringLiteral("2296"), QString());
                SendTimeout(CustomerState::OutOfService);
            }
        }

        // Device status poll, every fifth tick.
        if (KeepAliveTicks > 1) {
            --KeepAliveTicks;
        } else {
            const bool teskUnusable = mAgent && !mAgent->TeskisOK();
            if (isIdleState(m_machine.state) && !site().status.flags.HostOnline)
                StartDeviceReplyTimer();
            else if ((m_machine.state == CustomerState::OutOfService
                         || m_machine.state == CustomerState::ScheduledShutdown
                         || m_machine.state == CustomerState::OutOfServiceStartFault)
                && (teskUnusable || !site().status.flags.HostOnline))
                StartDeviceReplyTimer();
            KeepAliveTicks = PollEveryTicks;
        }

        const bool quiet = isIdleState(m_machine.state) || isOutOfServiceState(m_machine.state);
        const QDateTime now = Clock::instance().now();

        // The work of the hour, at the first quiet tick of the hour.
        const QString hour = now.toString(QStringLiteral("HH"));
        if (hour != LastHour && quiet) {
            WriteJournal(KeepAliveCrLf + QStringLiteral("Miv ") + site().params.strMachID + QStringLiteral(" AT ")
                         + now.toString(QStringLiteral("HH:mm:ss")) + KeepAliveCrLf);
            LastHour = hour;
            if (hour == QLatin1String("00")) {
                CloseJournal();
                frmLogger::instance().BackupEventLog(now.addDays(-1));
                OpenJournal();
                SetNVR(ShutdownDoneKey, QStringLiteral("N"));
            } else if (hour == QLatin1String("04")) {
                const QString houseKeeping = site().settings.AppPath + QStringLiteral("HouseKeep.exe");
                if (QFileInfo(houseKeeping).isExecutable()
                    && QProcess::startDetached(houseKeeping, {}, site().settings.AppPath))
                    frmLogger::instance().Info(QStringLiteral("HouseKeep Running.."));
                CheckDatabase();
            }
        }

        // The scheduled shut-down: nine ticks on the shut-down screen, then
        // the restart.
        if (quiet && shutdownWindowOpen(site().settings, now)) {
            const QString done = GetNVR(ShutdownDoneKey);
            if (done == QLatin1String("N") && !blnSchedShutdown) {
                SendTimeout(CustomerState::ScheduledShutdown);
                ++SchedShutdownTicks;
                if (SchedShutdownTicks >= ShutdownAnnounceTicks)
                    blnSchedShutdown = true;
            } else if (done == QLatin1String("N")) {
                ScheduledShutdown(now);
            }
        }
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("tmrKeepAlive_Timer"));
    }
}

void CustomerEngine::CheckDatabase()
{
    QString damage;
    if (!site().settings.DBConn)
        return;
    if (site().settings.DBConn->quickCheck(&damage)) {
        // The day's deposits in the statistics the reports' plans are chosen by.
        QString error;
        if (!site().settings.DBConn->updateStatistics(&error))
            frmLogger::instance().Error(QStringLiteral("The database statistics were not updated: ") + error);
        return;
    }
    // The database values can no longer be trusted: out of service, as when
    // they could not be read, and no new deposit goes into the file.
    logErrorEntry({ 11, QStringLiteral("SQLite"), QStringLiteral("The database failed its quick check: ") + damage },
                  QStringLiteral("tmrKeepAlive_Timer"));
    bDBValueOK = false;
    if (isIdleState(m_machine.state)) {
        LogException(deposit(), QStringLiteral("OEX"), QStringLiteral("S"), QStringLiteral("2211"),
            QString());
        SendTimeout(CustomerState::OutOfService);
    }
}

void CustomerEngine::ScheduledShutdown(const QDateTime &now)
{
    frmLogger::instance().Info(QStringLiteral("Miv schedule shutdown .."));
    WriteJournal(KeepAliveCrLf + QStringLiteral("Miv ") + site().params.strMachID + QStringLiteral(" schedule shutdown at ")
                 + FormatJournalDateTime(now) + KeepAliveCrLf);
    LogException(deposit(), QString(), QStringLiteral("I"), QStringLiteral("999"), QString());
    if (mAgent)
        mAgent->DeviceClose();
    StopEngine();
    frmLogger::instance().DeviceClose();
    CloseJournal();
    SetNVR(ShutdownDoneKey, QStringLiteral("Y"));
    if (RebootMachine()) {
        EndProgram();
        return;
    }
    // Nobody stands at the console at the scheduled hour: a program that
    // ended here would leave the kiosk dark until someone came. It starts
    // again as the Run menu starts it, and the day's mark keeps it from
    // trying again within the window. The journal line opens the journal
    // again.
    frmLogger::instance().Error(QStringLiteral("The machine did not restart at its scheduled shutdown; "
                                               "the program starts again."));
    WriteJournal(KeepAliveCrLf + QStringLiteral("Miv ") + site().params.strMachID + QStringLiteral(" did not restart at ")
                 + FormatJournalDateTime(now) + KeepAliveCrLf);
    StartEngine();
}

void CustomerEngine::StartDeviceReplyTimer()
{
    Timer2->setInterval(DeviceReplyMs);
    Timer2->start();
    bAwaitDeviceReply = true;
    if (mScanner)
        mScanner->QueryStatus();
    frmLogger::instance().Info(QStringLiteral("Start timer waiting for reply."));
    cardReader().CheckMCRW();
}

void CustomerEngine::StopDeviceReplyTimer()
{
    Timer2->stop();
    bAwaitDeviceReply = false;
}

void CustomerEngine::StartImageTimer(int ms)
{
    Timer2->stop();
    // The image wait replaces a device-reply wait that never got its answer;
    // its expiry is an image that did not come, not a dead scanner.
    bAwaitDeviceReply = false;
    // The wait is a 16-bit number of milliseconds.
    Timer2->setInterval(qBound(0, ms, 32767));
    Timer2->start();
    frmLogger::instance().Info(QStringLiteral("Start timeout waiting for image....."));
}

void CustomerEngine::StopImageTimer()
{
    Timer2->stop();
}

void CustomerEngine::Timer2_Timer()
{
    frmLogger &log = frmLogger::instance();
    Timer2->stop();
    if (bAwaitDeviceReply) {
        const QString dead = QStringLiteral("Time out!! No reply from Zarn. Machine is dead.");
        if (m_machine.state == CustomerState::Initial
            || m_machine.state == CustomerState::ScheduledShutdown
            || m_machine.state == CustomerState::OutOfServiceStartFault) {
            m_health.faultScanner();
            log.Error(dead);
        } else if (m_machine.state == CustomerState::OutOfService) {
            m_health.setScannerOK(false);
        } else {
            m_health.setScannerOK(false);
            LogException(deposit(), QStringLiteral("OEX"), QStringLiteral("S"),
                QStringLiteral("2211"), QString());
            SetTimeout(CustomerState::OutOfService, 1);
            log.Error(dead);
        }
        bAwaitDeviceReply = false;
        return;
    }
    IsImageNotArrive = true;
    log.Info(QStringLiteral("End count for timeout waiting image ready....."));
    log.Error(QStringLiteral("No image ready arrived.."));
    if (mScanner)
        mScanner->CloseGate();
    m_session.IMAGEFAILEDHANDLING();
}

void CustomerEngine::tmrCombine_Timer()
{
    if (CombineTicks == 0) {
        frmLogger::instance().Error(QStringLiteral("Image set not completely arrive!!"));
        imageBatches().ResetImageRecords(deposit());
        tmrCombine->stop();
    } else if (imageBatches().AllImagesArrived(deposit())) {
        tmrCombine->stop();
        imageBatches().OnAllImagesArrived(deposit());
    }
    --CombineTicks;
}
