// What the dispatcher does on entering the cheque, closing and fault states,
// besides showing the state's own screen.

#include "kiosk/controller/engine/CloseJournalBlocks.h"
#include "kiosk/controller/engine/CustomerMovie.h"
#include "kiosk/controller/engine/CustomerScreen.h"
#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/controller/engine/CardReaderPort.h"
#include "kiosk/controller/engine/HostAgentPort.h"
#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/PocketBookkeeping.h"
#include "kiosk/foundation/KioskStatus.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/frmLogger.h"

namespace {

// Does the entry work of the cheque, closing and fault states. ChequeStageState takes the states
// that end a visit or stop the machine, and hands the others to internalChequeStageState; false
// from there means the state has no work of its own here. Most branches pick the follow-up state
// from the receipt printer, the count in OkProcessedDoc or the previous state, and then move on
// through SendTimeout or SetTimeout. Finished transactions reach endState, which either returns
// the machine to idle or takes it out of service when a fault was noted.
frmLogger &stateLog()
{
    return frmLogger::instance();
}

// The sum is narrowed to qint16, the type SetTimeout takes, so the configured seconds plus the
// extra must stay within 32767.
qint16 seconds(const SystemTimerSeconds &timers, const QString &code, int extra = 0)
{
    return qint16(timers[code] + extra);
}

void raiseAex(const Deposit &deposit, const QString &code)
{
    LogException(deposit, QStringLiteral("AEX"), QStringLiteral("T"), code, QString());
}

// Only the picture changes: the machine stays in its own state while the movie jumps to the label
// of the other one. Without a movie, or for a state without a label, the picture is left as it is.
void showScreenOf(CustomerScreen &screen, CustomerState other)
{
    const QString label = CustomerScreen::FlashLName(stateNumber(other));
    if (CustomerMovie *movie = screen.movie(); movie && !label.isEmpty())
        movie->TGotoLabel(QStringLiteral("/"), label);
}

} // namespace

void CustomerEngine::logStateFlags()
{
    // Without an agent the value follows the host flag: offline it counts as true, since no agent
    // is needed, while online a missing agent is logged as false.
    const bool agentOk = mAgent ? mAgent->IsAgentOK() : !site().status.flags.HostOnline;
    const QString crLf = QStringLiteral("\r\n");
    // One log entry with line breaks inside, so the seven flags stay together when other entries
    // are written around them.
    stateLog().Info(crLf + QStringLiteral(" blnAllBinFull=") + TrueFalse(pocketState().blnAllBinFull) + crLf
                    + QStringLiteral(" blnRetBinFull=") + TrueFalse(pocketState().blnRetBinFull) + crLf
                    + QStringLiteral(" IsImageNotArrive=") + TrueFalse(IsImageNotArrive) + crLf
                    + QStringLiteral(" mAgent.IsAgentOK=") + TrueFalse(agentOk) + crLf + QStringLiteral(" bScannerOK=")
                    + TrueFalse(m_health.bScannerOK()) + crLf + QStringLiteral(" bDBValueOK=") + TrueFalse(bDBValueOK) + crLf
                    + QStringLiteral(" bCutOffHndlOK=") + TrueFalse(bCutOffHndlOK));
}

bool CustomerEngine::ChequeStageState(CustomerState st)
{
    switch (st) {
    case CustomerState::ReenteredAmount: {
        // The thousands separators are taken out, so a formatted 1,234.50 is handed on as 1234.50.
        // The screen object and the movie variable get the same text.
        const QString typedRealAmount
            = FormatAmount(QString(), deposit().tr.curttlamt).remove(QLatin1Char(','));
        screen().setTypedRealAmount(typedRealAmount);
        if (CustomerMovie *movie = screen().movie())
            movie->SetVariable(QStringLiteral("realAdjAmtvar"), typedRealAmount);
        // An unanswered screen leads to ReenteredAmountTimeout, which decides by the accepted
        // cheques whether the deposit is cancelled.
        SetTimeout(CustomerState::ReenteredAmountTimeout, seconds(site().timers, QStringLiteral("100E")));
        return true;
    }
    case CustomerState::NoChequeAccepted:
        cardReader().transactionEnd();
        SetTimeout(CustomerState::ReturnToIdle, seconds(site().timers, QStringLiteral("100K")));
        return true;
    case CustomerState::TransactionCancelled:
        cardReader().transactionEnd();
        SetTimeout(CustomerState::ReturnToIdle, seconds(site().timers, QStringLiteral("100K")));
        return true;
    case CustomerState::TransactionEnd:
        endState();
        return true;
    case CustomerState::OutOfService:
        // The stop went into the event log before the screen.
        logStateFlags();
        return true;
    case CustomerState::ScheduledShutdown:
        // The shutdown borrows the out-of-service picture, but state remains ScheduledShutdown,
        // which other code tests separately.
        showScreenOf(screen(), CustomerState::OutOfService);
        stateLog().Info(QStringLiteral("Preparing to schedule shutdown.."));
        return true;
    case CustomerState::OutOfServiceCardHostFailed:
    case CustomerState::OutOfServiceStartFault:
        showScreenOf(screen(), CustomerState::OutOfService);
        logStateFlags();
        return true;
    default:
        return internalChequeStageState(st);
    }
}

void CustomerEngine::endState()
{
    // The bin status is fetched before bin 4 is tested. A full bin is turned into a machine fault,
    // so the one branch below handles it together with faults noted earlier.
    GetBinStatus();
    if (isBinFull(4)) {
        m_health.setMachineFault(true);
        stateLog().Error(QStringLiteral("Bin 4 is full (Software @ PanelTimeout)."));
    }
    if (m_health.bMachineFault()) {
        // The code tells the two causes apart: 2296 when the last cut-off handling failed, 2211
        // for any other fault.
        LogException(deposit(), QStringLiteral("OEX"), QStringLiteral("S"),
            bCutOffHndlOK ? QStringLiteral("2211") : QStringLiteral("2296"), QString());
        // The agent is tested for null before it is asked. Only an online machine with an agent
        // that reports not OK goes to the card host state; offline, or without an agent, the start
        // fault state is used.
        if (site().status.flags.HostOnline && mAgent && !mAgent->TeskisOK()) {
            mAgent->sendCLT();
            SetTimeout(CustomerState::OutOfServiceCardHostFailed, 1);
        } else {
            SetTimeout(CustomerState::OutOfServiceStartFault, 1);
        }
        EnableKeepAlive();
        // From here the armed out-of-service state holds the stop, so the flag is lowered and the
        // next transaction end judges the machine afresh.
        m_health.setMachineFault(false);
    } else {
        cardReader().transactionEnd();
        SetTimeout(CustomerState::ReturnToIdle, seconds(site().timers, QStringLiteral("200C")));
        ClearTransaction();
    }
}

bool CustomerEngine::internalChequeStageState(CustomerState st)
{
    // Read once on entry, so each choice below between a state and its no-printer twin rests on
    // the same answer.
    const bool working = m_session.printerWorking();
    switch (st) {
    case CustomerState::PrintChoiceDecision:
        SetTimeout(working ? CustomerState::PrintChoice : CustomerState::PrintChoiceNoPrinter, 1);
        return true;
    case CustomerState::PrintChoiceNotAnswered:
        raiseAex(deposit(), QStringLiteral("2142"));
        ExitTransaction();
        SendTimeout(CustomerState::TransactionEnd);
        return true;
    case CustomerState::FaultScreenCancelled:
        ExitTransaction();
        SetTimeout(CustomerState::ReceiptTaken, 1);
        return true;
    case CustomerState::HostRejectClosed:
        if (working) {
            // Images are switched off and the head is recorded before the cancel text and the
            // receipt are printed, since the receipt is built from both.
            deposit().PrintChequeImages = false;
            m_session.recordReceiptHead(FormatAccNo(deposit().tr.straccno, deposit().tr.lngacctype),
                QString(), deposit().tr.strrefno, deposit().tr.strmachid);
            m_session.CancelTransactionPrint();
            m_session.printDepositReceipt();
        } else {
            CancelTransaction();
            SetTimeout(CustomerState::TransactionCancelled, 1);
        }
        return true;
    case CustomerState::ChequesNotReinsertedTimeout:
        raiseAex(deposit(), QStringLiteral("2279"));
        // With no cheque accepted there is nothing to credit, so the deposit is closed. With one
        // or more, the customer gets the not-reinserted screen instead.
        if (m_session.OkProcessedDoc == 0) {
            SetTimeout(CustomerState::NoChequeAccepted, 1);
            ExitTransaction();
        } else {
            SetTimeout(working ? CustomerState::ChequesNotReinserted
                               : CustomerState::ChequesNotReinsertedNoPrinter,
                1);
        }
        return true;
    case CustomerState::ReinsertScreenTimeout:
        SendTimeout(CustomerState::TransactionCancelled);
        ExitTransaction();
        return true;
    case CustomerState::ReenteredAmountTimeout:
        if (m_session.OkProcessedDoc <= 0) {
            raiseAex(deposit(), QStringLiteral("2274"));
            SendTimeout(CustomerState::TransactionCancelled);
            ExitTransaction();
        } else {
            // The previous state tells which screen ran out. With two cheques accepted, a working
            // printer and ChequeAccepted before, 2269 is raised and ReenteredAmountNotGiven
            // follows after one second. Other previous states raise no exception.
            if (m_machine.PrevState == CustomerState::ReenteredAmount)
                raiseAex(deposit(), QStringLiteral("2274"));
            else if (m_machine.PrevState == CustomerState::ChequeAccepted)
                raiseAex(deposit(), QStringLiteral("2269"));
            SetTimeout(working ? CustomerState::ReenteredAmountNotGiven
                               : CustomerState::ReenteredAmountNotGivenNoPrinter,
                1);
        }
        return true;
    case CustomerState::RetryNotTaken:
        if (m_machine.PrevState == CustomerState::RetryAfterBatch)
            raiseAex(deposit(), QStringLiteral("2269"));
        else if (m_machine.PrevState == CustomerState::RetryAfterLaterBatch
            || m_machine.PrevState == CustomerState::RetryOrFinish)
            raiseAex(deposit(), QStringLiteral("2275"));
        // Three ways out: retries left offer the choice again; retries used up with accepted
        // cheques go to the amount option; retries used up with none cancel the transaction.
        if (!m_session.blnRetryExceeded) {
            SendTimeout(CustomerState::RetryOrFinish);
        } else if (m_session.OkProcessedDoc > 0) {
            m_answers->ReenteramtOptionState();
        } else {
            SendTimeout(CustomerState::TransactionCancelled);
            ExitTransaction();
        }
        return true;
    case CustomerState::FaultScreenNotAnswered:
        m_session.SafeOutOfOrder(false);
        return true;
    case CustomerState::ChequesNotInserted:
        if (m_session.OkProcessedDoc >= 1) {
            // The accepted count goes into the deposit before the choice screen, so the total is
            // right if the customer finishes there.
            deposit().tr.intttlchq = m_session.OkProcessedDoc;
            SendTimeout(CustomerState::RetryOrFinish);
        } else {
            // Nothing accepted: the deposit closes here. State 37 has no
            // step that would close it, and the scanner's end of the batch
            // comes only after it.
            m_session.PrintAttemptSummary();
            deposit().tr.intttlchq = m_session.OkProcessedDoc;
            m_session.closeNothingInserted();
        }
        stateLog().Warn(QStringLiteral("Timeout reinsert cheque at the feeder"));
        return true;
    case CustomerState::ReceiptTaken: {
        // The result is kept in the member because endState needs it later: if the machine is not
        // OK, TransactionEnd follows and picks its exception code by this flag.
        bCutOffHndlOK = KelvCutoffHandling();
        const bool ok = IsMachineOK();
        SendTimeout(ok ? CustomerState::FurtherTransactionOffer : CustomerState::TransactionEnd);
        return true;
    }
    case CustomerState::JamOrFailureChoice:
        SendTimeout(working ? CustomerState::ChequeFault : CustomerState::ChequeFaultNoPrinter);
        return true;
    case CustomerState::FurtherTransactionNotAnswered:
        raiseAex(deposit(), QStringLiteral("2132"));
        SetTimeout(CustomerState::TransactionEnd, 1);
        return true;
    case CustomerState::ScannerJamNotCleared:
        // The wait for the device is given up before the scanner is declared faulty.
        bAwaitDeviceReply = false;
        m_health.faultScanner();
        return true;
    default:
        return false;
    }
}
