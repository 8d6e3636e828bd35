// The engine: start, restart, device bring-up with its health check, stop,
// and the end of the program.

#include "kiosk/controller/engine/CustomerScreen.h"
#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/controller/engine/EngineHost.h"
#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/SystemControl.h"
#include "kiosk/controller/engine/CardReaderPort.h"
#include "kiosk/controller/engine/ChequeScanner.h"
#include "kiosk/controller/engine/CustomerMovie.h"
#include "kiosk/controller/engine/HostAgentPort.h"
#include "kiosk/controller/engine/ReceiptPrinterPort.h"
#include "kiosk/controller/engine/ScannerEventAdapter.h"
#include "kiosk/foundation/Counters.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/PocketBookkeeping.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/businessdate/CutOff.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/batch/MultiTiff.h"
#include "kiosk/foundation/ProgramStartup.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/WaitUntil.h"

#include <QTimer>

namespace {

// Takes the engine up and down and ends the program. StartEngine and ReStartEngine set the same
// starting state and then split: offline they call RevEngine themselves, online they message the
// host and return. RevEngine opens the devices in separately guarded steps, gathers serious
// failures in m_health, and finishes by scheduling either an out-of-service state or the return to
// idle. Events can run while it waits for the scanner, so StopEngine may cut in; EngineIsRunning
// is the flag by which RevEngine notices.
const QString ConsultAdministrator
    = QStringLiteral("\r\nPlease consult with your system administrator for further action.");
// One tick a minute. RevEngine sets this interval at its beginning, while EnableKeepAlive only
// starts the timer.
constexpr int KeepAliveIntervalMs = 60000;

void tellOperator(const QString &text)
{
    Prompter::Box box;
    box.title = ApplicationTitle;
    box.text = text;
    box.icon = Prompter::Icon::Exclamation;
    Prompter::instance().ask(box);
}

} // namespace

// In StartEngine this follows mAgent->init(); ReStartEngine calls it without initialising the
// agent again.
void CustomerEngine::startUploader()
{
    frmLogger::instance().Info(QStringLiteral("calling zarnupload.exe"));
    mAgent->JoxStartup();
}

// A failed read does not throw: it is logged and leaves a machine fault, which RevEngine turns
// into an out-of-service state at its end. The timers are read only when RevEngine calls with
// true.
void CustomerEngine::loadSystemTables(bool withTimers)
{
    frmLogger &log = frmLogger::instance();
    if (!GetSysParam()) {
        log.Error(QStringLiteral("System Parameters retrieval failed. ") + ConsultAdministrator);
        bDBValueOK = false;
        m_health.setMachineFault(true);
    }
    if (withTimers && !GetSysTimer(site().timers)) {
        log.Error(QStringLiteral("System Timers retrieval failed. ") + ConsultAdministrator);
        bDBValueOK = false;
        m_health.setMachineFault(true);
    }
}

// The screen comes up with the engine while the operator has it ticked. The
// operator's window steps back first, so that the screen comes over it also
// where no window manager minimises it.
void CustomerEngine::showCustomerScreen()
{
    if (!host().customerScreenChosen())
        return;
    host().stepBackForCustomerScreen();
    screen().showOnDisplay();
}

// What a kill or a power cut left unfinished is finished before the devices
// come up (the completion of an authorised deposit follows the start
// exception to the card host).
void CustomerEngine::finishInterruptedDeposits()
{
    m_session.closeInterruptedDeposits();
    m_session.queueUnqueuedBatches();
}

// Only this start initialises the logger, the screen and the agent and finishes interrupted
// deposits; ReStartEngine does none of that. An exception is logged and skips the steps that were
// still to come.
void CustomerEngine::StartEngine()
{
    try {
        host().setBusy(true);
        EngineIsRunning = true;
        site().status.flags.HostOnline = false;
        m_health.setMachineFault(false);
        m_machine.state = CustomerState::Initial;
        frmLogger::instance().init();
        screen().init();
        showCustomerScreen();
        loadSystemTables(false);
        screen().movie()->TGotoLabel(
            QStringLiteral("/"), CustomerScreen::FlashLName(stateNumber(CustomerState::Initial)));
        WriteJournal(QStringLiteral("MIV ") + site().params.strMachID + QStringLiteral(" PROGRAM REL- ")
                     + QString::number(site().params.intProgramVer) + QStringLiteral(" RESTARTED\r\n"));
        // The default is written only where no value is stored, so a setting already made survives
        // a restart.
        if (GetNVR(QStringLiteral("CutOffAutoUp")).isEmpty())
            SetNVR(QStringLiteral("CutOffAutoUp"), QStringLiteral("30"));
        if (host().hostOnlineChosen()) {
            site().status.flags.HostOnline = true;
            SetCurrentCutOff(fntCutOffTime());
            mAgent->init();
            startUploader();
            // The host's answers lead on to the bring-up.
            mAgent->sendOEX(QStringLiteral("2037"));
            finishInterruptedDeposits();
        } else {
            site().status.flags.HostOnline = false;
            LogException(
                deposit(), QString(), QStringLiteral("I"), QStringLiteral("2037"), QString());
            SetOfflineModeKey();
            mAgent->init();
            startUploader();
            StartCutOffDay(Clock::instance().today());
            SetNVR(QStringLiteral("CutOffElapseTime"), QStringLiteral("0"));
            finishInterruptedDeposits();
            RevEngine();
        }
        frmLogger::instance().Info(QStringLiteral("Done startengine"));
    } catch (const std::exception &e) {
        frmLogger::instance().Error(QString::fromUtf8(e.what()));
    }
}

// Repeats the start for a program that is already up, so the agent must have been initialised by
// StartEngine before. Offline the whole bring-up runs inside this call; online it ends with
// sendRAD and RevEngine is not called from here.
void CustomerEngine::ReStartEngine()
{
    try {
        host().setBusy(true);
        EngineIsRunning = true;
        site().status.flags.HostOnline = false;
        m_health.setMachineFault(false);
        m_machine.state = CustomerState::Initial;
        showCustomerScreen();
        loadSystemTables(false);
        screen().movie()->TGotoLabel(
            QStringLiteral("/"), CustomerScreen::FlashLName(stateNumber(CustomerState::Initial)));
        if (host().hostOnlineChosen()) {
            site().status.flags.HostOnline = true;
            LogException(deposit(), QStringLiteral("OEX"), QStringLiteral("I"),
                QStringLiteral("2039"), QString());
            startUploader();
            mAgent->sendRAD();
        } else {
            site().status.flags.HostOnline = false;
            LogException(
                deposit(), QString(), QStringLiteral("I"), QStringLiteral("2039"), QString());
            SetOfflineModeKey();
            StartCutOffDay(Clock::instance().today());
            RevEngine();
        }
    } catch (const std::exception &e) {
        frmLogger::instance().Error(QString::fromUtf8(e.what()));
    }
}

// A non-null mScanner marks the scanner as bound, so repeated bring-ups do not attach the listener
// twice. The pointer is borrowed from m_ports and must not be deleted.
void CustomerEngine::bindScanner()
{
    if (mScanner)
        return;
    mScanner = &m_ports.scanner;
    mScanner->listen(m_scannerEvents.get());
}

// Detaches the listener before dropping the pointer. With mScanner null, the next bindScanner
// attaches again, and RevEngine leaves out the timeouts and the stamp.
void CustomerEngine::releaseScanner()
{
    if (!mScanner)
        return;
    mScanner->listen(nullptr);
    mScanner = nullptr;
}

// The scanner did not come up: nothing will be awaited from it.
void CustomerEngine::scannerStartFailed()
{
    m_health.faultScanner();
    // Makes waitForFirstScannerReport return at once instead of waiting out its limit.
    bAwaitDeviceReply = false;
    frmLogger::instance().Error(QStringLiteral("DAVImage is not initialise."));
    LogException(
        deposit(), QStringLiteral("OEX"), QStringLiteral("H"), QStringLiteral("2136"), QString());
}

// The scanner's first report ends the wait from inside a nested handler. A
// scanner that stays silent is a scanner that did not start.
void CustomerEngine::waitForFirstScannerReport()
{
    if (!bAwaitDeviceReply)
        return;
    // StopEngine clears bAwaitDeviceReply too, so a stop ends this wait early and counts as
    // reported. The test of EngineIsRunning below keeps a stopped engine from being logged as a
    // scanner failure.
    const bool reported = waitUntil([this] { return !bAwaitDeviceReply; }, m_firstReportLimitMs);
    if (!reported && EngineIsRunning) {
        frmLogger::instance().Error(QStringLiteral("No first report from the scanner within ")
                                    + QString::number(m_firstReportLimitMs / 1000) + QStringLiteral(" s."));
        scannerStartFailed();
    }
}

// Runs one step of the bring-up; a step that throws is logged and the
// bring-up goes on with the next one.
void CustomerEngine::bringUpStep(const std::function<void()> &step)
{
    // A throw skips the rest of its own step only, so statements that depend on each other belong
    // in the same step. Only exceptions derived from std::exception are held here.
    try {
        step();
    } catch (const std::exception &e) {
        frmLogger::instance().Error(QString::fromUtf8(e.what()));
    }
}

// The order of the steps matters: flags first, then the system tables, then the devices, and the
// verdict last. Failures weigh differently: a printer or card reader that does not open is only
// logged, while full pockets or unreadable tables raise the machine fault that decides the
// verdict.
void CustomerEngine::RevEngine()
{
    frmLogger &log = frmLogger::instance();
    bringUpStep([this] {
        host().setBusy(true);
        EngineIsRunning = true;
        tmrKeepAlive->setInterval(KeepAliveIntervalMs);
        KeepAliveTicks = 5;
        PendingImgTrans = 0;
        PendingImgChq = 0;
        tmrCombine->stop();
        tmrAccInfoFile->start();
        // Raised before the scanner is initialised, because its first report may come while init
        // is still running. Raising it afterwards could lose that report and wait for one that has
        // already been given.
        bAwaitDeviceReply = true;
        // These flags start as good and are lowered by the steps that follow, so this step has to
        // stay first. The machine fault is not reset here: one raised by loadSystemTables in
        // StartEngine still counts at the end.
        m_health.setScannerOK(true);
        bDBValueOK = true;
        bCutOffHndlOK = true;
        IsImageNotArrive = false;
        m_session.BinFullSignals = 0;
        SchedShutdownTicks = 0;
        blnSchedShutdown = false;
    });
    // The timers must be loaded before the later step that hands them to the scanner through
    // SetTimeouts.
    bringUpStep([this] { loadSystemTables(true); });
    bringUpStep([this] { screen().SelAdScreen(); });
    bringUpStep([this] {
        // The listener has to be attached before init, or a report given during init would reach
        // nobody.
        bindScanner();
        // The receipt's cheque pictures are dithered to the width of the
        // printer in use.
        mScanner->setDitherWidth(receiptPrinter().pictureWidth());
        if (!mScanner->init(true))
            scannerStartFailed();
    });
    bringUpStep([this, &log] {
        ReceiptPrinterPort &printer = receiptPrinter();
        printer.useChosenPrinter();
        if (!printer.open(true))
            log.Warn(printer.displayName() + QStringLiteral(" is not working."));
    });
    bringUpStep([this, &log] {
        GetBinStatus();
        if (pocketState().blnAllBinFull) {
            m_health.setMachineFault(true);
            LogException(deposit(), QStringLiteral("OEX"), QStringLiteral("H"),
                QStringLiteral("2125"), QString());
            log.Warn(QStringLiteral("All bins are full (Software)."));
        }
        // Pocket 4 counts on its own: when it is full the machine goes out of service even if
        // other pockets still have room.
        if (isBinFull(4)) {
            m_health.setMachineFault(true);
            log.Error(QStringLiteral("Bin 4 is full (Software @ RevEngine)."));
        }
        int retracted = 0;
        RetractBinInfo(retracted);
        if (pocketState().blnRetBinFull) {
            m_health.setMachineFault(true);
            log.Warn(QStringLiteral("Retract bin is full (Software)."));
            LogException(deposit(), QStringLiteral("OEX"), QStringLiteral("H"),
                QStringLiteral("2245"), QString());
        }
    });
    bringUpStep([this] {
        if (!KelvCutoffHandling())
            bCutOffHndlOK = false;
    });
    bringUpStep([this, &log] {
        // A reader that fails raises no machine fault, so the machine can still go to idle without
        // it.
        if (!cardReader().init()) {
            log.Warn(QStringLiteral("Card Reader is not working."));
            LogException(deposit(), QStringLiteral("OEX"), QStringLiteral("H"),
                QStringLiteral("2024"), QString());
        }
    });
    // The wait comes after the other devices, so the scanner can start up while the printer, the
    // pockets and the card reader are dealt with.
    bringUpStep([this] { waitForFirstScannerReport(); });

    // A stop during the bring-up ends it: the devices are closed already.
    if (!EngineIsRunning) {
        // Returning here also skips SetTimeout and EnableKeepAlive, which would set timers going
        // again that StopEngine has just stopped.
        log.Warn(QStringLiteral("Engine stopped during the device bring-up."));
        host().setBusy(false);
        return;
    }

    bringUpStep([this] {
        if (m_health.bScannerOK() && mScanner) {
            mScanner->SetTimeouts(site().timers);
            mScanner->Stamp();
        }
    });
    bringUpStep([this] { imageBatches().ResetImageRecords(deposit()); });
    bringUpStep([this] {
        if (m_health.bMachineFault()) {
            LogException(deposit(), QStringLiteral("OEX"), QStringLiteral("S"),
                bCutOffHndlOK ? QStringLiteral("2211") : QStringLiteral("2296"), QString());
            // The card host matters only while the host is online; offline, a fault leads to
            // OutOfServiceStartFault whatever TeskisOK would say.
            if (site().status.flags.HostOnline && !mAgent->TeskisOK()) {
                mAgent->sendCLT();
                SetTimeout(CustomerState::OutOfServiceCardHostFailed, 1);
            } else {
                SetTimeout(CustomerState::OutOfServiceStartFault, 1);
            }
            host().setBusy(false);
            EnableKeepAlive();
            // Cleared only after the out-of-service state has been chosen. RevEngine does not
            // clear the fault when it begins, so leaving it set would carry it into the next
            // bring-up.
            m_health.setMachineFault(false);
        } else {
            host().setBusy(false);
            // Events handled during the scanner wait may have moved the state on already; only an
            // engine still in Initial is sent to idle.
            if (m_machine.state == CustomerState::Initial)
                SetTimeout(CustomerState::ReturnToIdle, 1);
            EnableKeepAlive();
        }
    });
}

void CustomerEngine::EnableKeepAlive()
{
    tmrKeepAlive->start();
}

// Does nothing when the engine is already stopped, so EndOfProgram can call it in either case.
void CustomerEngine::StopEngine()
{
    if (!EngineIsRunning)
        return;
    try {
        host().setBusy(true);
        // Cleared before the timers and devices are shut, so that code interrupted by the stop can
        // see it: RevEngine gives up its bring-up, and tmrAccInfoFile_Timer does not start its
        // timer again.
        EngineIsRunning = false;
        m_machine.Timer1->stop();
        m_machine.Timer1->setInterval(0);
        Timer2->stop();
        tmrKeepAlive->stop();
        tmrCombine->stop();
        // Releases a bring-up that is still waiting for the scanner's first report.
        bAwaitDeviceReply = false;
        tmrAccInfoFile->stop();
        screen().unloadAdvertisements();
        frmLogger::instance().Info(QStringLiteral("Shutting down.."));
        if (!receiptPrinter().staysOpen())
            receiptPrinter().close();
        cardReader().DeviceClose();
        // The scanner is closed while the listener is still attached, so events raised by the
        // closing can still be delivered; releaseScanner then cuts the connection.
        chequeScanner().DeviceClose();
        releaseScanner();
        screen().hideFromDisplay();
        host().setBusy(false);
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("StopEngine"));
    }
}

// The order is fixed: the end is recorded while agent, log and journal are still open, then the
// engine stops, and only then are those three closed. The program ends for every kind, also when
// the machine refuses to restart or power off.
void CustomerEngine::EndOfProgram(EndKind kind)
{
    LogException(deposit(), QString(), QStringLiteral("I"), QStringLiteral("999"), QString());
    StopEngine();
    if (mAgent)
        mAgent->DeviceClose();
    frmLogger::instance().DeviceClose();
    if (kind == EndKind::Exit)
        frmLogger::instance().BackupEventLog(Clock::instance().now());
    CloseJournal();
    // The log and the journal are closed by now: a refusal can only be told
    // to the operator who asked, who would otherwise take the program's end
    // for the machine's.
    if (kind == EndKind::Restart && !RebootMachine())
        tellOperator(QStringLiteral("The machine did not restart."));
    else if (kind == EndKind::PowerOff && !PowerOffMachine())
        tellOperator(QStringLiteral("The machine did not power off."));
    EndProgram();
}

void CustomerEngine::EndProgram()
{
    host().endProgram();
}
