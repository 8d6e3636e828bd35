// The scanner's status and exception reports: documents coming in and going
// back to the customer, the customer's time-outs at the slots, the pockets,
// the endorsement printer and stamp, the scanner ready again, and a missing
// image.

#include "kiosk/controller/engine/ScannerEventAdapter.h"

#include "kiosk/controller/engine/CustomerEngine.h"

#include "kiosk/controller/engine/ChequeScanner.h"
#include "kiosk/controller/engine/CustomerMovie.h"
#include "kiosk/controller/engine/CustomerScreen.h"
#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/PocketBookkeeping.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/frmLogger.h"

#include <QLoggingCategory>

// The threshold is info, so the debug notes of mScanner_Ignored stay out of the output unless the
// logging rules switch this category's debug level on.
Q_LOGGING_CATEGORY(lcIgnoredScannerEvents, "zarn.scanner.ignored", QtInfoMsg)

namespace {

// A number after a log text, with its one leading blank for 0 and above.
QString scanNumber(qint32 value)
{
    return (value >= 0 ? QStringLiteral(" ") : QString()) + QString::number(value);
}

// Documents taken back in one transaction before the feeding ends.
constexpr qint16 ReturnLimit = 5;

// Lets the handlers pass plain literals for the type, severity and code; the last argument of
// LogException is left empty for all of them.
void scannerException(
    const Deposit &deposit, const char *msgType, const char *severity, const char *code)
{
    LogException(
        deposit, QLatin1String(msgType), QLatin1String(severity), QLatin1String(code), QString());
}

} // namespace

// The state is read when the line is built, and several handlers build it after they have asked
// for a new state. The label's blank and the number's own both appear, so id 3 in state 12 gives
// "id:  3 from state:  12".
QString ScannerEventAdapter::scannerLine(const QString &event, int id) const
{
    return event + QStringLiteral(" id: ") + scanNumber(id) + QStringLiteral(" from state: ")
        + scanNumber(stateNumber(m_engine.machine().state));
}

void ScannerEventAdapter::mScanner_DEBUGEVT(const QString &msg)
{
    frmLogger::instance().Error(QStringLiteral("*** EVENT !88 ") + msg + QStringLiteral(" ***"));
}

// The two eject time-outs of the image module are logged as errors and nothing more: no change of
// state and no exception record.
void ScannerEventAdapter::mscanner_DSPFEJL(int)
{
    frmLogger::instance().Error(QStringLiteral("*** Image module T.O.: Eject lower ***"));
}

void ScannerEventAdapter::mscanner_DSPFEJU(int)
{
    frmLogger::instance().Error(QStringLiteral("*** Image module T.O.: Eject upper ***"));
}

// Taken in any state, with no check of where the machine stands.
void ScannerEventAdapter::mScanner_INCOMINGDOC(int)
{
    m_engine.SendTimeout(CustomerState::ChequeBeingRead);
}

void ScannerEventAdapter::mScanner_LOWERFREED(int id)
{
    m_engine.SendTimeout(CustomerState::ChequeBeingRead);
    // Logs PrevState, not the current state, because the line is written after ChequeBeingRead has
    // been asked for.
    frmLogger::instance().Info(QStringLiteral("LOWERFREED id:") + scanNumber(id)
        + QStringLiteral(" from Prev state:")
        + scanNumber(stateNumber(m_engine.machine().PrevState)));
}

void ScannerEventAdapter::mScanner_BULKINPLACE(int id)
{
    frmLogger::instance().Info(scannerLine(QStringLiteral("BULKINPLACE"), id));
}

void ScannerEventAdapter::mScanner_EJLOWER(int id)
{
    // Once the customer has let the time for the returned cheques run out, a later ejection must
    // not move the machine out of that state; it is only logged.
    if (m_engine.machine().state != CustomerState::ReturnedChequesTimeout)
        m_engine.SendTimeout(CustomerState::DocumentEjectedDown);
    frmLogger::instance().Info(scannerLine(QStringLiteral("EJLOWER"), id));
}

// Shared by the reports that differ only in the reason for the return, which reaches the log
// through the event name. It asks for ChequeReturned, the state in which mScanner_UPPERFREED
// counts a return once the slot is free.
void ScannerEventAdapter::mScanner_DocumentReturned(const QString &event, int id)
{
    // Two cases keep the state: the customer's time for returned cheques has run out, or the
    // return limit has already ended the feeding. Without the second check, a late return would
    // pull the machine out of RetryOrFinish.
    if (m_engine.machine().state != CustomerState::ReturnedChequesTimeout
        && !m_engine.session().blnRejectLimit)
        m_engine.SendTimeout(CustomerState::ChequeReturned);
    frmLogger::instance().Info(scannerLine(event, id));
}

void ScannerEventAdapter::mScanner_STAPLE(int id)
{
    mScanner_DocumentReturned(QStringLiteral("STAPLE"), id);
}

void ScannerEventAdapter::mScanner_EJSHORT(int id)
{
    mScanner_DocumentReturned(QStringLiteral("EJSHORT"), id);
}

void ScannerEventAdapter::mScanner_EJLONG(int id)
{
    mScanner_DocumentReturned(QStringLiteral("EJLONG"), id);
}

void ScannerEventAdapter::mScanner_EJGENERIC(int id)
{
    mScanner_DocumentReturned(QStringLiteral("EJGENERIC"), id);
}

void ScannerEventAdapter::mScanner_EJMISALIGNED(int id)
{
    mScanner_DocumentReturned(QStringLiteral("EJMISALIGNED"), id);
}

void ScannerEventAdapter::mScanner_EJDOUBLE(int id)
{
    mScanner_DocumentReturned(QStringLiteral("EJDOUBLE"), id);
}

void ScannerEventAdapter::mScanner_EJFOLDED(int id)
{
    mScanner_DocumentReturned(QStringLiteral("EJFOLDED"), id);
}

void ScannerEventAdapter::mScanner_USERMUSTRETRY(int id)
{
    mScanner_DocumentReturned(QStringLiteral("USERMUSTRETRY"), id);
}

void ScannerEventAdapter::mScanner_UNEXPECTEDDOCEJECT(int id)
{
    mScanner_DocumentReturned(QStringLiteral("UNEXPECTEDDOCEJECT"), id);
}

void ScannerEventAdapter::mScanner_PRINTERWARN(int id)
{
    frmLogger::instance().Warn(scannerLine(QStringLiteral("PRINTERWARN"), id));
}

void ScannerEventAdapter::mScanner_TRANSTIMEOUT(int)
{
    frmLogger::instance().Error(QStringLiteral("Transaction Time Out?!? from state:")
        + scanNumber(stateNumber(m_engine.machine().state)));
}

// Records an exception and a log line but leaves the state and the session's counts alone, as
// mScanner_FSHTOEND does under its own code.
void ScannerEventAdapter::mScanner_FSHTOBOX(int id)
{
    scannerException(m_engine.deposit(), "OEX", "I", "2249");
    frmLogger::instance().Warn(scannerLine(QStringLiteral("FSHTOBOX"), id));
}

void ScannerEventAdapter::mScanner_FSHTOEND(int id)
{
    scannerException(m_engine.deposit(), "OEX", "I", "2247");
    frmLogger::instance().Info(scannerLine(QStringLiteral("FSHTOEND"), id));
}

void ScannerEventAdapter::mScanner_USERTOUTDRAWL(int id)
{
    // The state asked for here changes how later reports are taken: ejected and returned documents
    // no longer move the machine, and mScanner_ALERTREMOVEBULK closes the gate.
    m_engine.SendTimeout(CustomerState::ReturnedChequesTimeout);
    frmLogger::instance().Info(scannerLine(QStringLiteral("USERTOUTDRAWL"), id));
}

void ScannerEventAdapter::mScanner_USERTOUTINSERT(int id)
{
    m_engine.SendTimeout(CustomerState::ChequesNotInserted);
    frmLogger::instance().Info(scannerLine(QStringLiteral("USERTOUTINSERT"), id));
}

// Only logged, unlike the time-out in mScanner_USERTOUTDRAWL, which changes the state.
void ScannerEventAdapter::mScanner_USERTOUTDRAWU(int id)
{
    frmLogger::instance().Info(scannerLine(QStringLiteral("USERTOUTDRAWU"), id));
}

// Counts a returned document when the slot is freed, and only in ChequeReturned. The first four
// returns lead back to ChequeAccepted. The fifth ends the feeding: with OkProcessedDoc at 0 the
// transaction is cancelled, while with 3 accepted the total becomes 3 and the customer goes to
// RetryOrFinish.
void ScannerEventAdapter::mScanner_UPPERFREED(int id)
{
    frmLogger &log = frmLogger::instance();
    if (m_engine.machine().state == CustomerState::ChequeReturned) {
        // Asked for on every counted return; on the fifth, one of the branches below then asks for
        // another state.
        m_engine.SendTimeout(CustomerState::ChequeAccepted);
        ++m_engine.session().countreject;
        // An exact comparison, so the limit acts once: a count that has gone past 5 does not
        // cancel or end the feeding again.
        if (m_engine.session().countreject == ReturnLimit) {
            if (m_engine.session().OkProcessedDoc < 1) {
                // The scanner object may be absent; the cancellation goes on without it.
                if (m_engine.mScanner)
                    m_engine.mScanner->CloseGate();
                m_engine.SendTimeout(CustomerState::TransactionCancelled);
                log.Warn(QStringLiteral("Cheques rejected too many times (5). Nothing accepted . "
                                        "-- Cancel transaction --"));
                m_engine.CancelTransaction();
            } else {
                // The deposit's total is set to the accepted cheques alone, so the returned ones
                // are not part of it.
                m_engine.deposit().tr.intttlchq = m_engine.session().OkProcessedDoc;
                if (m_engine.mScanner)
                    m_engine.mScanner->CloseGate();
                m_engine.SendTimeout(CustomerState::RetryOrFinish);
                // From here on mScanner_DocumentReturned leaves the state alone, and
                // mScanner_ALERTREMOVEBULK asks for RemoveCheques in place of ChequeReturned.
                m_engine.session().blnRejectLimit = true;
                log.Warn(QStringLiteral("Cheque Accepted : ")
                    + QString::number(m_engine.session().OkProcessedDoc)
                    + QStringLiteral(", countreject = 5. -- EndofCount --"));
            }
        }
    }
    log.Info(scannerLine(QStringLiteral("UPPERFREED"), id));
}

void ScannerEventAdapter::mScanner_ALERTREMOVEBULK(int id)
{
    // After the time-out the gate is closed and the state kept, so the customer is not asked again
    // to take the cheques.
    if (m_engine.machine().state == CustomerState::ReturnedChequesTimeout) {
        if (m_engine.mScanner)
            m_engine.mScanner->CloseGate();
    } else {
        // Before the limit this leads to ChequeReturned, so the next freed slot counts as a
        // return; after it, RemoveCheques keeps the count out of play.
        m_engine.SetTimeout(m_engine.session().blnRejectLimit ? CustomerState::RemoveCheques
                                                              : CustomerState::ChequeReturned,
            1);
    }
    frmLogger::instance().Info(scannerLine(QStringLiteral("ALERTREMOVEBULK"), id));
}

// The same alert means two things. In the middle of feeding, or after a time-out for returned
// cheques, the machine goes back to ChequeAccepted; in the two authorisation states it goes on to
// PlaceCheques for the first time. In other states the alert is only logged.
void ScannerEventAdapter::mScanner_ALERTPLACEBULK(int id)
{
    if (m_engine.machine().state == CustomerState::ChequeBeingRead
        || m_engine.machine().state == CustomerState::ChequeReturned
        || m_engine.machine().state == CustomerState::RetryAfterBatch
        || m_engine.machine().state == CustomerState::ReturnedChequesTimeout)
        m_engine.SendTimeout(CustomerState::ChequeAccepted);
    else if (m_engine.machine().state == CustomerState::Authorisation
        || m_engine.machine().state == CustomerState::NextBusinessDateDuringAuthorisation)
        m_engine.SendTimeout(CustomerState::PlaceCheques);
    frmLogger::instance().Info(scannerLine(QStringLiteral("ALERTPLACEBULK"), id));
}

void ScannerEventAdapter::mScanner_BINSTATCHG(int)
{
    if (m_engine.mScanner)
        m_engine.mScanner->PocketQuery();
    // Built once, so the journal and the log carry the same text and the same state.
    const QString text = QStringLiteral("Pocket status change in state: ")
        + scanNumber(stateNumber(m_engine.machine().state));
    WriteJournal(text);
    frmLogger::instance().Info(text);
}

void ScannerEventAdapter::mScanner_POCKETSTATUS(const QString &msg)
{
    // CurrentBin counts from 1 and the text from 0. With CurrentBin 2 and the text ".!.", position
    // 1 holds "!", so the signal count goes up by one.
    const int position = pocketState().CurrentBin - 1;
    // A bin number outside the text gives a null character, which matches neither mark and leaves
    // the count as it was.
    const QChar c = position >= 0 && position < msg.size() ? msg.at(position) : QChar();
    // The count holds the "!" marks seen since the last "."; any other character neither raises
    // nor clears it.
    if (c == QLatin1Char('!'))
        ++m_engine.session().BinFullSignals;
    else if (c == QLatin1Char('.'))
        m_engine.session().BinFullSignals = 0;
    frmLogger::instance().Info(QStringLiteral("Decode bin status: ") + msg);
}

void ScannerEventAdapter::mScanner_STORECAPTURE(int id)
{
    // A retained document is counted twice over on purpose: in the session, and by one in the
    // bookkeeping of the retract bin.
    ++m_engine.session().RetainedDoc;
    AddToRetractBin(1);
    frmLogger::instance().Info(scannerLine(QStringLiteral("STORECAPTURE"), id));
}

// The document counts as processed and as part of the batch, but not as accepted, so
// OkProcessedDoc stays. The return limit's countreject is not raised here either.
void ScannerEventAdapter::mScanner_LONGDOCTOLOWER(int id)
{
    m_engine.SendTimeout(CustomerState::ChequeReturned);
    ++m_engine.session().ProcessedDoc;
    ++m_engine.session().DocInBatch;
    ++m_engine.session().ScreenRejectCount;
    CustomerMovie *movie = m_engine.screen().movie();
    // Both figures are sent after the counting: with 2 accepted and no earlier rejects, the screen
    // is given 2 and 1.
    movie->SetVariable(
        QStringLiteral("ChqRcvFieldvar"), QString::number(m_engine.session().OkProcessedDoc));
    movie->SetVariable(
        QStringLiteral("ChqRejFieldvar"), QString::number(m_engine.session().ScreenRejectCount));
    frmLogger::instance().Info(scannerLine(QStringLiteral("LONGDOCTOLOWER"), id));
}

// Marks the scanner good in any state, but brings the kiosk back only from the five states below,
// and only if the whole machine is in order. Otherwise the report ends with its log line.
void ScannerEventAdapter::mScanner_MACHOK(int id)
{
    // Set before IsMachineOK is asked, so that question is put with the scanner already marked as
    // good.
    m_engine.health().setScannerOK(true);
    const bool outOfService = m_engine.machine().state == CustomerState::OutOfService
        || m_engine.machine().state == CustomerState::OutOfOrder
        || m_engine.machine().state == CustomerState::OutOfServiceStartFault
        || m_engine.machine().state == CustomerState::ScannerJamAtStart
        || m_engine.machine().state == CustomerState::ScannerJamNotCleared;
    if (outOfService && m_engine.IsMachineOK()) {
        if (m_engine.mScanner) {
            // The flag must be read before it is cleared two lines down, since the exception is
            // recorded only when it was not set.
            if (!m_engine.mScanner->bZarn_Miss24V())
                scannerException(m_engine.deposit(), "OEX", "S", "2281");
            m_engine.mScanner->setBZarn_Miss24V(false);
            m_engine.mScanner->setBZarn_FeederEng(false);
            // The site's time-outs are handed to the scanner before Stamp is called, and before
            // the return to idle is asked for.
            m_engine.mScanner->SetTimeouts(m_engine.site().timers);
            m_engine.mScanner->Stamp();
        }
        // Outside the scanner check, so the event is logged and the kiosk returns to idle even
        // without a scanner object.
        LogEvent(m_engine.deposit(), QStringLiteral("S"), QStringLiteral("990"), QString());
        m_engine.SetTimeout(CustomerState::ReturnToIdle, 5);
    }
    frmLogger::instance().Info(scannerLine(QStringLiteral("MACHOK"), id));
}

void ScannerEventAdapter::mScanner_PRINTERFAIL(int id)
{
    // At least one accepted cheque makes this an AEX with severity T; with none it is an OEX with
    // severity H and another code. The state does not change in either case.
    if (m_engine.session().OkProcessedDoc >= 1)
        scannerException(m_engine.deposit(), "AEX", "T", "2266");
    else
        scannerException(m_engine.deposit(), "OEX", "H", "2286");
    frmLogger::instance().Error(scannerLine(QStringLiteral("PRINTERFAIL"), id));
}

// The warnings are counted on the scanner object, so without one the report is dropped, log line
// included.
void ScannerEventAdapter::mScanner_STAMPWARN(int id)
{
    if (!m_engine.mScanner)
        return;
    m_engine.mScanner->setIZarn_DrumWarnPts(m_engine.mScanner->iZarn_DrumWarnPts() + 1);
    // From a count of 0, the first report makes 1 and is logged as a warning. The second makes 2,
    // marks the drum as failed and records an exception, and so does each further one while the
    // count stays at 2 or above.
    if (m_engine.mScanner->iZarn_DrumWarnPts() >= 2) {
        m_engine.mScanner->setBZarn_DrumFail(true);
        // Chosen by the documents processed, not by those accepted as in mScanner_PRINTERFAIL, so
        // a returned document can be enough for the AEX.
        if (m_engine.session().ProcessedDoc >= 1)
            scannerException(m_engine.deposit(), "AEX", "T", "2265");
        else
            scannerException(m_engine.deposit(), "OEX", "H", "2285");
        frmLogger::instance().Error(QStringLiteral("STAMPERROR Consecutive id: ") + scanNumber(id)
            + QStringLiteral(" from state: ") + scanNumber(stateNumber(m_engine.machine().state)));
    } else {
        frmLogger::instance().Warn(scannerLine(QStringLiteral("STAMPWARN"), id));
    }
}

void ScannerEventAdapter::mScanner_AUTOFLUSH(int)
{
    frmLogger::instance().Warn(QStringLiteral("Autoflush from state: ")
        + scanNumber(stateNumber(m_engine.machine().state)));
    // The session remembers the flush and the wait for images is stopped; no state is changed and
    // no exception recorded.
    m_engine.session().blnAutoFlushed = true;
    m_engine.StopImageTimer();
}

// Takes a missing image as a scanner fault only while cheques are being fed. Cheques already
// accepted are kept: the deposit's total is set and the customer is led to a fault state, while
// with none accepted the session goes out of order.
void ScannerEventAdapter::mScanner_EndOfImageNotArrive()
{
    // Stopped before the state is checked, so the timer also ends when the report is otherwise
    // only noted.
    m_engine.StopDeviceReplyTimer();
    const bool feeding = m_engine.machine().state == CustomerState::PlaceCheques
        || m_engine.machine().state == CustomerState::ChequeBeingRead
        || m_engine.machine().state == CustomerState::ChequeReturned
        || m_engine.machine().state == CustomerState::ChequeAccepted
        || m_engine.machine().state == CustomerState::RemoveCheques
        || m_engine.machine().state == CustomerState::ReturnedChequesTimeout
        || m_engine.machine().state == CustomerState::ChequesNotInserted;
    if (!feeding) {
        frmLogger::instance().Warn(QStringLiteral("EndOfImageNoArrive from state: ")
            + scanNumber(stateNumber(m_engine.machine().state)));
        return;
    }
    // Only the scanner's flag is cleared; unlike faultScanner, this does not set bMachineFault.
    m_engine.health().setScannerOK(false);
    scannerException(m_engine.deposit(), "AEX", "T", "2294");
    m_engine.session().PrintAttemptSummary();
    // The total must be set before the fault state is asked for, so that what follows works with
    // the accepted count. With 4 accepted it is 4, whatever was returned.
    m_engine.deposit().tr.intttlchq = m_engine.session().OkProcessedDoc;
    if (m_engine.session().OkProcessedDoc < 1)
        m_engine.session().SafeOutOfOrder(false);
    else
        m_engine.SendTimeout(m_engine.session().ReceiptPrinterWorking()
                ? CustomerState::ChequeFault
                : CustomerState::ChequeFaultNoPrinter);
    frmLogger::instance().Error(QStringLiteral("Image not arrive exception."));
}

// Scanner events the kiosk does not act on. The scanner object raises them
// for its other holders (the diagnostics); the customer's road does not
// depend on them, so the engine only notes, once per event and at debug
// level, that it has seen one and leaves it.
void ScannerEventAdapter::mScanner_Ignored(const char *event)
{
    if (m_ignoredScannerEvents.contains(event))
        return;
    // Noted as seen even when the debug level is off, so switching it on later does not bring back
    // events already met.
    m_ignoredScannerEvents.insert(event);
    qCDebug(lcIgnoredScannerEvents)
        << "Scanner event" << event << "is not used by the kiosk; it and its repeats are ignored.";
}

// The cheques themselves are the deposit's: the engine's cheque stage takes them.

bool ScannerEventAdapter::IsImageNotArrive() const
{
    return m_engine.IsImageNotArrive;
}

ScannerEvents::ImageNaming ScannerEventAdapter::imageNaming() const
{
    // The values fill ImageNaming by position, so the transaction number must stay first and the
    // machine's id second. They are read from the deposit at each call, not kept here.
    return { m_engine.deposit().tr.inttransno, m_engine.deposit().tr.strmachid };
}

void ScannerEventAdapter::mScanner_CodelineReady(const QString &strCodeLine)
{
    // Passed on without a state check or a log line, like the reports below, so the session alone
    // decides what a cheque report means at that moment.
    m_engine.session().mScanner_CodelineReady(strCodeLine);
}

void ScannerEventAdapter::mScanner_ESCROWREADY(int id)
{
    m_engine.session().mScanner_ESCROWREADY(id);
}

void ScannerEventAdapter::mScanner_OnBoardImageReady(const QString &RootName, bool ScanOk)
{
    m_engine.session().mScanner_OnBoardImageReady(RootName, ScanOk);
}

void ScannerEventAdapter::mScanner_ImageReady(const QString &ImgF, const QString &ImgR)
{
    m_engine.session().mScanner_ImageReady(ImgF, ImgR);
}

void ScannerEventAdapter::mScanner_DOCDONE(int id)
{
    m_engine.session().mScanner_DOCDONE(id);
}

void ScannerEventAdapter::mScanner_EndOfProcessing()
{
    m_engine.session().mScanner_EndOfProcessing();
}

// The fault reports also go straight to the session with their text unchanged; the scanner's
// health is not touched here.
void ScannerEventAdapter::mScanner_JammedFailure(const QString &msg)
{
    m_engine.session().mScanner_JammedFailure(msg);
}

void ScannerEventAdapter::mScanner_Failure(const QString &msg)
{
    m_engine.session().mScanner_Failure(msg);
}

void ScannerEventAdapter::mScanner_Jam()
{
    m_engine.session().mScanner_Jam();
}

void ScannerEventAdapter::mScanner_FrontDithered(const QString &file)
{
    m_engine.session().mScanner_FrontDithered(file);
}
