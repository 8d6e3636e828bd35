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
#include "kiosk/foundation/ProgramFlags.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/frmLogger.h"

namespace {

frmLogger &stateLog()
{
    return frmLogger::instance();
}

qint16 seconds(const QString &code, int extra = 0)
{
    return qint16(TimerSeconds[code] + extra);
}

void raiseAex(const Deposit &deposit, const QString &code)
{
    LogException(deposit, QStringLiteral("AEX"), QStringLiteral("T"), code, QString());
}

void showScreenOf(CustomerScreen &screen, qint32 other)
{
    const QString label = CustomerScreen::FlashLName(other);
    if (CustomerMovie *movie = screen.movie(); movie && !label.isEmpty())
        movie->TGotoLabel(QStringLiteral("/"), label);
}

} // namespace

void CustomerEngine::logStateFlags()
{
    const bool agentOk = mAgent ? mAgent->IsAgentOK() : !gFlags.HostOnline;
    const QString crLf = QStringLiteral("\r\n");
    stateLog().Info(crLf + QStringLiteral(" blnAllBinFull=") + TrueFalse(blnAllBinFull) + crLf
                    + QStringLiteral(" blnRetBinFull=") + TrueFalse(blnRetBinFull) + crLf
                    + QStringLiteral(" IsImageNotArrive=") + TrueFalse(IsImageNotArrive) + crLf
                    + QStringLiteral(" mAgent.IsAgentOK=") + TrueFalse(agentOk) + crLf + QStringLiteral(" bScannerOK=")
                    + TrueFalse(bScannerOK) + crLf + QStringLiteral(" bDBValueOK=") + TrueFalse(bDBValueOK) + crLf
                    + QStringLiteral(" bCutOffHndlOK=") + TrueFalse(bCutOffHndlOK));
}

bool CustomerEngine::ChequeStageState(qint32 st)
{
    switch (st) {
    case State::PlaceCheques:
    case State::ChequeBeingRead:
    case State::ChequeReturned:
    case State::ChequeAccepted:
    case State::ReceiptPrinting:
    case State::DocumentEjectedDown:
    case State::RemoveCheques:
        return true;
    case State::RetryAfterBatch:
        SetTimeout(State::RetryNotTaken, seconds(QStringLiteral("100B")));
        return true;
    case State::RetryAfterLaterBatch:
    case State::RetryOrFinish:
        SetTimeout(State::RetryNotTaken, seconds(QStringLiteral("100K")));
        return true;
    case State::ReenteredAmount: {
        const QString typedRealAmount = FormatAmount(QString(), deposit().tr.curttlamt).remove(QLatin1Char(','));
        screen().setTypedRealAmount(typedRealAmount);
        if (CustomerMovie *movie = screen().movie())
            movie->SetVariable(QStringLiteral("realAdjAmtvar"), typedRealAmount);
        SetTimeout(State::ReenteredAmountTimeout, seconds(QStringLiteral("100E")));
        return true;
    }
    case State::NoChequeAccepted:
        cardReader().transactionEnd();
        SetTimeout(State::ReturnToIdle, seconds(QStringLiteral("100K")));
        return true;
    case State::ChequeFault:
    case State::ChequeFaultNoPrinter:
        SetTimeout(State::FaultScreenNotAnswered, seconds(QStringLiteral("100I")));
        return true;
    case State::ReenteredAmountNotGiven:
    case State::ReenteredAmountNotGivenNoPrinter:
    case State::ReturnedChequesNotTaken:
    case State::ReturnedChequesNotTakenNoPrinter:
    case State::PrintChoice:
    case State::PrintChoiceNoPrinter:
        SetTimeout(State::PrintChoiceNotAnswered, seconds(QStringLiteral("100I")));
        return true;
    case State::ChequesNotReinserted:
    case State::ChequesNotReinsertedNoPrinter:
        SetTimeout(State::ReinsertScreenTimeout, seconds(QStringLiteral("100I")));
        return true;
    case State::NoReceipt:
        SetTimeout(State::ReceiptTaken, seconds(QStringLiteral("100K")));
        return true;
    case State::TransactionCancelled:
        cardReader().transactionEnd();
        SetTimeout(State::ReturnToIdle, seconds(QStringLiteral("100K")));
        return true;
    case State::FurtherTransactionOffer:
        SetTimeout(State::FurtherTransactionNotAnswered, seconds(QStringLiteral("100K"), 5));
        return true;
    case State::HostRejectProblem:
    case State::HostRejectCardFeeOverdue:
    case State::HostRejectHotCard:
    case State::HostRejectExpiredCard:
    case State::HostRejectIrregularAccount:
    case State::HostRejectIrregularCard:
    case State::HostRejectOverLimit:
        SetTimeout(State::HostRejectClosed, seconds(QStringLiteral("100K")));
        return true;
    case State::TransactionEnd:
        endState();
        return true;
    case State::OutOfOrder:
        SetTimeout(State::OutOfService, seconds(QStringLiteral("100K")));
        return true;
    case State::OutOfService:
        // The stop went into the event log before the screen.
        logStateFlags();
        return true;
    case State::ScheduledShutdown:
        showScreenOf(screen(), State::OutOfService);
        stateLog().Info(QStringLiteral("Preparing to schedule shutdown.."));
        return true;
    case State::OutOfServiceCardHostFailed:
    case State::OutOfServiceStartFault:
        showScreenOf(screen(), State::OutOfService);
        logStateFlags();
        return true;
    default:
        return internalChequeStageState(st);
    }
}

void CustomerEngine::endState()
{
    GetBinStatus();
    if (isBinFull(4)) {
        bMachineFault = true;
        stateLog().Error(QStringLiteral("Bin 4 is full (Software @ PanelTimeout)."));
    }
    if (bMachineFault) {
        LogException(deposit(), QStringLiteral("OEX"), QStringLiteral("S"),
                     bCutOffHndlOK ? QStringLiteral("2211") : QStringLiteral("2296"), QString());
        if (gFlags.HostOnline && mAgent && !mAgent->TeskisOK()) {
            mAgent->sendCLT();
            SetTimeout(State::OutOfServiceCardHostFailed, 1);
        } else {
            SetTimeout(State::OutOfServiceStartFault, 1);
        }
        EnableKeepAlive();
        bMachineFault = false;
    } else {
        cardReader().transactionEnd();
        SetTimeout(State::ReturnToIdle, seconds(QStringLiteral("200C")));
        ClearTransaction();
    }
}

bool CustomerEngine::internalChequeStageState(qint32 st)
{
    const bool working = m_session.printerWorking();
    switch (st) {
    case State::PrintChoiceDecision:
        SetTimeout(working ? State::PrintChoice : State::PrintChoiceNoPrinter, 1);
        return true;
    case State::PrintChoiceNotAnswered:
        raiseAex(deposit(), QStringLiteral("2142"));
        ExitTransaction();
        SendTimeout(State::TransactionEnd);
        return true;
    case State::FaultScreenCancelled:
        ExitTransaction();
        SetTimeout(State::ReceiptTaken, 1);
        return true;
    case State::HostRejectClosed:
        if (working) {
            deposit().PrintChequeImages = false;
            m_session.recordReceiptHead(FormatAccNo(deposit().tr.straccno, deposit().tr.lngacctype), QString(),
                              deposit().tr.strrefno, deposit().tr.strmachid);
            m_session.CancelTransactionPrint();
            m_session.printDepositReceipt();
        } else {
            CancelTransaction();
            SetTimeout(State::TransactionCancelled, 1);
        }
        return true;
    case State::ChequesNotReinsertedTimeout:
        raiseAex(deposit(), QStringLiteral("2279"));
        if (m_session.OkProcessedDoc == 0) {
            SetTimeout(State::NoChequeAccepted, 1);
            ExitTransaction();
        } else {
            SetTimeout(working ? State::ChequesNotReinserted : State::ChequesNotReinsertedNoPrinter, 1);
        }
        return true;
    case State::ReinsertScreenTimeout:
        SendTimeout(State::TransactionCancelled);
        ExitTransaction();
        return true;
    case State::ReenteredAmountTimeout:
        if (m_session.OkProcessedDoc <= 0) {
            raiseAex(deposit(), QStringLiteral("2274"));
            SendTimeout(State::TransactionCancelled);
            ExitTransaction();
        } else {
            if (m_machine.PrevState == State::ReenteredAmount)
                raiseAex(deposit(), QStringLiteral("2274"));
            else if (m_machine.PrevState == State::ChequeAccepted)
                raiseAex(deposit(), QStringLiteral("2269"));
            SetTimeout(working ? State::ReenteredAmountNotGiven : State::ReenteredAmountNotGivenNoPrinter, 1);
        }
        return true;
    case State::RetryNotTaken:
        if (m_machine.PrevState == State::RetryAfterBatch)
            raiseAex(deposit(), QStringLiteral("2269"));
        else if (m_machine.PrevState == State::RetryAfterLaterBatch || m_machine.PrevState == State::RetryOrFinish)
            raiseAex(deposit(), QStringLiteral("2275"));
        if (!m_session.blnRetryExceeded) {
            SendTimeout(State::RetryOrFinish);
        } else if (m_session.OkProcessedDoc > 0) {
            ReenteramtOptionState();
        } else {
            SendTimeout(State::TransactionCancelled);
            ExitTransaction();
        }
        return true;
    case State::FaultScreenNotAnswered:
        SafeOutOfOrder(false);
        return true;
    case State::ReturnedChequesTimeout:
        showScreenOf(screen(), State::TakeCardAndCheques);
        return true;
    case State::ChequesNotInserted:
        if (m_session.OkProcessedDoc >= 1) {
            deposit().tr.intttlchq = m_session.OkProcessedDoc;
            SendTimeout(State::RetryOrFinish);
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
    case State::ReceiptTaken: {
        bCutOffHndlOK = KelvCutoffHandling();
        const bool ok = IsMachineOK();
        SendTimeout(ok ? State::FurtherTransactionOffer : State::TransactionEnd);
        return true;
    }
    case State::JamOrFailureChoice:
        SendTimeout(working ? State::ChequeFault : State::ChequeFaultNoPrinter);
        return true;
    case State::FurtherTransactionNotAnswered:
        raiseAex(deposit(), QStringLiteral("2132"));
        SetTimeout(State::TransactionEnd, 1);
        return true;
    case State::ScannerJamNotCleared:
        bAwaitDeviceReply = false;
        bScannerOK = false;
        bMachineFault = true;
        return true;
    default:
        return false;
    }
}
