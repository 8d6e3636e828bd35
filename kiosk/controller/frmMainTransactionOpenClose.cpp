// Opening the cheque stage of an accepted deposit, its batches, and the two
// regular closes: with a receipt (CLOSETRANSACTION) and without one
// (ExitTransaction).

#include "kiosk/controller/CloseJournalBlocks.h"
#include "kiosk/controller/ReceiptPrinterInUse.h"
#include "kiosk/controller/frmMain.h"
#include "kiosk/devices/scanner/frmScanner.h"
#include "kiosk/foundation/ChequeDocs.h"
#include "kiosk/foundation/Counters.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/ProgramFlags.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/frmLogger.h"
#include "kiosk/host/batch/MultiTiff.h"
#include "kiosk/host/frmAgent.h"

namespace {

// Takes a deposit's cheque stage from opening through its batches to one of two closes.
// OpenTransaction prepares documents, images, scanner and receipt head, and ContinueTransaction
// starts a further batch. CLOSETRANSACTION and ExitTransaction then write the journal, store the
// head record, hand over accepted images and close the gate. The batch and deposit counters and
// the global record tr are shared by all of them, so the order in which they are read and reset
// matters.
frmLogger &logger()
{
    return frmLogger::instance();
}

// Rejected is what was fed less what was accepted: 5 fed and 3 accepted give 003 and 002. A
// negative number is written as it is, without padding.
QString attemptLines(const QString &ordinal, int accepted, int fed)
{
    const auto three = [](int n) { return n < 0 ? QString::number(n) : QString::number(n).rightJustified(3, QLatin1Char('0')); };
    return QStringLiteral("NO OF CHEQUE IN ") + ordinal + QStringLiteral(" ATTEMPT\r\n  ACCEPTED =  ") + three(accepted)
        + QStringLiteral("  REJECTED =  ") + three(fed - accepted);
}

} // namespace

// Sets both the batch and the deposit counters to zero. ProcessingBatch must be zero for the first
// batch to be recorded as the first attempt. A pending pocket count is dropped here, not written.
void frmMain::ClearChequeCounters()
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

// The batch and deposit counters are not touched here; clearing them is the work of
// ClearChequeCounters.
void frmMain::OpenTransaction()
{
    ResetChequeDocs();
    MultiTiff::instance().ResetImageRecords();
    blnAutoFlushed = false;
    frmScanner &scanner = frmScanner::instance();
    scanner.ResetCount();
    scanner.OpenGate(0);
    ReceiptPrinterInUse::PrintHead(FormatAccNo(::tr.straccno, ::tr.lngacctype), ::tr.strnar1, ::tr.strrefno, ::tr.strmachid,
                                   0, 0, QStringLiteral("Transaction Status"), false);
    logger().Info(QStringLiteral("OpenTransaction from state:") + SignPlaced(state));
}

// Only the batch counters start again; ProcessedDoc and OkProcessedDoc run on for the whole
// deposit. The summary of the finished batch must be written before this call, because it needs
// the old counts and the old batch number.
void frmMain::ContinueTransaction()
{
    blnAutoFlushed = false;
    frmScanner::instance().OpenGate(0);
    DocInBatch = 0;
    OkDocInBatch = 0;
    ++ProcessingBatch;
    logger().Info(QStringLiteral("ContinueTransaction from state:") + SignPlaced(state));
}

// ProcessingBatch counts from zero, so 1 fills the second attempt's fields and writes the 2ND
// lines. From 3 on nothing is recorded or journaled.
void frmMain::PrintAttemptSummary()
{
    switch (ProcessingBatch) {
    case 0:
        ::tr.intfstaccept = OkDocInBatch;
        ::tr.intfstattempt = DocInBatch;
        WriteJournal(attemptLines(QStringLiteral("1ST"), ::tr.intfstaccept, ::tr.intfstattempt));
        break;
    case 1:
        ::tr.intsndaccept = OkDocInBatch;
        ::tr.intsndattempt = DocInBatch;
        WriteJournal(attemptLines(QStringLiteral("2ND"), ::tr.intsndaccept, ::tr.intsndattempt));
        break;
    case 2:
        ::tr.inttrdaccept = OkDocInBatch;
        ::tr.inttrdattempt = DocInBatch;
        WriteJournal(attemptLines(QStringLiteral("3RD"), ::tr.inttrdaccept, ::tr.inttrdattempt));
        break;
    default:
        break;
    }
}

void frmMain::FinishImageSet()
{
    MultiTiff::instance().OnAllImagesArrived();
}

// A deposit with 4 accepted cheques adds 1 to the pending transactions and 4 to the pending
// cheques.
void frmMain::handOverAcceptedImages()
{
    // The batch description is read from TRANS_HEAD, so the head row must be
    // complete before the images are packed.
    UpdateTransHead(::tr);
    FinishImageSet();
    PendingImgTrans += 1;
    PendingImgChq += OkProcessedDoc;
}

// The end time is set first so that the stored head row contains it; finishClose later works out
// the elapsed time from the same field. Both branches store the row, but images are handed over
// only if a cheque was accepted.
void frmMain::recordTransactionEnd()
{
    ::tr.strendtm = NowIsoText();
    if (OkProcessedDoc > 0)
        handOverAcceptedImages();
    else
        UpdateTransHead(::tr);
}

void frmMain::writeRetainedLine()
{
    const QString line = RetainedLine(RetainedDoc);
    LogEvent(QStringLiteral("T"), QStringLiteral("13"), line);
    WriteJournal(line);
}

void frmMain::finishClose(const QString &endLogPrefix)
{
    SetNVR(QStringLiteral("LstTrxElapseTm"), QString::number(ElapsedSeconds(::tr.strtm, ::tr.strendtm)));
    GetATSN(1);
    logger().Info(endLogPrefix + SignPlaced(OkProcessedDoc) + QLatin1Char('/') + SignPlaced(ProcessedDoc));
}

// The code is kept in CompletionCd even when there is no agent to send it, because ExitTransaction
// writes its journal line from that field.
void frmMain::sendCompletion(const QString &code)
{
    if (mAgent)
        mAgent->sendCQDC(QStringLiteral("ACQC"), code);
    else
        logger().Warn(QStringLiteral("No host agent to send ACQC ") + code);
    CompletionCd = code;
}

void frmMain::countDepositForUploads()
{
    if (mAgent)
        mAgent->TotalChequeProcess(::tr.intttlchq);
}

// The regular close with a receipt. An exception in any step is logged and the steps after it are
// not carried out.
void frmMain::CLOSETRANSACTION()
{
    try {
        ::tr.blncasprint = true;
        // Totals and acceptance are journaled only if at least one cheque was accepted and the
        // transaction succeeded; ExitTransaction asks only for the cheque.
        if (OkProcessedDoc >= 1 && TransResult.blnSuccess) {
            ::tr.intjoxsent = -1;
            WriteJournal(ChequeTotalsLines(OkProcessedDoc, ProcessedDoc));
            WriteJournal(AcceptanceLine());
            TransResult.strStatus = QStringLiteral("Accepted");
            SetNVR(QStringLiteral("strChqLstTrx"), QString::number(::tr.intttlchq));
        }
        if (RetainedDoc > 0)
            writeRetainedLine();
        // Only a working serial printer is given a cut, with the number of accepted cheques.
        if (ReceiptPrinterInUse::isSerial() && ReceiptPrinterInUse::Working())
            ReceiptPrinterInUse::Cut(OkProcessedDoc);
        WriteJournal(ReceiptFlagLine(true));
        WriteJournal(CasInfoLines(false));
        if (TransResult.strReason1 == CardRetainedReason)
            WriteJournal(CardRetainedReason);
        gFlags.TransExceptionCode = GetTransExceptionCode(::tr.strmachid, ::tr.intheadid, ::tr.strdt);
        recordTransactionEnd();
        countDepositForUploads();
        finishClose(QStringLiteral("End of transaction, accepted:"));
        frmScanner::instance().CloseGate();
        flushPendingPocketCount();
        EnforceBinFull();
        LogEvent(QStringLiteral("T"), QStringLiteral("16"), QStringLiteral("TRANSACTION END"));
        WriteJournal(EndStamp());
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("CLOSETRANSACTION"));
    }
}

// The close without a receipt: it flushes the printer's queue instead of cutting. With no accepted
// cheque the deposit is journaled as cancelled, otherwise as accepted, and both paths then share
// the remaining steps.
void frmMain::ExitTransaction()
{
    try {
        ::tr.blncasprint = false;
        ReceiptPrinterInUse::FlushQ();
        if (OkProcessedDoc < 1) {
            // This must come before the completion line below, which reads the code that it
            // stores.
            sendCompletion(QStringLiteral("4053"));
            WriteJournal(CancelLine);
            WriteJournal(CompletionLine(CompletionCd));
        } else {
            ::tr.intjoxsent = -1;
            WriteJournal(ChequeTotalsLines(OkProcessedDoc, ProcessedDoc));
            WriteJournal(AcceptanceLine());
            SetNVR(QStringLiteral("strChqLstTrx"), QString::number(::tr.intttlchq));
        }
        if (RetainedDoc > 0)
            writeRetainedLine();
        WriteJournal(ReceiptFlagLine(false));
        recordTransactionEnd();
        countDepositForUploads();
        finishClose(QStringLiteral("End of transaction, accepted:"));
        frmScanner::instance().CloseGate();
        flushPendingPocketCount();
        EnforceBinFull();
        LogEvent(QStringLiteral("T"), QStringLiteral("16"), QStringLiteral("TRANSACTION END"));
        WriteJournal(EndStamp());
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("EXITTRANSACTION"));
    }
}
