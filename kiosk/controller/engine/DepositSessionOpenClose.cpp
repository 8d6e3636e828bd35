// Opening the cheque stage of an accepted deposit, its batches, and the two
// regular closes: with a receipt (CLOSETRANSACTION) and without one
// (ExitTransaction).

#include "kiosk/controller/engine/CloseJournalBlocks.h"
#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/controller/engine/ChequeScanner.h"
#include "kiosk/controller/engine/HostAgentPort.h"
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

namespace {

frmLogger &logger()
{
    return frmLogger::instance();
}

QString attemptLines(const QString &ordinal, int accepted, int fed)
{
    const auto three = [](int n) { return n < 0 ? QString::number(n) : QString::number(n).rightJustified(3, QLatin1Char('0')); };
    return QStringLiteral("NO OF CHEQUE IN ") + ordinal + QStringLiteral(" ATTEMPT\r\n  ACCEPTED =  ") + three(accepted)
        + QStringLiteral("  REJECTED =  ") + three(fed - accepted);
}

} // namespace

void DepositSession::ClearChequeCounters()
{
    m_engine.ProcessingBatch = 0;
    m_engine.DocInBatch = 0;
    m_engine.OkDocInBatch = 0;
    m_engine.ProcessedDoc = 0;
    m_engine.OkProcessedDoc = 0;
    m_engine.Badcodelines = 0;
    m_engine.GoodCodelines = 0;
    m_engine.RetainedDoc = 0;
    m_engine.CompletionCd.clear();
    m_engine.blnChqLimit = false;
    m_engine.blnAutoFlushed = false;
    m_engine.reject_count = false;
    m_engine.ScreenRejectCount = 0;
    m_engine.blnRejectLimit = false;
    m_engine.SortBin = 0;
    for (QString &line : m_engine.EndorseLines)
        line.clear();
    m_pocketCountPending = false;
}

void DepositSession::OpenTransaction()
{
    ResetChequeDocs(m_engine.deposit());
    MultiTiff::instance().ResetImageRecords(m_engine.deposit());
    m_engine.blnAutoFlushed = false;
    ChequeScanner &scanner = m_engine.chequeScanner();
    scanner.ResetCount();
    scanner.OpenGate(0);
    recordReceiptHead(FormatAccNo(m_engine.deposit().tr.straccno, m_engine.deposit().tr.lngacctype), m_engine.deposit().tr.strnar1,
                      m_engine.deposit().tr.strrefno, m_engine.deposit().tr.strmachid);
    logger().Info(QStringLiteral("OpenTransaction from state:") + SignPlaced(m_engine.state));
}

void DepositSession::ContinueTransaction()
{
    m_engine.blnAutoFlushed = false;
    m_engine.chequeScanner().OpenGate(0);
    m_engine.DocInBatch = 0;
    m_engine.OkDocInBatch = 0;
    ++m_engine.ProcessingBatch;
    logger().Info(QStringLiteral("ContinueTransaction from state:") + SignPlaced(m_engine.state));
}

void DepositSession::PrintAttemptSummary()
{
    switch (m_engine.ProcessingBatch) {
    case 0:
        m_engine.deposit().tr.intfstaccept = m_engine.OkDocInBatch;
        m_engine.deposit().tr.intfstattempt = m_engine.DocInBatch;
        WriteJournal(attemptLines(QStringLiteral("1ST"), m_engine.deposit().tr.intfstaccept, m_engine.deposit().tr.intfstattempt));
        break;
    case 1:
        m_engine.deposit().tr.intsndaccept = m_engine.OkDocInBatch;
        m_engine.deposit().tr.intsndattempt = m_engine.DocInBatch;
        WriteJournal(attemptLines(QStringLiteral("2ND"), m_engine.deposit().tr.intsndaccept, m_engine.deposit().tr.intsndattempt));
        break;
    case 2:
        m_engine.deposit().tr.inttrdaccept = m_engine.OkDocInBatch;
        m_engine.deposit().tr.inttrdattempt = m_engine.DocInBatch;
        WriteJournal(attemptLines(QStringLiteral("3RD"), m_engine.deposit().tr.inttrdaccept, m_engine.deposit().tr.inttrdattempt));
        break;
    default:
        break;
    }
}

void DepositSession::FinishImageSet()
{
    MultiTiff::instance().OnAllImagesArrived(m_engine.deposit());
}

void DepositSession::handOverAcceptedImages()
{
    // The batch description is read from TRANS_HEAD, so the head row must be
    // complete before the images are packed.
    UpdateTransHead(m_engine.deposit().tr);
    FinishImageSet();
    m_engine.PendingImgTrans += 1;
    m_engine.PendingImgChq += m_engine.OkProcessedDoc;
}

void DepositSession::recordTransactionEnd()
{
    m_engine.deposit().tr.strendtm = NowIsoText();
    if (m_engine.OkProcessedDoc > 0)
        handOverAcceptedImages();
    else
        UpdateTransHead(m_engine.deposit().tr);
}

void DepositSession::writeRetainedLine()
{
    const QString line = RetainedLine(m_engine.RetainedDoc);
    LogEvent(m_engine.deposit(), QStringLiteral("T"), QStringLiteral("13"), line);
    WriteJournal(line);
}

void DepositSession::finishClose(const QString &endLogPrefix)
{
    SetNVR(QStringLiteral("LstTrxElapseTm"), QString::number(ElapsedSeconds(m_engine.deposit().tr.strtm, m_engine.deposit().tr.strendtm)));
    GetATSN(CounterStep::New);
    logger().Info(endLogPrefix + SignPlaced(m_engine.OkProcessedDoc) + QLatin1Char('/') + SignPlaced(m_engine.ProcessedDoc));
}

void DepositSession::sendCompletion(const QString &code)
{
    if (m_engine.mAgent)
        m_engine.mAgent->sendCQDC(m_engine.deposit(), QStringLiteral("ACQC"), code);
    else
        logger().Warn(QStringLiteral("No host agent to send ACQC ") + code);
    m_engine.CompletionCd = code;
}

void DepositSession::countDepositForUploads()
{
    if (m_engine.mAgent)
        m_engine.mAgent->TotalChequeProcess(m_engine.deposit().tr.intttlchq);
}

void DepositSession::CLOSETRANSACTION()
{
    try {
        m_engine.deposit().tr.blncasprint = true;
        if (m_engine.OkProcessedDoc >= 1 && m_engine.deposit().TransResult.blnSuccess) {
            m_engine.deposit().tr.intjoxsent = -1;
            WriteJournal(ChequeTotalsLines(m_engine.OkProcessedDoc, m_engine.ProcessedDoc));
            WriteJournal(AcceptanceLine());
            m_engine.deposit().TransResult.strStatus = QStringLiteral("Accepted");
            SetNVR(QStringLiteral("strChqLstTrx"), QString::number(m_engine.deposit().tr.intttlchq));
        }
        if (m_engine.RetainedDoc > 0)
            writeRetainedLine();
        recordReceiptCut(m_engine.OkProcessedDoc);
        WriteJournal(ReceiptFlagLine(true));
        WriteJournal(CasInfoLines(m_engine.deposit(), false));
        if (m_engine.deposit().TransResult.strReason1 == CardRetainedReason)
            WriteJournal(CardRetainedReason);
        m_engine.deposit().TransExceptionCode = GetTransExceptionCode(m_engine.deposit().tr.strmachid, m_engine.deposit().tr.intheadid, m_engine.deposit().tr.strdt);
        endTransaction();
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("CLOSETRANSACTION"));
    }
}

// The end both regular closes share, after their own journal lines.
void DepositSession::endTransaction()
{
    recordTransactionEnd();
    countDepositForUploads();
    finishClose(QStringLiteral("End of transaction, accepted:"));
    m_engine.chequeScanner().CloseGate();
    flushPendingPocketCount();
    EnforceBinFull();
    LogEvent(m_engine.deposit(), QStringLiteral("T"), QStringLiteral("16"), QStringLiteral("TRANSACTION END"));
    WriteJournal(EndStamp());
}

void DepositSession::ExitTransaction()
{
    try {
        m_engine.deposit().tr.blncasprint = false;
        discardReceipt();
        if (m_engine.OkProcessedDoc < 1) {
            sendCompletion(QStringLiteral("4053"));
            WriteJournal(CancelLine);
            WriteJournal(CompletionLine(m_engine.deposit(), m_engine.CompletionCd));
        } else {
            m_engine.deposit().tr.intjoxsent = -1;
            WriteJournal(ChequeTotalsLines(m_engine.OkProcessedDoc, m_engine.ProcessedDoc));
            WriteJournal(AcceptanceLine());
            SetNVR(QStringLiteral("strChqLstTrx"), QString::number(m_engine.deposit().tr.intttlchq));
        }
        if (m_engine.RetainedDoc > 0)
            writeRetainedLine();
        WriteJournal(ReceiptFlagLine(false));
        endTransaction();
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("EXITTRANSACTION"));
    }
}
