// Opening the cheque stage of an accepted deposit, its batches, and the two
// regular closes: with a receipt (CLOSETRANSACTION) and without one
// (ExitTransaction).

#include "kiosk/controller/engine/ChequeScanner.h"
#include "kiosk/controller/engine/CloseJournalBlocks.h"
#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/controller/engine/HostAgentPort.h"
#include "kiosk/foundation/ChequeDocs.h"
#include "kiosk/foundation/Counters.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/batch/MultiTiff.h"

namespace {

frmLogger &logger()
{
    return frmLogger::instance();
}

// The rejected figure is derived as fed less accepted: 5 fed with 3 accepted give "ACCEPTED =  003
// REJECTED =  002".
QString attemptLines(const QString &ordinal, int accepted, int fed)
{
    // Negative numbers skip the padding, since zeros are put in front of the whole text and -1
    // would come out as "0-1". Numbers above 999 keep all their digits.
    const auto three = [](int n) {
        return n < 0 ? QString::number(n) : QString::number(n).rightJustified(3, QLatin1Char('0'));
    };
    return QStringLiteral("NO OF CHEQUE IN ") + ordinal
        + QStringLiteral(" ATTEMPT\r\n  ACCEPTED =  ") + three(accepted)
        + QStringLiteral("  REJECTED =  ") + three(fed - accepted);
}

} // namespace

// Sets the session back to a deposit without cheques. The start-up close of an interrupted deposit
// calls it too, before it fills OkProcessedDoc and ProcessedDoc from the recorded cheques, so a
// new per-deposit counter needs its reset here to keep figures of one deposit out of the next.
void DepositSession::ClearChequeCounters()
{
    ProcessingBatch = 0;
    DocInBatch = 0;
    OkDocInBatch = 0;
    ProcessedDoc = 0;
    OkProcessedDoc = 0;
    Badcodelines = 0;
    GoodCodelines = 0;
    RetainedDoc = 0;
    CompletionCd.clear();
    blnChqLimit = false;
    blnAutoFlushed = false;
    reject_count = false;
    ScreenRejectCount = 0;
    blnRejectLimit = false;
    SortBin = 0;
    for (QString &line : EndorseLines)
        line.clear();
    m_pocketCountPending = false;
}

// Runs once the card host has accepted the deposit. Cheque documents and image records are emptied
// and the scanner count reset before the gate opens, so that nothing fed afterwards mixes with the
// previous deposit. The cheque counters are not cleared here.
void DepositSession::OpenTransaction()
{
    ResetChequeDocs(m_deposit);
    m_engine.imageBatches().ResetImageRecords(m_deposit);
    blnAutoFlushed = false;
    ChequeScanner &scanner = m_engine.chequeScanner();
    scanner.ResetCount();
    scanner.OpenGate(0);
    recordReceiptHead(FormatAccNo(m_deposit.tr.straccno, m_deposit.tr.lngacctype),
        m_deposit.tr.strnar1, m_deposit.tr.strrefno, m_deposit.tr.strmachid);
    logger().Info(QStringLiteral("OpenTransaction from state:")
        + SignPlaced(stateNumber(m_engine.machine().state)));
}

// Starts a further attempt within the same deposit. Only the per-attempt counts go back to zero;
// ProcessedDoc and OkProcessedDoc run on for the whole deposit. PrintAttemptSummary has to run
// before this, because it reads the counts cleared here and picks its fields by the
// ProcessingBatch raised here.
void DepositSession::ContinueTransaction()
{
    blnAutoFlushed = false;
    m_engine.chequeScanner().OpenGate(0);
    DocInBatch = 0;
    OkDocInBatch = 0;
    ++ProcessingBatch;
    logger().Info(QStringLiteral("ContinueTransaction from state:")
        + SignPlaced(stateNumber(m_engine.machine().state)));
}

// ProcessingBatch counts from zero, so 0 fills the first attempt's fields and 2 the third's. A
// later attempt has no fields in the head and gets no journal line. The figures are only put into
// the deposit's record here; a later UpdateTransHead writes them to the database.
void DepositSession::PrintAttemptSummary()
{
    switch (ProcessingBatch) {
    case 0:
        m_deposit.tr.intfstaccept = OkDocInBatch;
        m_deposit.tr.intfstattempt = DocInBatch;
        WriteJournal(attemptLines(
            QStringLiteral("1ST"), m_deposit.tr.intfstaccept, m_deposit.tr.intfstattempt));
        break;
    case 1:
        m_deposit.tr.intsndaccept = OkDocInBatch;
        m_deposit.tr.intsndattempt = DocInBatch;
        WriteJournal(attemptLines(
            QStringLiteral("2ND"), m_deposit.tr.intsndaccept, m_deposit.tr.intsndattempt));
        break;
    case 2:
        m_deposit.tr.inttrdaccept = OkDocInBatch;
        m_deposit.tr.inttrdattempt = DocInBatch;
        WriteJournal(attemptLines(
            QStringLiteral("3RD"), m_deposit.tr.inttrdaccept, m_deposit.tr.inttrdattempt));
        break;
    default:
        break;
    }
}

void DepositSession::FinishImageSet()
{
    m_engine.imageBatches().OnAllImagesArrived(m_deposit);
}

void DepositSession::handOverAcceptedImages()
{
    // The batch description is read from TRANS_HEAD, so the head row must be
    // complete before the images are packed.
    UpdateTransHead(m_deposit.tr);
    packAcceptedImages();
}

// Expects the head row to be written already, which both callers see to. The pending totals grow
// by one deposit and by its accepted cheques.
void DepositSession::packAcceptedImages()
{
    FinishImageSet();
    m_engine.PendingImgTrans += 1;
    m_engine.PendingImgChq += OkProcessedDoc;
}

// The end time is set before the write, because a head whose END_TM is NULL counts as an open
// deposit at the next start. When the write fails, endNotRecorded throws, so the packing below is
// not reached.
void DepositSession::recordTransactionEnd()
{
    m_deposit.tr.strendtm = NowIsoText();
    if (!UpdateTransHead(m_deposit.tr))
        endNotRecorded();
    if (OkProcessedDoc > 0)
        packAcceptedImages();
}

// The deposit stays open in TRANS_HEAD, and the next start closes it as a
// deposit the kiosk did not finish, with its batch. Until then the kiosk must
// neither count it as done nor pack its images from a head row that does not
// hold them: the rest of the close is left out, and the customer is finished
// with before the kiosk goes out of service, as for database values it
// cannot trust.
void DepositSession::endNotRecorded()
{
    m_engine.bDBValueOK = false;
    m_engine.health().setMachineFault(true);
    m_engine.chequeScanner().CloseGate();
    // The connection is tested before it is asked whether the disk is full; without one, the
    // general reason is used.
    const auto &db = m_engine.site().settings.DBConn;
    const QString reason = db && db->isFull()
        ? QStringLiteral("The end of the deposit could not be written: the disk is full")
        : QStringLiteral("The end of the deposit could not be written");
    // The exception passes through endTransaction to the catch of CLOSETRANSACTION or
    // ExitTransaction. That is how the upload count, the new audit number, the "TRANSACTION END"
    // event and the end stamp are left out.
    throw ZarnError(0, QStringLiteral("ZarnKiosk"), reason);
}

void DepositSession::writeRetainedLine()
{
    const QString line = RetainedLine(RetainedDoc);
    LogEvent(m_deposit, QStringLiteral("T"), QStringLiteral("13"), line);
    WriteJournal(line);
}

// Needs strendtm, so it must follow recordTransactionEnd.
void DepositSession::finishClose(const QString &endLogPrefix)
{
    SetNVR(QStringLiteral("LstTrxElapseTm"),
        QString::number(ElapsedSeconds(m_deposit.tr.strtm, m_deposit.tr.strendtm)));
    // Draws the audit number for the next deposit, which mAgent_LinkTest later reads with
    // CounterStep::Current.
    GetATSN(CounterStep::New);
    logger().Info(
        endLogPrefix + SignPlaced(OkProcessedDoc) + QLatin1Char('/') + SignPlaced(ProcessedDoc));
}

// CompletionCd is set even when there is no agent, so that the CompletionLine journalled
// afterwards still carries the code. Call this before writing that line.
void DepositSession::sendCompletion(const QString &code)
{
    if (m_engine.mAgent)
        m_engine.mAgent->sendCQDC(m_deposit, QStringLiteral("ACQC"), code);
    else
        logger().Warn(QStringLiteral("No host agent to send ACQC ") + code);
    CompletionCd = code;
}

void DepositSession::countDepositForUploads()
{
    if (m_engine.mAgent)
        m_engine.mAgent->TotalChequeProcess(m_deposit.tr.intttlchq);
}

void DepositSession::CLOSETRANSACTION()
{
    try {
        m_deposit.tr.blncasprint = true;
        if (OkProcessedDoc >= 1 && m_deposit.TransResult.blnSuccess) {
            // Marks the deposit as unsent. It must be set before endTransaction writes the head,
            // because queueUnqueuedBatches finds closed deposits by JOX_SENT = -1 at the next
            // start.
            m_deposit.tr.intjoxsent = -1;
            WriteJournal(ChequeTotalsLines(OkProcessedDoc, ProcessedDoc));
            WriteJournal(AcceptanceLine(m_engine.site().status.flags.blnPassCutOff));
            m_deposit.TransResult.strStatus = QStringLiteral("Accepted");
            SetNVR(QStringLiteral("strChqLstTrx"), QString::number(m_deposit.tr.intttlchq));
        }
        if (RetainedDoc > 0)
            writeRetainedLine();
        recordReceiptCut(OkProcessedDoc);
        WriteJournal(ReceiptFlagLine(true));
        WriteJournal(CasInfoLines(m_deposit, false));
        if (m_deposit.TransResult.strReason1 == CardRetainedReason)
            WriteJournal(CardRetainedReason);
        m_deposit.TransExceptionCode = GetTransExceptionCode(
            m_deposit.tr.strmachid, m_deposit.tr.intheadid, m_deposit.tr.strdt);
        endTransaction();
    } catch (const std::exception &e) {
        // A failure anywhere in the close is logged here and does not reach the caller.
        logException(e, QStringLiteral("CLOSETRANSACTION"));
    }
}

// The end both regular closes share, after their own journal lines.
void DepositSession::endTransaction()
{
    // Recording the end comes first because it may throw: nothing below may run for a deposit that
    // is still open in TRANS_HEAD.
    recordTransactionEnd();
    countDepositForUploads();
    finishClose(QStringLiteral("End of transaction, accepted:"));
    m_engine.chequeScanner().CloseGate();
    flushPendingPocketCount();
    EnforceBinFull();
    LogEvent(
        m_deposit, QStringLiteral("T"), QStringLiteral("16"), QStringLiteral("TRANSACTION END"));
    WriteJournal(EndStamp());
}

// The close without a receipt. With no accepted cheque it is a cancellation, reported to the host
// with 4053; with one or more, the deposit is marked unsent and journalled as accepted. Both ways
// then share endTransaction.
void DepositSession::ExitTransaction()
{
    try {
        m_deposit.tr.blncasprint = false;
        discardReceipt();
        if (OkProcessedDoc < 1) {
            sendCompletion(QStringLiteral("4053"));
            WriteJournal(CancelLine);
            WriteJournal(CompletionLine(m_deposit, CompletionCd));
        } else {
            m_deposit.tr.intjoxsent = -1;
            WriteJournal(ChequeTotalsLines(OkProcessedDoc, ProcessedDoc));
            WriteJournal(AcceptanceLine(m_engine.site().status.flags.blnPassCutOff));
            SetNVR(QStringLiteral("strChqLstTrx"), QString::number(m_deposit.tr.intttlchq));
        }
        if (RetainedDoc > 0)
            writeRetainedLine();
        WriteJournal(ReceiptFlagLine(false));
        endTransaction();
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("EXITTRANSACTION"));
    }
}
