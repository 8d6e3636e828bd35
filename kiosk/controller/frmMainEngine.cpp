// The engine: start, restart, device bring-up with its health check, and stop.

#include "kiosk/controller/CustomerState.h"
#include "kiosk/controller/frmBScreen.h"
#include "kiosk/controller/frmMain.h"
#include "kiosk/controller/frmShowAdv.h"
#include "kiosk/controller/CustomerMovie.h"
#include "kiosk/devices/cardreader/frmCardReader.h"
#include "kiosk/devices/printerconfig/frmPrinterConfig.h"
#include "kiosk/devices/scanner/frmScanner.h"
#include "kiosk/devices/receiptprinter/ReceiptPrinter.h"
#include "kiosk/foundation/Counters.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/PocketBookkeeping.h"
#include "kiosk/foundation/ProgramFlags.h"
#include "kiosk/foundation/businessdate/CutOff.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/batch/MultiTiff.h"
#include "kiosk/host/frmAgent.h"
#include "kiosk/host/queue/JoxUploadControl.h"
#include "platform/Clock.h"
#include "platform/WaitUntil.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

namespace {

// Brings the kiosk's devices and host link up, checks their health and takes them down again.
// StartEngine and ReStartEngine reset the shared flags and load the parameters; offline they call
// RevEngine directly, while online the bring-up waits for the host's answers. RevEngine runs as a
// chain of steps that survive each other's failures and leave their findings in bMachineFault,
// bScannerOK and bCutOffHndlOK, from which its last step picks idle or out of service. StopEngine
// clears EngineIsRunning first, which also ends a bring-up that is still waiting for the scanner.
const QString ConsultAdministrator
    = QStringLiteral("\r\nPlease consult with your system administrator for further action.");
constexpr int KeepAliveIntervalMs = 60000;

// Qt stacks override cursors, so the hourglass is pushed only when none is showing and taken off
// by emptying the stack. StartEngine and RevEngine can therefore both switch it on, and a single
// switch-off still clears it. Without an application object there is no cursor to set.
void setHourglass(bool on)
{
    if (!qApp)
        return;
    if (on && !QApplication::overrideCursor())
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (!on)
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
}

} // namespace

void frmMain::startUploader()
{
    frmLogger::instance().Info(QStringLiteral("calling zarnupload.exe"));
    mAgent->JoxStartup();
}

// A failed load does not stop the start; it marks the machine as faulty. RevEngine does not reset
// bMachineFault in its first step, so a failure found by StartEngine still counts when the outcome
// is decided. The timers are loaded only when RevEngine asks for them.
void frmMain::loadSystemTables(bool withTimers)
{
    frmLogger &log = frmLogger::instance();
    if (!GetSysParam()) {
        log.Error(QStringLiteral("System Parameters retrieval failed. ") + ConsultAdministrator);
        bDBValueOK = false;
        bMachineFault = true;
    }
    if (withTimers && !GetSysTimer()) {
        log.Error(QStringLiteral("System Timers retrieval failed. ") + ConsultAdministrator);
        bDBValueOK = false;
        bMachineFault = true;
    }
}

// The screen comes up with the engine while the operator has it ticked. The
// main window goes first, so that the screen comes over it also where no
// window manager minimises it.
void frmMain::showCustomerScreen()
{
    if (!mnuShowScreen->isChecked())
        return;
    // With the item unticked the function has already returned, so the main window is not
    // minimised either.
    showMinimized();
    frmBScreen::instance().showOnDisplay();
}

// What a kill or a power cut left unfinished is finished before the devices
// come up (the completion of an authorised deposit follows the start
// exception to the card host).
void frmMain::finishInterruptedDeposits()
{
    closeInterruptedDeposits();
    queueUnqueuedBatches();
}

// The full start, which ends in RevEngine when offline and in a message to the host when online.
// HostOnline stays false until the tables are loaded and the operator's choice is read.
void frmMain::StartEngine()
{
    try {
        setHourglass(true);
        EngineIsRunning = true;
        gFlags.HostOnline = false;
        bMachineFault = false;
        // State 0 marks the bring-up: the scanner's jam and failure handlers treat a report in
        // this state as a start problem and not as one of a deposit.
        state = 0;
        frmLogger::instance().init();
        frmBScreen &screen = frmBScreen::instance();
        screen.init();
        showCustomerScreen();
        // Has to come before the journal line below, which takes the machine number and program
        // version from SP.
        loadSystemTables(false);
        screen.FlashStart->TGotoLabel(QStringLiteral("/"), frmBScreen::FlashLName(0));
        WriteJournal(QStringLiteral("MIV ") + SP.strMachID + QStringLiteral(" PROGRAM REL- ")
                     + QString::number(SP.intProgramVer) + QStringLiteral(" RESTARTED\r\n"));
        // The default is written only when nothing is stored, so a value already set survives the
        // restart.
        if (GetNVR(QStringLiteral("CutOffAutoUp")).isEmpty())
            SetNVR(QStringLiteral("CutOffAutoUp"), QStringLiteral("30"));
        if (mnuHostOnline->isChecked()) {
            // Set before the agent is initialised and the first message goes out. RevEngine is not
            // called on this path, and it later reads the flag again to choose the out-of-service
            // state.
            gFlags.HostOnline = true;
            SetCurrentCutOff(fntCutOffTime());
            mAgent->init();
            startUploader();
            // The host's answers lead on to the bring-up.
            mAgent->sendOEX(QStringLiteral("2037"));
            finishInterruptedDeposits();
        } else {
            gFlags.HostOnline = false;
            // Offline, exception 2037 is logged with an empty type instead of being sent through
            // the agent.
            LogException(m_deposit, QString(), QStringLiteral("I"), QStringLiteral("2037"), QString());
            SetOfflineModeKey();
            mAgent->init();
            startUploader();
            // Without a host, the business day is opened from the local clock and the elapsed time
            // is put back to 0.
            StartCutOffDay(Clock::instance().today());
            SetNVR(QStringLiteral("CutOffElapseTime"), QStringLiteral("0"));
            finishInterruptedDeposits();
            // Called last, because no host answer will start the bring-up and interrupted deposits
            // have to be finished before the devices open.
            RevEngine();
        }
        frmLogger::instance().Info(QStringLiteral("Done startengine"));
    } catch (const std::exception &e) {
        frmLogger::instance().Error(QString::fromUtf8(e.what()));
    }
}

// The shorter way up for a program that is already running: the log, customer screen and agent are
// not initialised again, no restart line is journalled and no interrupted deposits are looked for.
// The exception is 2039 instead of 2037.
void frmMain::ReStartEngine()
{
    try {
        setHourglass(true);
        EngineIsRunning = true;
        gFlags.HostOnline = false;
        bMachineFault = false;
        state = 0;
        showCustomerScreen();
        loadSystemTables(false);
        frmBScreen::instance().FlashStart->TGotoLabel(QStringLiteral("/"), frmBScreen::FlashLName(0));
        if (mnuHostOnline->isChecked()) {
            gFlags.HostOnline = true;
            LogException(m_deposit, QStringLiteral("OEX"), QStringLiteral("I"), QStringLiteral("2039"), QString());
            startUploader();
            // Online, this request takes the place of the direct RevEngine call of the offline
            // branch.
            mAgent->sendRAD();
        } else {
            gFlags.HostOnline = false;
            LogException(m_deposit, QString(), QStringLiteral("I"), QStringLiteral("2039"), QString());
            SetOfflineModeKey();
            StartCutOffDay(Clock::instance().today());
            RevEngine();
        }
    } catch (const std::exception &e) {
        frmLogger::instance().Error(QString::fromUtf8(e.what()));
    }
}

void frmMain::bindScanner()
{
    // RevEngine can run again without a stop in between. Binding twice would deliver every signal
    // twice, since Qt does not merge duplicate connections.
    if (mScanner)
        return;
    mScanner = &frmScanner::instance();
    frmScanner *s = mScanner;
    // These callbacks hold a pointer to this window and read its members when the scanner calls
    // them, so image names follow the deposit of the moment. releaseScanner has to clear them
    // again.
    mScanner->IsImageNotArrive = [this] { return IsImageNotArrive; };
    mScanner->imageNaming = [this] {
        return frmScanner::ImageNaming { m_deposit.tr.inttransno, m_deposit.tr.strmachid };
    };
    bindChequeScannerEvents(s);
    connect(s, &frmScanner::ScanFailed, this, &frmMain::mScanner_ScanFailed);
    connect(s, &frmScanner::INCOMINGDOC, this, &frmMain::mScanner_INCOMINGDOC);
    connect(s, &frmScanner::EJUPPER, this, &frmMain::mScanner_EJUPPER);
    connect(s, &frmScanner::EJLOWER, this, &frmMain::mScanner_EJLOWER);
    connect(s, &frmScanner::UPPERFREED, this, &frmMain::mScanner_UPPERFREED);
    connect(s, &frmScanner::LOWERFREED, this, &frmMain::mScanner_LOWERFREED);
    connect(s, &frmScanner::CAPTUREINTRPT, this, &frmMain::mScanner_CAPTUREINTRPT);
    connect(s, &frmScanner::HALLEJFAIL, this, &frmMain::mScanner_HALLEJFAIL);
    connect(s, &frmScanner::STORECAPTURE, this, &frmMain::mScanner_STORECAPTURE);
    connect(s, &frmScanner::EJSHORT, this, &frmMain::mScanner_EJSHORT);
    connect(s, &frmScanner::EJLONG, this, &frmMain::mScanner_EJLONG);
    connect(s, &frmScanner::EJGENERIC, this, &frmMain::mScanner_EJGENERIC);
    connect(s, &frmScanner::EJMISALIGNED, this, &frmMain::mScanner_EJMISALIGNED);
    connect(s, &frmScanner::EJDOUBLE, this, &frmMain::mScanner_EJDOUBLE);
    connect(s, &frmScanner::USERMUSTRETRY, this, &frmMain::mScanner_USERMUSTRETRY);
    connect(s, &frmScanner::USERTOUTINSERT, this, &frmMain::mScanner_USERTOUTINSERT);
    connect(s, &frmScanner::USERTOUTDRAWU, this, &frmMain::mScanner_USERTOUTDRAWU);
    connect(s, &frmScanner::USERTOUTDRAWL, this, &frmMain::mScanner_USERTOUTDRAWL);
    connect(s, &frmScanner::EJLOWERFAIL, this, &frmMain::mScanner_EJLOWERFAIL);
    connect(s, &frmScanner::AUTOFLUSH, this, &frmMain::mScanner_AUTOFLUSH);
    connect(s, &frmScanner::ESCROWFAIL, this, &frmMain::mScanner_ESCROWFAIL);
    connect(s, &frmScanner::CAPTUREFAIL, this, &frmMain::mScanner_CAPTUREFAIL);
    connect(s, &frmScanner::ALERTREMOVEBULK, this, &frmMain::mScanner_ALERTREMOVEBULK);
    connect(s, &frmScanner::BADBULKALIGN, this, &frmMain::mScanner_BADBULKALIGN);
    connect(s, &frmScanner::ALERTPLACEBULK, this, &frmMain::mScanner_ALERTPLACEBULK);
    connect(s, &frmScanner::BULKINPLACE, this, &frmMain::mScanner_BULKINPLACE);
    connect(s, &frmScanner::UNEXPECTEDDOCEJECT, this, &frmMain::mScanner_UNEXPECTEDDOCEJECT);
    connect(s, &frmScanner::STAPLE, this, &frmMain::mScanner_STAPLE);
    connect(s, &frmScanner::FORCEDDEST, this, &frmMain::mScanner_FORCEDDEST);
    connect(s, &frmScanner::DOCFEEDRETRYEX, this, &frmMain::mScanner_DOCFEEDRETRYEX);
    connect(s, &frmScanner::BINSTATCHG, this, &frmMain::mScanner_BINSTATCHG);
    connect(s, &frmScanner::EJFOLDED, this, &frmMain::mScanner_EJFOLDED);
    connect(s, &frmScanner::DOCABORTED, this, &frmMain::mScanner_DOCABORTED);
    connect(s, &frmScanner::MANCHQNOTALG, this, &frmMain::mScanner_MANCHQNOTALG);
    connect(s, &frmScanner::TRANSTIMEOUT, this, &frmMain::mScanner_TRANSTIMEOUT);
    connect(s, &frmScanner::LONGDOCTOLOWER, this, &frmMain::mScanner_LONGDOCTOLOWER);
    connect(s, &frmScanner::FSHTOBOX, this, &frmMain::mScanner_FSHTOBOX);
    connect(s, &frmScanner::FSHTOEND, this, &frmMain::mScanner_FSHTOEND);
    connect(s, &frmScanner::DEBUGEVT, this, &frmMain::mScanner_DEBUGEVT);
    connect(s, &frmScanner::DSPRST, this, &frmMain::mScanner_DSPRST);
    connect(s, &frmScanner::DSPFEJU, this, &frmMain::mscanner_DSPFEJU);
    connect(s, &frmScanner::DSPFEJL, this, &frmMain::mscanner_DSPFEJL);
    connect(s, &frmScanner::STAMPWARN, this, &frmMain::mScanner_STAMPWARN);
    connect(s, &frmScanner::MACHOK, this, &frmMain::mScanner_MACHOK);
    connect(s, &frmScanner::OVERFLUSH, this, &frmMain::mScanner_OVERFLUSH);
    connect(s, &frmScanner::PRINTERWARN, this, &frmMain::mScanner_PRINTERWARN);
    connect(s, &frmScanner::PRINTERFAIL, this, &frmMain::mScanner_PRINTERFAIL);
    connect(s, &frmScanner::POCKETSTATUS, this, &frmMain::mScanner_POCKETSTATUS);
    connect(s, &frmScanner::EndOfImageNotArrive, this, &frmMain::mScanner_EndOfImageNotArrive);
}

void frmMain::releaseScanner()
{
    if (!mScanner)
        return;
    // Drops every connection from the scanner to this window in one call, so a signal added to
    // bindScanner needs no counterpart here. The scanner object itself is not deleted; clearing
    // mScanner lets the next bring-up bind afresh.
    mScanner->disconnect(this);
    mScanner->IsImageNotArrive = nullptr;
    mScanner->imageNaming = nullptr;
    mScanner = nullptr;
}

// The scanner did not come up: nothing will be awaited from it.
void frmMain::scannerStartFailed()
{
    // bMachineFault sends the bring-up to out of service, and the lowered bScannerOK makes it skip
    // SetTimeouts and Stamp.
    bMachineFault = true;
    bScannerOK = false;
    bAwaitDeviceReply = false;
    frmLogger::instance().Error(QStringLiteral("DAVImage is not initialise."));
    LogException(m_deposit, QStringLiteral("OEX"), QStringLiteral("H"), QStringLiteral("2136"), QString());
}

// The scanner's first report ends the wait from inside a nested handler. A
// scanner that stays silent is a scanner that did not start.
void frmMain::waitForFirstScannerReport()
{
    // The report may already have come during the steps in between, or scannerStartFailed may have
    // called the wait off.
    if (!bAwaitDeviceReply)
        return;
    const bool reported = waitUntil([this] { return !bAwaitDeviceReply; }, m_firstReportLimitMs);
    // StopEngine also clears bAwaitDeviceReply, so a wait it cuts short looks like a report. The
    // check on EngineIsRunning keeps a stop from being logged as a scanner that did not start.
    if (!reported && EngineIsRunning) {
        frmLogger::instance().Error(QStringLiteral("No first report from the scanner within ")
                                    + QString::number(m_firstReportLimitMs / 1000) + QStringLiteral(" s."));
        scannerStartFailed();
    }
}

// Runs one step of the bring-up; a step that throws is logged and the
// bring-up goes on with the next one.
void frmMain::bringUpStep(const std::function<void()> &step)
{
    try {
        step();
    } catch (const std::exception &e) {
        frmLogger::instance().Error(QString::fromUtf8(e.what()));
    }
}

// The order of the steps matters: flags first, then the tables, then the scanner, whose first
// report is awaited only after the other devices have been opened. A throw skips the rest of its
// own step but not the later ones.
void frmMain::RevEngine()
{
    frmLogger &log = frmLogger::instance();
    bringUpStep([this] {
        setHourglass(true);
        EngineIsRunning = true;
        tmrKeepAlive->setInterval(KeepAliveIntervalMs);
        KeepAliveTicks = 5;
        PendingImgTrans = 0;
        PendingImgChq = 0;
        tmrCombine->stop();
        tmrAccInfoFile->start();
        // Must be set before the scanner is initialised. Set afterwards, it would wipe out a
        // report that came in during init, and the wait would run to its limit.
        bAwaitDeviceReply = true;
        // The three flags start as good and later steps lower them. bMachineFault is left out on
        // purpose of this reset, so an earlier failure to load the parameters is kept.
        bScannerOK = true;
        bDBValueOK = true;
        bCutOffHndlOK = true;
        IsImageNotArrive = false;
        BinFullSignals = 0;
        SchedShutdownTicks = 0;
        blnSchedShutdown = false;
    });
    bringUpStep([this] { loadSystemTables(true); });
    bringUpStep([] { frmShowAdv::instance().SelAdScreen(); });
    bringUpStep([this] {
        bindScanner();
        // The receipt's cheque pictures are dithered to the width of the
        // printer in use.
        mScanner->setDitherWidth(receiptPrinter().pictureWidth());
        if (!mScanner->init(true))
            scannerStartFailed();
    });
    bringUpStep([this, &log] {
        frmPrinterConfig::init();
        ReceiptPrinter &printer = receiptPrinter();
        // A printer that does not open is logged as a warning; this step does not put the machine
        // out of service.
        if (!printer.open(true))
            log.Warn(printer.displayName() + QStringLiteral(" is not working."));
    });
    bringUpStep([this, &log] {
        GetBinStatus();
        // Full cheque bins, a full bin 4 and a full retract bin are tested one after the other,
        // and any of them sets bMachineFault. The first and the last also raise an exception, 2125
        // and 2245; bin 4 is only logged.
        if (blnAllBinFull) {
            bMachineFault = true;
            LogException(m_deposit, QStringLiteral("OEX"), QStringLiteral("H"), QStringLiteral("2125"), QString());
            log.Warn(QStringLiteral("All bins are full (Software)."));
        }
        if (isBinFull(4)) {
            bMachineFault = true;
            log.Error(QStringLiteral("Bin 4 is full (Software @ RevEngine)."));
        }
        int retracted = 0;
        RetractBinInfo(retracted);
        if (blnRetBinFull) {
            bMachineFault = true;
            log.Warn(QStringLiteral("Retract bin is full (Software)."));
            LogException(m_deposit, QStringLiteral("OEX"), QStringLiteral("H"), QStringLiteral("2245"), QString());
        }
    });
    bringUpStep([this] {
        // The result changes the code of the exception raised for a faulty machine: 2296 instead
        // of 2211. This step does not set bMachineFault itself.
        if (!KelvCutoffHandling())
            bCutOffHndlOK = false;
    });
    bringUpStep([this, &log] {
        // A failed card reader raises exception 2024, but bMachineFault is not set here.
        if (!frmCardReader::instance().init()) {
            log.Warn(QStringLiteral("Card Reader is not working."));
            LogException(m_deposit, QStringLiteral("OEX"), QStringLiteral("H"), QStringLiteral("2024"), QString());
        }
    });
    bringUpStep([this] { waitForFirstScannerReport(); });

    // A stop during the bring-up ends it: the devices are closed already.
    if (!EngineIsRunning) {
        log.Warn(QStringLiteral("Engine stopped during the device bring-up."));
        setHourglass(false);
        return;
    }

    bringUpStep([this] {
        // mScanner is tested as well because the step that binds it may have thrown, which leaves
        // bScannerOK true and the pointer null.
        if (bScannerOK && mScanner) {
            mScanner->SetTimeouts();
            mScanner->Stamp();
        }
    });
    bringUpStep([this] { MultiTiff::instance().ResetImageRecords(m_deposit); });
    bringUpStep([this] {
        // The verdict on the whole bring-up. A fault raises an exception and asks for one of two
        // out-of-service states; otherwise the kiosk may go to idle.
        if (bMachineFault) {
            LogException(m_deposit, QStringLiteral("OEX"), QStringLiteral("S"),
                         bCutOffHndlOK ? QStringLiteral("2211") : QStringLiteral("2296"), QString());
            // The card host is considered only when the kiosk works online. If TeskisOK says no,
            // CLT is sent and the state names the card host as the cause.
            if (gFlags.HostOnline && !mAgent->TeskisOK()) {
                mAgent->sendCLT();
                SetTimeout(State::OutOfServiceCardHostFailed, 1);
            } else {
                SetTimeout(State::OutOfServiceStartFault, 1);
            }
            setHourglass(false);
            EnableKeepAlive();
            // Cleared once the out-of-service state has been asked for, so that this start's fault
            // does not stay in the flag.
            bMachineFault = false;
        } else {
            setHourglass(false);
            // A scanner report handled during the wait may have moved the kiosk to another state
            // already; that state is then left in place.
            if (state == State::Initial)
                SetTimeout(State::ReturnToIdle, 1);
            EnableKeepAlive();
        }
    });
}

void frmMain::EnableKeepAlive()
{
    // Uses the interval set in the first step of RevEngine, 60000 ms or one minute. On a timer
    // that is already running, start begins the interval again.
    tmrKeepAlive->start();
}

void frmMain::StopEngine()
{
    // Makes a second stop harmless: the timers and devices are not touched twice.
    if (!EngineIsRunning)
        return;
    try {
        setHourglass(true);
        // Cleared before anything is closed, because a bring-up that is still waiting further up
        // the call stack tests it as soon as the wait returns.
        EngineIsRunning = false;
        Timer1->stop();
        // The timer is stopped first: a running QTimer with interval 0 fires on each pass of the
        // event loop.
        Timer1->setInterval(0);
        Timer2->stop();
        tmrKeepAlive->stop();
        tmrCombine->stop();
        // Ends the wait in waitForFirstScannerReport without running into its limit.
        bAwaitDeviceReply = false;
        tmrAccInfoFile->stop();
        if (frmShowAdv *adverts = frmShowAdv::existingInstance())
            adverts->Unload();
        frmLogger::instance().Info(QStringLiteral("Shutting down.."));
        // Some printers are kept open across a stop; staysOpen decides which.
        if (!receiptPrinter().staysOpen())
            receiptPrinter().close();
        frmCardReader::instance().DeviceClose();
        // The device closes before the connections are cut, so signals it emits while closing
        // still reach their handlers.
        frmScanner::instance().DeviceClose();
        releaseScanner();
        frmBScreen::instance().hide();
        setHourglass(false);
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("StopEngine"));
    }
}
