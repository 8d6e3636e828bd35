// The scanner's end-of-processing, jam and failure reports: during a deposit
// they end a batch or the cheque stage, between customers they decide whether
// the scanner is usable, and out of service they can bring the kiosk back.

#include "kiosk/controller/engine/ChequeScanner.h"
#include "kiosk/controller/engine/CloseJournalBlocks.h"
#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/frmLogger.h"

namespace {

frmLogger &endLog()
{
    return frmLogger::instance();
}

// Shorthand for LogException with an empty last argument, so the handlers below name just type,
// severity and code.
void raiseException(
    const Deposit &deposit, const QString &type, const QString &severity, const QString &code)
{
    LogException(deposit, type, severity, code, QString());
}

} // namespace

bool DepositSession::printerWorking() const
{
    return ReceiptPrinterWorking();
}

// Picks the next step from the state the machine is in when the report arrives. Before customers
// it settles the scanner's health, during a deposit it writes the attempt summary and moves the
// deposit on, and out of service it may lead back to idle. An exception ends in the log and does
// not leave the handler.
void DepositSession::mScanner_EndOfProcessing()
{
    try {
        m_engine.StopDeviceReplyTimer();
        // The return limit holds for the batch that has just ended.
        blnRejectLimit = false;
        ChequeScanner &scanner = m_engine.chequeScanner();
        // Cheques of this batch that were not accepted: 5 fed and 3 accepted give 2.
        // endOfBatchRule and the RetryOrFinish case decide by it.
        const int rejected = DocInBatch - OkDocInBatch;
        // Copies the accepted count into the deposit record. It is a lambda because only some
        // states may do so, and the copy has to be made before a close that stores intttlchq.
        const auto totals = [this] { m_deposit.tr.intttlchq = OkProcessedDoc; };
        switch (m_engine.machine().state) {
        case CustomerState::Initial:
        case CustomerState::OutOfServiceStartFault:
        case CustomerState::ScannerJamAtStart:
        case CustomerState::ScannerJamNotCleared: {
            // The flag is raised first and the sensors are asked afterwards, so a fault found
            // below is not overwritten by the reset.
            m_engine.health().setScannerOK(true);
            if (scanner.bZarn_Miss24V()) {
                m_engine.health().faultScanner();
                raiseException(
                    m_deposit, QStringLiteral("OEX"), QStringLiteral("S"), QStringLiteral("2280"));
            }
            // A feeder fault marks the scanner but, unlike the missing 24V, adds no exception
            // record here.
            if (scanner.bZarn_FeederEng()) {
                m_engine.health().faultScanner();
            }
            const CustomerState reported = m_engine.machine().state;
            // Only a kiosk in OutOfServiceStartFault is brought back from here, and only if the
            // health set above leaves the whole machine OK. For the other three states the case
            // ends with the health update.
            if (m_engine.IsMachineOK() && reported == CustomerState::OutOfServiceStartFault) {
                scanner.SetTimeouts(m_engine.site().timers);
                scanner.Stamp();
                raiseException(
                    m_deposit, QStringLiteral("OEX"), QStringLiteral("S"), QStringLiteral("2011"));
                m_engine.SetTimeout(CustomerState::ReturnToIdle, 1);
            }
            break;
        }
        case CustomerState::WelcomeWithCardReader:
        case CustomerState::WelcomeNoCardReader:
        case CustomerState::ReturnToIdle:
        case CustomerState::Advertisements:
            // Between customers the report counts as a sign of a working scanner unless 24V is
            // missing. In that case two exceptions are logged, 2280 for the cause and 2211 for
            // going out of service, and the flag is withdrawn before OutOfService is requested.
            m_engine.health().setScannerOK(true);
            if (scanner.bZarn_Miss24V()) {
                raiseException(
                    m_deposit, QStringLiteral("OEX"), QStringLiteral("S"), QStringLiteral("2280"));
                m_engine.health().setScannerOK(false);
                raiseException(
                    m_deposit, QStringLiteral("OEX"), QStringLiteral("S"), QStringLiteral("2211"));
                m_engine.SendTimeout(CustomerState::OutOfService);
            }
            break;
        case CustomerState::Authorisation:
            // The sensor only decides whether 2280 is logged. The deposit is closed as out of
            // order and the scanner marked not OK either way.
            if (scanner.bZarn_Miss24V()) {
                m_engine.health().setScannerOK(false);
                raiseException(
                    m_deposit, QStringLiteral("OEX"), QStringLiteral("S"), QStringLiteral("2280"));
            }
            PrintAttemptSummary();
            // Must precede SafeOutOfOrder, which stores intttlchq as strChqLstTrx.
            totals();
            m_engine.health().setScannerOK(false);
            SafeOutOfOrder(true);
            break;
        case CustomerState::PlaceCheques:
            m_engine.SendTimeout(CustomerState::CustomerTimeout);
            m_engine.ExitTransaction();
            break;
        // endOfBatchRule reads blnChqLimit, so the flag may be cleared only after this switch.
        case CustomerState::ChequeBeingRead:
            PrintAttemptSummary();
            totals();
            endOfBatchRule(rejected);
            break;
        case CustomerState::ChequeReturned:
            PrintAttemptSummary();
            totals();
            m_engine.SendTimeout(CustomerState::ChequesNotReinsertedTimeout);
            break;
        case CustomerState::ChequeAccepted:
            PrintAttemptSummary();
            // With nothing accepted the record's total is left alone and the transaction is ended;
            // with at least one cheque the deposit goes on.
            if (OkProcessedDoc > 0) {
                totals();
                m_engine.SendTimeout(CustomerState::ReenteredAmountTimeout);
            } else {
                m_engine.SendTimeout(CustomerState::CustomerTimeout);
                m_engine.ExitTransaction();
            }
            break;
        case CustomerState::OutOfService:
            // All three sensors must be clear, the drum included, before the scanner counts as OK
            // again. IsMachineOK then has the last word, so a working scanner alone does not
            // reopen the kiosk.
            m_engine.health().setScannerOK(!(
                scanner.bZarn_Miss24V() || scanner.bZarn_FeederEng() || scanner.bZarn_DrumFail()));
            if (m_engine.IsMachineOK())
                m_engine.SetTimeout(CustomerState::ReturnToIdle, 1);
            break;
        case CustomerState::RemoveCheques:
            PrintAttemptSummary();
            totals();
            if (OkProcessedDoc > 0)
                m_engine.answers().ReenteramtOptionState();
            else
                m_engine.SetTimeout(CustomerState::PrintChoiceDecision, 1);
            break;
        case CustomerState::RetryOrFinish:
            PrintAttemptSummary();
            // The first two branches take the same step and differ only in their log line.
            // PrintChoiceDecision is reached only when no batch has been counted and there is no
            // rejected cheque under a set blnChqLimit. Example: 2 rejected, blnChqLimit false and
            // ProcessingBatch 2 takes the second branch.
            if (rejected >= 1 && blnChqLimit) {
                endLog().Info(QStringLiteral(" --- DocInBatch - OkDocInBatch ---"));
                m_engine.answers().ReenteramtOptionState();
            } else if (ProcessingBatch > 0) {
                endLog().Info(QStringLiteral("--- ProcessingBatch ---"));
                m_engine.answers().ReenteramtOptionState();
            } else {
                endLog().Info(QStringLiteral("--- Else ---"));
                m_engine.SetTimeout(CustomerState::PrintChoiceDecision, 1);
            }
            break;
        case CustomerState::ReturnedChequesTimeout:
            PrintAttemptSummary();
            // No totals() here, as EndAfterDrawTimeout stores the accepted count itself when there
            // is one.
            EndAfterDrawTimeout();
            break;
        case CustomerState::ChequesNotInserted:
            PrintAttemptSummary();
            totals();
            // The order of the tests matters: batch 0 with nothing processed closes the deposit,
            // while batch 0 with processed cheques falls through to the next test and is treated
            // like batch 1. From batch 2 on the accepted count decides: 3 accepted lead to
            // RetryAfterLaterBatch, 0 to RetryOrFinish.
            if (ProcessingBatch == 0 && ProcessedDoc == 0) {
                closeNothingInserted();
            } else if (ProcessingBatch <= 1) {
                m_engine.SetTimeout(CustomerState::RetryAfterBatch, 1);
            } else if (OkProcessedDoc > 0) {
                m_engine.SetTimeout(CustomerState::RetryAfterLaterBatch, 1);
            } else {
                m_engine.SetTimeout(CustomerState::RetryOrFinish, 1);
            }
            break;
        // Its own empty case keeps this state out of the log line of the default branch.
        case CustomerState::SupervisorCard:
            break;
        default:
            endLog().Info(QStringLiteral("EndOfProcessing from state:")
                + SignPlaced(stateNumber(m_engine.machine().state)));
            break;
        }
        // The limit applies to one report only. It is cleared here and again in the catch, since
        // an exception would otherwise carry it into the next batch.
        blnChqLimit = false;
    } catch (const std::exception &e) {
        blnChqLimit = false;
        logException(e, QStringLiteral("ENDOFPROCESSING"));
    }
}

// The customer fed nothing in time and nothing was accepted: the deposit is
// cancelled at the host (ExitTransaction sends the completion 4053). Its
// exception says what happened: no cheque fed at all (2269), or cheques fed
// and all of them returned, and not fed again (2279).
void DepositSession::closeNothingInserted()
{
    raiseException(m_deposit, QStringLiteral("AEX"), QStringLiteral("T"),
        ProcessedDoc > 0 ? QStringLiteral("2279") : QStringLiteral("2269"));
    m_engine.SendTimeout(CustomerState::TransactionCancelled);
    m_engine.ExitTransaction();
}

// Chooses what follows a batch that has been read. With 2 rejected and blnChqLimit false, batch 1
// leads to RetryAfterBatch and batch 2 to RetryOrFinish, whether or not cheques were accepted.
// With the limit set, or with nothing rejected in a counted batch, the flow goes to
// ReenteramtOptionState.
void DepositSession::endOfBatchRule(int rejected)
{
    if (rejected >= 1 && !blnChqLimit) {
        if (ProcessingBatch <= 1) {
            reject_count = true;
            m_engine.SetTimeout(CustomerState::RetryAfterBatch, 1);
        } else if (OkProcessedDoc > 0) {
            m_engine.SendTimeout(CustomerState::RetryOrFinish);
        } else {
            // A later batch and still nothing accepted: the same state as above, but the journal
            // and blnRetryExceeded also record that the retries are used up.
            m_engine.SetTimeout(CustomerState::RetryOrFinish, 1);
            WriteJournal(
                QStringLiteral("Transaction cancelled by Miv due to retry limit exceeded."));
            blnRetryExceeded = true;
        }
    } else if (rejected >= 1) {
        m_engine.answers().ReenteramtOptionState();
    } else if (ProcessingBatch > 0) {
        m_engine.answers().ReenteramtOptionState();
    } else {
        // Reached only with nothing rejected and no batch counted.
        m_engine.SetTimeout(CustomerState::PrintChoiceDecision, 1);
    }
}

// A jam or failure during the cheque stage: the deposit closes at once when
// nothing was accepted, otherwise the fault screen leads to its close.
void DepositSession::chequeStageFault(
    const QString &code, const QString &type, const QString &severity)
{
    PrintAttemptSummary();
    raiseException(m_deposit, type, severity, code);
    // Stored before the branch because SafeOutOfOrder reads it for strChqLstTrx.
    m_deposit.tr.intttlchq = OkProcessedDoc;
    // With 0 accepted the close runs right here and its receipt is discarded. From 1 on only a
    // fault screen is requested, chosen by whether the receipt printer works at this moment.
    if (OkProcessedDoc < 1)
        SafeOutOfOrder(false);
    else
        m_engine.SendTimeout(
            printerWorking() ? CustomerState::ChequeFault : CustomerState::ChequeFaultNoPrinter);
}

void DepositSession::mScanner_JammedFailure(const QString &msg)
{
    try {
        // A jam during start gets a second chance: the path is flushed and the handler returns
        // before the health flag is touched. If end of processing is reported in one of the two
        // jam states, mScanner_EndOfProcessing marks the scanner OK again unless its sensors
        // object; another jam failure there sets the machine fault below.
        if (m_engine.machine().state == CustomerState::Initial) {
            m_engine.SendTimeout(CustomerState::ScannerJamAtStart);
            endLog().Info(QStringLiteral("Jam at Init: ") + msg);
            m_engine.chequeScanner().Flush();
            m_engine.SetTimeout(CustomerState::ScannerJamNotCleared, 10);
            return;
        }
        m_engine.StopDeviceReplyTimer();
        blnChqLimit = false;
        m_engine.health().setScannerOK(false);
        switch (m_engine.machine().state) {
        case CustomerState::ScannerJamAtStart:
        case CustomerState::ScannerJamNotCleared:
            m_engine.health().setMachineFault(true);
            break;
        // No cheques are being handled in these states, so the lowered scanner flag and the error
        // line at the end are enough.
        case CustomerState::LanguageChoice:
        case CustomerState::CardUnreadable:
        case CustomerState::CardNotSupported:
        case CustomerState::OutOfService:
        case CustomerState::ScheduledShutdown:
        case CustomerState::OutOfServiceStartFault:
        case CustomerState::SupervisorCard:
            break;
        case CustomerState::WelcomeWithCardReader:
        case CustomerState::WelcomeNoCardReader:
        case CustomerState::ReturnToIdle:
        case CustomerState::Advertisements:
            raiseException(
                m_deposit, QStringLiteral("OEX"), QStringLiteral("S"), QStringLiteral("2211"));
            m_engine.SendTimeout(CustomerState::OutOfService);
            break;
        // Takes every state not named above, so a new CustomerState lands here and is closed as a
        // cheque stage fault unless it gets its own case.
        default: {
            // Read before chequeStageFault, which requests another state. For the same reason the
            // log line below uses PrevState.
            const bool afterDrawTimeout
                = m_engine.machine().state == CustomerState::ReturnedChequesTimeout;
            chequeStageFault(QStringLiteral("2156"), QStringLiteral("AEX"), QStringLiteral("T"));
            endLog().Warn((afterDrawTimeout ? QStringLiteral("Timeout then Jammed from state:")
                                            : QStringLiteral("JammedFailure from state:"))
                + SignPlaced(stateNumber(m_engine.machine().PrevState)));
            break;
        }
        }
        endLog().Error(msg);
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("LAMMEDFAILURE"));
    }
}

// Works like mScanner_JammedFailure with two differences: a failure during start sets the machine
// fault at once, without a flush, and the cheque stage is a fixed list of states. A state outside
// the lists only gets the lowered flag and the error line.
void DepositSession::mScanner_Failure(const QString &msg)
{
    try {
        m_engine.StopDeviceReplyTimer();
        blnChqLimit = false;
        m_engine.health().setScannerOK(false);
        switch (m_engine.machine().state) {
        case CustomerState::Initial:
            m_engine.health().setMachineFault(true);
            break;
        case CustomerState::WelcomeWithCardReader:
        case CustomerState::WelcomeNoCardReader:
        case CustomerState::ReturnToIdle:
        case CustomerState::Advertisements:
            raiseException(
                m_deposit, QStringLiteral("OEX"), QStringLiteral("S"), QStringLiteral("2211"));
            m_engine.SendTimeout(CustomerState::OutOfService);
            break;
        case CustomerState::PlaceCheques:
        case CustomerState::ChequeBeingRead:
        case CustomerState::ChequeReturned:
        case CustomerState::ChequeAccepted:
        case CustomerState::RemoveCheques:
        case CustomerState::ReturnedChequesTimeout:
        case CustomerState::ChequesNotInserted:
            chequeStageFault(QStringLiteral("2136"), QStringLiteral("OEX"), QStringLiteral("H"));
            endLog().Info(QStringLiteral("Failure from state:")
                + SignPlaced(stateNumber(m_engine.machine().PrevState)));
            break;
        default:
            break;
        }
        endLog().Error(msg);
    } catch (const std::exception &e) {
        // The scanner's failures must never escape its event.
        logException(e, QStringLiteral("mScanner_Failure"));
    }
}

void DepositSession::mScanner_Jam()
{
    endLog().Warn(QStringLiteral("Flushing paper path in state:")
        + QString::number(stateNumber(m_engine.machine().state)));
    // States in which a flush needs no customer action. Any state missing from this list, a newly
    // added one too, sends the customer to TakeCardAndCheques.
    static const QList<CustomerState> quiet {
        CustomerState::WelcomeWithCardReader,
        CustomerState::WelcomeNoCardReader,
        CustomerState::OutOfService,
        CustomerState::ScheduledShutdown,
        CustomerState::OutOfServiceStartFault,
        CustomerState::ReturnToIdle,
        CustomerState::Advertisements,
        CustomerState::SupervisorCard,
    };
    if (!quiet.contains(m_engine.machine().state))
        m_engine.SendTimeout(CustomerState::TakeCardAndCheques);
}
