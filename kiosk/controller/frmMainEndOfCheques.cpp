// The scanner's end-of-processing, jam and failure reports: during a deposit
// they end a batch or the cheque stage, between customers they decide whether
// the scanner is usable, and out of service they can bring the kiosk back.

#include "kiosk/controller/CloseJournalBlocks.h"
#include "kiosk/controller/frmMain.h"
#include "kiosk/devices/scanner/frmScanner.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/ProgramFlags.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/frmLogger.h"

namespace {

// Turns the scanner's reports into the kiosk's next step, chosen by the value of state when the
// report arrives. The end of a batch goes through one large switch, which leaves the harder
// outcomes to endOfBatchRule and closeNothingInserted; jams and failures during a deposit share
// chequeStageFault. The handlers work through shared members: bScannerOK and bMachineFault say
// whether the machine can serve, and the batch and document counters decide between going on,
// cancelling and closing. The three larger handlers log a standard exception and let it go no
// further.
frmLogger &endLog()
{
    return frmLogger::instance();
}

void raiseException(const Deposit &deposit, const QString &type, const QString &severity, const QString &code)
{
    LogException(deposit, type, severity, code, QString());
}

} // namespace

bool frmMain::printerWorking() const
{
    return ReceiptPrinterWorking();
}

void frmMain::mScanner_EndOfProcessing()
{
    try {
        StopDeviceReplyTimer();
        // The return limit holds for the batch that has just ended.
        blnRejectLimit = false;
        frmScanner &scanner = frmScanner::instance();
        // The documents of this batch that were not accepted: with DocInBatch 5 and OkDocInBatch 3
        // it is 2. States 26 and 69 use it.
        const int rejected = DocInBatch - OkDocInBatch;
        // Cases that call this do so before they move on, so the deposit already carries its
        // accepted count. State 1016 does without it because EndAfterDrawTimeout stores the count
        // itself when cheques were accepted.
        const auto totals = [this] { m_deposit.tr.intttlchq = OkProcessedDoc; };
        switch (state) {
        case 0:
        case 100:
        case 1101:
        case 1102: {
            // The scanner counts as working again until one of the two flags below says otherwise.
            // Either flag also sets bMachineFault, but only bZarn_Miss24V raises an exception
            // here.
            bScannerOK = true;
            if (scanner.bZarn_Miss24V) {
                bMachineFault = true;
                bScannerOK = false;
                raiseException(m_deposit, QStringLiteral("OEX"), QStringLiteral("S"), QStringLiteral("2280"));
            }
            if (scanner.bZarn_FeederEng) {
                bScannerOK = false;
                bMachineFault = true;
            }
            const qint32 reported = state;
            // Of these four states only 100 leads on to 1001, and only when IsMachineOK agrees. In
            // the other three the report just updates the flags.
            if (IsMachineOK() && reported == 100) {
                scanner.SetTimeouts();
                scanner.Stamp();
                raiseException(m_deposit, QStringLiteral("OEX"), QStringLiteral("S"), QStringLiteral("2011"));
                SetTimeout(1001, 1);
            }
            break;
        }
        case 1:
        case 2:
        case 1001:
        case 1002:
            bScannerOK = true;
            // Between customers this fault takes the kiosk to state 53, after exceptions 2280 and
            // 2211. Unlike the group above, bMachineFault is left as it is.
            if (scanner.bZarn_Miss24V) {
                raiseException(m_deposit, QStringLiteral("OEX"), QStringLiteral("S"), QStringLiteral("2280"));
                bScannerOK = false;
                raiseException(m_deposit, QStringLiteral("OEX"), QStringLiteral("S"), QStringLiteral("2211"));
                SendTimeout(53);
            }
            break;
        case 4:
            if (scanner.bZarn_Miss24V) {
                bScannerOK = false;
                raiseException(m_deposit, QStringLiteral("OEX"), QStringLiteral("S"), QStringLiteral("2280"));
            }
            PrintAttemptSummary();
            // The count has to be stored before SafeOutOfOrder closes the deposit. bScannerOK is
            // lowered here even when bZarn_Miss24V is not set.
            totals();
            bScannerOK = false;
            SafeOutOfOrder(true);
            break;
        case 25:
            SendTimeout(54);
            ExitTransaction();
            break;
        case 26:
            PrintAttemptSummary();
            totals();
            endOfBatchRule(rejected);
            break;
        case 27:
            PrintAttemptSummary();
            totals();
            SendTimeout(1011);
            break;
        case 28:
            PrintAttemptSummary();
            // One accepted cheque is enough to carry the deposit on to 1013; with none there is
            // nothing to complete and the transaction exits.
            if (OkProcessedDoc > 0) {
                totals();
                SendTimeout(1013);
            } else {
                SendTimeout(54);
                ExitTransaction();
            }
            break;
        case 53:
            // The way back into service: none of the three flags may be set, and IsMachineOK must
            // agree as well before 1001 is asked for. Otherwise the kiosk stays in 53.
            bScannerOK = !(scanner.bZarn_Miss24V || scanner.bZarn_FeederEng || scanner.bZarn_DrumFail);
            if (IsMachineOK())
                SetTimeout(1001, 1);
            break;
        case 68:
            PrintAttemptSummary();
            totals();
            if (OkProcessedDoc > 0)
                ReenteramtOptionState();
            else
                SetTimeout(1005, 1);
            break;
        case 69:
            PrintAttemptSummary();
            // The first two branches lead to the same place and differ in their log line. With
            // rejects but no blnChqLimit, ProcessingBatch decides: 2 re-enters the options, 0 goes
            // to 1005.
            if (rejected >= 1 && blnChqLimit) {
                endLog().Info(QStringLiteral(" --- DocInBatch - OkDocInBatch ---"));
                ReenteramtOptionState();
            } else if (ProcessingBatch > 0) {
                endLog().Info(QStringLiteral("--- ProcessingBatch ---"));
                ReenteramtOptionState();
            } else {
                endLog().Info(QStringLiteral("--- Else ---"));
                SetTimeout(1005, 1);
            }
            break;
        case 1016:
            PrintAttemptSummary();
            EndAfterDrawTimeout();
            break;
        case 1017:
            PrintAttemptSummary();
            totals();
            // Both counters must be 0 for the cancellation. ProcessingBatch 1 goes to 29 whatever
            // was accepted; ProcessingBatch 2 goes to 30 with three accepted cheques and to 69
            // with none.
            if (ProcessingBatch == 0 && ProcessedDoc == 0) {
                closeNothingInserted();
            } else if (ProcessingBatch <= 1) {
                SetTimeout(29, 1);
            } else if (OkProcessedDoc > 0) {
                SetTimeout(30, 1);
            } else {
                SetTimeout(69, 1);
            }
            break;
        case 1100:
            break;
        default:
            endLog().Info(QStringLiteral("EndOfProcessing from state:") + SignPlaced(state));
            break;
        }
        // Cleared after the switch because states 26 and 69 still read it for the batch that has
        // ended. The catch clears it too, so that a report that fails halfway does not leave it
        // set for the next batch.
        blnChqLimit = false;
    } catch (const std::exception &e) {
        blnChqLimit = false;
        logException(e, QStringLiteral("ENDOFPROCESSING"));
    }
}

// The customer fed nothing in time and nothing was accepted: the deposit is
// cancelled at the host (ExitTransaction sends the completion 4053).
void frmMain::closeNothingInserted()
{
    raiseException(m_deposit, QStringLiteral("AEX"), QStringLiteral("T"), QStringLiteral("2269"));
    SendTimeout(37);
    ExitTransaction();
}

// Rejects count against the customer only while blnChqLimit is not set. Two rejects in batch 1 set
// reject_count and go to 29; in batch 2 they go to 69, and with nothing accepted so far the
// cancellation is also journalled and blnRetryExceeded set. Without rejects, a batch number above
// 0 re-enters the options and 0 goes to 1005.
void frmMain::endOfBatchRule(int rejected)
{
    if (rejected >= 1 && !blnChqLimit) {
        if (ProcessingBatch <= 1) {
            reject_count = true;
            SetTimeout(29, 1);
        } else if (OkProcessedDoc > 0) {
            SendTimeout(69);
        } else {
            SetTimeout(69, 1);
            WriteJournal(QStringLiteral("Transaction cancelled by Miv due to retry limit exceeded."));
            blnRetryExceeded = true;
        }
    } else if (rejected >= 1) {
        ReenteramtOptionState();
    } else if (ProcessingBatch > 0) {
        ReenteramtOptionState();
    } else {
        SetTimeout(1005, 1);
    }
}

// A jam or failure during the cheque stage: the deposit closes at once when
// nothing was accepted, otherwise the fault screen leads to its close.
void frmMain::chequeStageFault(const QString &code, const QString &type, const QString &severity)
{
    PrintAttemptSummary();
    raiseException(m_deposit, type, severity, code);
    m_deposit.tr.intttlchq = OkProcessedDoc;
    // False discards the receipt. With accepted cheques the close is left to the next screen, 59
    // with a working printer and 60 without.
    if (OkProcessedDoc < 1)
        SafeOutOfOrder(false);
    else
        SendTimeout(printerWorking() ? 59 : 60);
}

void frmMain::mScanner_JammedFailure(const QString &msg)
{
    try {
        // A jam while the devices come up gets a flush before it counts as a fault. The early
        // return leaves bScannerOK and the reply timer alone, so the start still waits for a
        // report; another jam in 1101 or 1102 reaches the switch and sets bMachineFault.
        if (state == 0) {
            SendTimeout(1101);
            endLog().Info(QStringLiteral("Jam at Init: ") + msg);
            frmScanner::instance().Flush();
            SetTimeout(1102, 10);
            return;
        }
        StopDeviceReplyTimer();
        blnChqLimit = false;
        bScannerOK = false;
        switch (state) {
        case 1101:
        case 1102:
            bMachineFault = true;
            break;
        // In these states the jam is only recorded: bScannerOK is already false and the message is
        // logged below, with no exception and no change of screen.
        case 5:
        case 39:
        case 42:
        case 53:
        case 98:
        case 100:
        case 1100:
            break;
        case 1:
        case 2:
        case 1001:
        case 1002:
            raiseException(m_deposit, QStringLiteral("OEX"), QStringLiteral("S"), QStringLiteral("2211"));
            SendTimeout(53);
            break;
        default: {
            // Read before chequeStageFault, which can move the kiosk to another state. For the
            // same reason the log line names PrevState.
            const bool afterDrawTimeout = state == 1016;
            chequeStageFault(QStringLiteral("2156"), QStringLiteral("AEX"), QStringLiteral("T"));
            endLog().Warn((afterDrawTimeout ? QStringLiteral("Timeout then Jammed from state:")
                                            : QStringLiteral("JammedFailure from state:"))
                          + SignPlaced(PrevState));
            break;
        }
        }
        endLog().Error(msg);
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("LAMMEDFAILURE"));
    }
}

// Unlike a jam, a failure in state 0 sets bMachineFault at once, with no flush. The cheque-stage
// states are listed by number here and any other state only lowers bScannerOK, whereas a jam
// treats every state it does not list as part of the cheque stage.
void frmMain::mScanner_Failure(const QString &msg)
{
    try {
        StopDeviceReplyTimer();
        blnChqLimit = false;
        bScannerOK = false;
        switch (state) {
        case 0:
            bMachineFault = true;
            break;
        case 1:
        case 2:
        case 1001:
        case 1002:
            raiseException(m_deposit, QStringLiteral("OEX"), QStringLiteral("S"), QStringLiteral("2211"));
            SendTimeout(53);
            break;
        case 25:
        case 26:
        case 27:
        case 28:
        case 68:
        case 1016:
        case 1017:
            chequeStageFault(QStringLiteral("2136"), QStringLiteral("OEX"), QStringLiteral("H"));
            endLog().Info(QStringLiteral("Failure from state:") + SignPlaced(PrevState));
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

void frmMain::mScanner_Jam()
{
    endLog().Warn(QStringLiteral("Flushing paper path in state:") + QString::number(state));
    // In these states a jam is logged without calling up screen 52. The handler leaves bScannerOK
    // and the reply timer to the other reports.
    static const QList<qint32> quiet { 1, 2, 53, 98, 100, 1001, 1002, 1100 };
    if (!quiet.contains(state))
        SendTimeout(52);
}
