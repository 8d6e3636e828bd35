// The scanner's status and exception reports: documents coming in and going
// back to the customer, the customer's time-outs at the slots, the pockets,
// the endorsement printer and stamp, the scanner ready again, and a missing
// image.

#include "kiosk/controller/engine/CustomerEngine.h"

#include "kiosk/controller/engine/CustomerMovie.h"
#include "kiosk/controller/engine/CustomerScreen.h"
#include "kiosk/controller/engine/ChequeScanner.h"
#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/PocketBookkeeping.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/frmLogger.h"

namespace {

// A number after a log text, with its one leading blank for 0 and above.
QString scanNumber(qint32 value)
{
    // The blank stands where a minus sign would: 5 gives " 5" and -1 gives "-1".
    return (value >= 0 ? QStringLiteral(" ") : QString()) + QString::number(value);
}

// Documents taken back in one transaction before the feeding ends.
constexpr qint16 ReturnLimit = 5;

// The three codes must be plain Latin-1 literals; the last argument of LogException stays empty
// for these reports.
void scannerException(const Deposit &deposit, const char *msgType, const char *severity, const char *code)
{
    LogException(deposit, QLatin1String(msgType), QLatin1String(severity), QLatin1String(code), QString());
}

} // namespace

// Reads the state at the moment of the call, so a handler that calls SendTimeout first logs the
// state current after that call. The label ends in a blank and scanNumber adds its own, so EJLOWER
// with id 3 reads "EJLOWER id:  3", with two blanks.
QString CustomerEngine::scannerLine(const QString &event, int id) const
{
    return event + QStringLiteral(" id: ") + scanNumber(id) + QStringLiteral(" from state: ") + scanNumber(state);
}

void CustomerEngine::mScanner_DEBUGEVT(const QString &msg)
{
    frmLogger::instance().Error(QStringLiteral("*** EVENT !88 ") + msg + QStringLiteral(" ***"));
}

// A time-out of the image module is only logged; the customer's state stays as it is.
void CustomerEngine::mscanner_DSPFEJL(int)
{
    frmLogger::instance().Error(QStringLiteral("*** Image module T.O.: Eject lower ***"));
}

void CustomerEngine::mscanner_DSPFEJU(int)
{
    frmLogger::instance().Error(QStringLiteral("*** Image module T.O.: Eject upper ***"));
}

// SendTimeout enters the state within this call, not on a later tick, and does not enter it while
// the machine is out of service.
void CustomerEngine::mScanner_INCOMINGDOC(int)
{
    SendTimeout(State::ChequeBeingRead);
}

// Logs PrevState because SendTimeout has already run by then, so the current state would no longer
// show where the event arrived.
void CustomerEngine::mScanner_LOWERFREED(int id)
{
    SendTimeout(State::ChequeBeingRead);
    frmLogger::instance().Info(QStringLiteral("LOWERFREED id:") + scanNumber(id) + QStringLiteral(" from Prev state:")
                               + scanNumber(PrevState));
}

void CustomerEngine::mScanner_BULKINPLACE(int id)
{
    frmLogger::instance().Info(scannerLine(QStringLiteral("BULKINPLACE"), id));
}

// Once the customer has let the time for taking the cheques run out, a further ejection must not
// replace that state, so it is only logged.
void CustomerEngine::mScanner_EJLOWER(int id)
{
    if (state != State::ReturnedChequesTimeout)
        SendTimeout(State::DocumentEjectedDown);
    frmLogger::instance().Info(scannerLine(QStringLiteral("EJLOWER"), id));
}

// Common path of the events that give a document back; the event name only reaches the log. The
// state stays put after the draw time-out, and also once mScanner_UPPERFREED has set
// blnRejectLimit, because a late ejection would otherwise pull the customer from RetryOrFinish
// back to ChequeReturned.
void CustomerEngine::mScanner_DocumentReturned(const QString &event, int id)
{
    if (state != State::ReturnedChequesTimeout && !blnRejectLimit)
        SendTimeout(State::ChequeReturned);
    frmLogger::instance().Info(scannerLine(event, id));
}

void CustomerEngine::mScanner_STAPLE(int id)
{
    mScanner_DocumentReturned(QStringLiteral("STAPLE"), id);
}

void CustomerEngine::mScanner_EJSHORT(int id)
{
    mScanner_DocumentReturned(QStringLiteral("EJSHORT"), id);
}

void CustomerEngine::mScanner_EJLONG(int id)
{
    mScanner_DocumentReturned(QStringLiteral("EJLONG"), id);
}

void CustomerEngine::mScanner_EJGENERIC(int id)
{
    mScanner_DocumentReturned(QStringLiteral("EJGENERIC"), id);
}

void CustomerEngine::mScanner_EJMISALIGNED(int id)
{
    mScanner_DocumentReturned(QStringLiteral("EJMISALIGNED"), id);
}

void CustomerEngine::mScanner_EJDOUBLE(int id)
{
    mScanner_DocumentReturned(QStringLiteral("EJDOUBLE"), id);
}

void CustomerEngine::mScanner_EJFOLDED(int id)
{
    mScanner_DocumentReturned(QStringLiteral("EJFOLDED"), id);
}

void CustomerEngine::mScanner_USERMUSTRETRY(int id)
{
    mScanner_DocumentReturned(QStringLiteral("USERMUSTRETRY"), id);
}

void CustomerEngine::mScanner_UNEXPECTEDDOCEJECT(int id)
{
    mScanner_DocumentReturned(QStringLiteral("UNEXPECTEDDOCEJECT"), id);
}

void CustomerEngine::mScanner_PRINTERWARN(int id)
{
    frmLogger::instance().Warn(scannerLine(QStringLiteral("PRINTERWARN"), id));
}

void CustomerEngine::mScanner_TRANSTIMEOUT(int)
{
    frmLogger::instance().Error(QStringLiteral("Transaction Time Out?!? from state:") + scanNumber(state));
}

// Records the exception against the current deposit without moving the customer's state.
void CustomerEngine::mScanner_FSHTOBOX(int id)
{
    scannerException(m_deposit, "OEX", "I", "2249");
    frmLogger::instance().Warn(scannerLine(QStringLiteral("FSHTOBOX"), id));
}

void CustomerEngine::mScanner_FSHTOEND(int id)
{
    scannerException(m_deposit, "OEX", "I", "2247");
    frmLogger::instance().Info(scannerLine(QStringLiteral("FSHTOEND"), id));
}

// The state entered here changes how later events are taken: ejections no longer move the
// customer, mScanner_ALERTREMOVEBULK closes the gate, and mScanner_ALERTPLACEBULK leads back to
// ChequeAccepted.
void CustomerEngine::mScanner_USERTOUTDRAWL(int id)
{
    SendTimeout(State::ReturnedChequesTimeout);
    frmLogger::instance().Info(scannerLine(QStringLiteral("USERTOUTDRAWL"), id));
}

void CustomerEngine::mScanner_USERTOUTINSERT(int id)
{
    SendTimeout(State::ChequesNotInserted);
    frmLogger::instance().Info(scannerLine(QStringLiteral("USERTOUTINSERT"), id));
}

void CustomerEngine::mScanner_USERTOUTDRAWU(int id)
{
    frmLogger::instance().Info(scannerLine(QStringLiteral("USERTOUTDRAWU"), id));
}

// Counts a return only when the slot is freed in ChequeReturned, so a second UPPERFREED after the
// move to ChequeAccepted adds nothing. On the fifth return feeding ends: with no accepted cheque
// the transaction is cancelled, while with 3 accepted the deposit keeps 3 as its cheque total and
// the customer goes on to RetryOrFinish.
void CustomerEngine::mScanner_UPPERFREED(int id)
{
    frmLogger &log = frmLogger::instance();
    if (state == State::ChequeReturned) {
        SendTimeout(State::ChequeAccepted);
        ++countreject;
        // Equality makes the limit act once, at the count of 5. The log texts below spell out the
        // 5 themselves, so they must be changed along with ReturnLimit.
        if (countreject == ReturnLimit) {
            if (OkProcessedDoc < 1) {
                if (mScanner)
                    mScanner->CloseGate();
                SendTimeout(State::TransactionCancelled);
                log.Warn(QStringLiteral(
                    "Cheques rejected too many times (5). Nothing accepted . -- Cancel transaction --"));
                CancelTransaction();
            } else {
                // The total is stored before the state moves, so whatever runs on entering
                // RetryOrFinish already finds it in the deposit.
                m_deposit.tr.intttlchq = OkProcessedDoc;
                if (mScanner)
                    mScanner->CloseGate();
                SendTimeout(State::RetryOrFinish);
                // From here on returned documents no longer change the state, and
                // mScanner_ALERTREMOVEBULK asks for RemoveCheques instead of ChequeReturned.
                blnRejectLimit = true;
                log.Warn(QStringLiteral("Cheque Accepted : ") + QString::number(OkProcessedDoc)
                         + QStringLiteral(", countreject = 5. -- EndofCount --"));
            }
        }
    }
    log.Info(scannerLine(QStringLiteral("UPPERFREED"), id));
}

void CustomerEngine::mScanner_ALERTREMOVEBULK(int id)
{
    if (state == State::ReturnedChequesTimeout) {
        if (mScanner)
            mScanner->CloseGate();
    } else {
        // A countdown of one second instead of an immediate move: the first tick finds a count of
        // 1 and enters the state. A SendTimeout arriving within that second stops the timer and
        // takes its place.
        SetTimeout(blnRejectLimit ? State::RemoveCheques : State::ChequeReturned, 1);
    }
    frmLogger::instance().Info(scannerLine(QStringLiteral("ALERTREMOVEBULK"), id));
}

// A request for cheques during authorisation starts the feeding with PlaceCheques; during feeding
// it goes back to ChequeAccepted. In the remaining states the event is only logged.
void CustomerEngine::mScanner_ALERTPLACEBULK(int id)
{
    if (state == State::ChequeBeingRead || state == State::ChequeReturned || state == State::RetryAfterBatch
        || state == State::ReturnedChequesTimeout)
        SendTimeout(State::ChequeAccepted);
    else if (state == State::Authorisation || state == State::NextBusinessDateDuringAuthorisation)
        SendTimeout(State::PlaceCheques);
    frmLogger::instance().Info(scannerLine(QStringLiteral("ALERTPLACEBULK"), id));
}

void CustomerEngine::mScanner_BINSTATCHG(int)
{
    if (mScanner)
        mScanner->PocketQuery();
    const QString text = QStringLiteral("Pocket status change in state: ") + scanNumber(state);
    WriteJournal(text);
    frmLogger::instance().Info(text);
}

// The message holds one character per pocket and CurrentBin counts from 1. With CurrentBin 2 and
// ".!." position 1 is read, and its '!' raises BinFullSignals. A '.' sets the count back to 0;
// another character, or a pocket beyond the end of the message, leaves it alone.
void CustomerEngine::mScanner_POCKETSTATUS(const QString &msg)
{
    const int position = pocketState().CurrentBin - 1;
    const QChar c = position >= 0 && position < msg.size() ? msg.at(position) : QChar();
    if (c == QLatin1Char('!'))
        ++BinFullSignals;
    else if (c == QLatin1Char('.'))
        BinFullSignals = 0;
    frmLogger::instance().Info(QStringLiteral("Decode bin status: ") + msg);
}

// RetainedDoc is also what receiptSituation hands to the receipt as the retained documents.
void CustomerEngine::mScanner_STORECAPTURE(int id)
{
    ++RetainedDoc;
    AddToRetractBin(1);
    frmLogger::instance().Info(scannerLine(QStringLiteral("STORECAPTURE"), id));
}

// The document counts as processed and as rejected, but not as accepted. The counters go up before
// the fields are written, so with 3 accepted and a second rejection the screen shows 3 and 2.
void CustomerEngine::mScanner_LONGDOCTOLOWER(int id)
{
    SendTimeout(State::ChequeReturned);
    ++ProcessedDoc;
    ++DocInBatch;
    ++ScreenRejectCount;
    CustomerMovie *movie = screen().movie();
    movie->SetVariable(QStringLiteral("ChqRcvFieldvar"), QString::number(OkProcessedDoc));
    movie->SetVariable(QStringLiteral("ChqRejFieldvar"), QString::number(ScreenRejectCount));
    frmLogger::instance().Info(scannerLine(QStringLiteral("LONGDOCTOLOWER"), id));
}

// Brings the machine back from an out-of-service state, provided IsMachineOK agrees; in other
// states the event only sets bScannerOK and is logged.
void CustomerEngine::mScanner_MACHOK(int id)
{
    bScannerOK = true;
    const bool outOfService = state == State::OutOfService || state == State::OutOfOrder
                              || state == State::OutOfServiceStartFault || state == State::ScannerJamAtStart
                              || state == State::ScannerJamNotCleared;
    if (outOfService && IsMachineOK()) {
        if (mScanner) {
            // The flag is read before it is cleared two lines below; in the other order the
            // exception would be recorded every time.
            if (!mScanner->bZarn_Miss24V())
                scannerException(m_deposit, "OEX", "S", "2281");
            mScanner->setBZarn_Miss24V(false);
            mScanner->setBZarn_FeederEng(false);
            mScanner->SetTimeouts();
            mScanner->Stamp();
        }
        LogEvent(m_deposit, QStringLiteral("S"), QStringLiteral("990"), QString());
        // A countdown is needed here because SendTimeout does nothing to the state while the
        // machine is OutOfService.
        SetTimeout(State::ReturnToIdle, 5);
    }
    frmLogger::instance().Info(scannerLine(QStringLiteral("MACHOK"), id));
}

// The exception differs by whether a cheque has already been accepted: one or more gives AEX with
// 2266, none gives OEX with 2286.
void CustomerEngine::mScanner_PRINTERFAIL(int id)
{
    if (OkProcessedDoc >= 1)
        scannerException(m_deposit, "AEX", "T", "2266");
    else
        scannerException(m_deposit, "OEX", "H", "2286");
    frmLogger::instance().Error(scannerLine(QStringLiteral("PRINTERFAIL"), id));
}

// The first warning brings the points to 1 and is only logged; the second brings them to 2, marks
// the drum as failed and records an exception. Without a scanner object there is nowhere to keep
// the points, so nothing happens at all.
void CustomerEngine::mScanner_STAMPWARN(int id)
{
    if (!mScanner)
        return;
    mScanner->setIZarn_DrumWarnPts(mScanner->iZarn_DrumWarnPts() + 1);
    if (mScanner->iZarn_DrumWarnPts() >= 2) {
        mScanner->setBZarn_DrumFail(true);
        if (ProcessedDoc >= 1)
            scannerException(m_deposit, "AEX", "T", "2265");
        else
            scannerException(m_deposit, "OEX", "H", "2285");
        frmLogger::instance().Error(QStringLiteral("STAMPERROR Consecutive id: ") + scanNumber(id)
                                    + QStringLiteral(" from state: ") + scanNumber(state));
    } else {
        frmLogger::instance().Warn(scannerLine(QStringLiteral("STAMPWARN"), id));
    }
}

// The image timer is stopped so that it does not run out for an image after the flush.
void CustomerEngine::mScanner_AUTOFLUSH(int)
{
    frmLogger::instance().Warn(QStringLiteral("Autoflush from state: ") + scanNumber(state));
    blnAutoFlushed = true;
    StopImageTimer();
}

// The missing image matters only while cheques are being fed. Elsewhere the reply timer is
// stopped, a warning is logged and the deposit stays untouched.
void CustomerEngine::mScanner_EndOfImageNotArrive()
{
    StopDeviceReplyTimer();
    const bool feeding = state == State::PlaceCheques || state == State::ChequeBeingRead
                         || state == State::ChequeReturned || state == State::ChequeAccepted
                         || state == State::RemoveCheques || state == State::ReturnedChequesTimeout
                         || state == State::ChequesNotInserted;
    if (!feeding) {
        frmLogger::instance().Warn(QStringLiteral("EndOfImageNoArrive from state: ") + scanNumber(state));
        return;
    }
    bScannerOK = false;
    scannerException(m_deposit, "AEX", "T", "2294");
    PrintAttemptSummary();
    m_deposit.tr.intttlchq = OkProcessedDoc;
    // With nothing accepted the machine goes out of order; with at least one accepted cheque the
    // customer gets a fault screen, chosen by whether the receipt printer can print now.
    if (OkProcessedDoc < 1)
        SafeOutOfOrder(false);
    else
        SendTimeout(ReceiptPrinterWorking() ? State::ChequeFault : State::ChequeFaultNoPrinter);
    frmLogger::instance().Error(QStringLiteral("Image not arrive exception."));
}
