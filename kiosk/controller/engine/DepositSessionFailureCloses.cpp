// The closes of a deposit that did not end normally: the machine failed
// (SafeOutOfOrder), the card host failed (TESKOUTOFORDER), the returned
// cheques were not taken (EndAfterDrawTimeout), and the cancellations with
// and without a receipt.

#include "kiosk/controller/engine/CardReaderPort.h"
#include "kiosk/controller/engine/CloseJournalBlocks.h"
#include "kiosk/controller/engine/CustomerEngine.h"
#include "kiosk/foundation/Counters.h"
#include "kiosk/foundation/CustomerState.h"
#include "kiosk/foundation/Database.h"
#include "kiosk/foundation/ErrorEntry.h"
#include "kiosk/foundation/EventLog.h"
#include "kiosk/foundation/Journal.h"
#include "kiosk/foundation/NamedValues.h"
#include "kiosk/foundation/ProgramSettings.h"
#include "kiosk/foundation/SystemParameters.h"
#include "kiosk/foundation/TextFunctions.h"
#include "kiosk/foundation/TransactionRecords.h"
#include "kiosk/foundation/frmLogger.h"

namespace {

frmLogger &closeLog()
{
    return frmLogger::instance();
}

// Reasons 2 and 3 are cleared so that texts set earlier in the deposit do not stand beside the new
// reason.
void setOutOfOrderResult(Deposit &deposit, const QString &status)
{
    deposit.TransResult.strStatus = status;
    deposit.TransResult.strReason1 = QStringLiteral("Machine out of order");
    deposit.TransResult.strReason2.clear();
    deposit.TransResult.strReason3.clear();
}

// Looks the code up by machine, head number and date. The closes call it before releaseReceipt, so
// the deposit holds the current code when the receipt is made.
void refreshExceptionCode(Deposit &deposit)
{
    deposit.TransExceptionCode
        = GetTransExceptionCode(deposit.tr.strmachid, deposit.tr.intheadid, deposit.tr.strdt);
}

// Called once a close has written its own journal lines, so that the end stamp follows them.
void transactionEnd(const Deposit &deposit)
{
    LogEvent(deposit, QStringLiteral("T"), QStringLiteral("16"), QStringLiteral("TRANSACTION END"));
    WriteJournal(EndStamp());
}

} // namespace

// The receipt of a failure close: released to the printer, or discarded.
void DepositSession::releaseReceipt(bool goprint, bool teskClose)
{
    if (!goprint) {
        discardReceipt();
        return;
    }
    recordReceiptCut(OkProcessedDoc);
    // A card host close turns the images off. Otherwise a working printer turns them on, and with
    // a printer that is not working the flag keeps its earlier value.
    if (teskClose)
        m_deposit.PrintChequeImages = false;
    else if (ReceiptPrinterWorking())
        m_deposit.PrintChequeImages = true;
    printDepositReceipt();
}

// Closes the deposit after a machine failure. With nothing accepted the result is Cancelled and
// the head row is updated directly; with at least one cheque it is Accepted, the images are handed
// over and the deposit is counted for the uploads. The caller must have set intttlchq, which both
// branches store as strChqLstTrx.
void DepositSession::SafeOutOfOrder(bool goprint)
{
    try {
        if (OkProcessedDoc < 1) {
            m_engine.SendTimeout(CustomerState::OutOfOrder);
            m_deposit.tr.blncasprint = goprint;
            // Status, reason and exception code are filled in before releaseReceipt, which may
            // print at once.
            setOutOfOrderResult(m_deposit, QStringLiteral("Cancelled"));
            refreshExceptionCode(m_deposit);
            releaseReceipt(goprint, false);
            sendCompletion(QStringLiteral("4054"));
            WriteJournal(CancelLine);
            if (RetainedDoc > 0)
                writeRetainedLine();
            WriteJournal(ReceiptFlagLine(m_deposit.tr.blncasprint));
            if (m_deposit.tr.blncasprint)
                WriteJournal(CasInfoLines(m_deposit, false));
            WriteJournal(CompletionLine(m_deposit, CompletionCd));
            // The end time has to be in the record before UpdateTransHead is given it.
            m_deposit.tr.strendtm = NowIsoText();
            UpdateTransHead(m_deposit.tr);
            SetNVR(QStringLiteral("strChqLstTrx"), QString::number(m_deposit.tr.intttlchq));
            finishClose(QStringLiteral("Out of order, accepted: "));
            transactionEnd(m_deposit);
            m_engine.cardReader().transactionEnd();
        } else {
            m_engine.SetTimeout(CustomerState::OutOfService, 1);
            sendCompletion(QStringLiteral("4054"));
            WriteJournal(ChequeTotalsLines(OkProcessedDoc, ProcessedDoc));
            refreshExceptionCode(m_deposit);
            m_deposit.tr.blncasprint = goprint;
            setOutOfOrderResult(m_deposit, QStringLiteral("Accepted"));
            releaseReceipt(goprint, false);
            WriteJournal(ReceiptFlagLine(m_deposit.tr.blncasprint));
            if (m_deposit.tr.blncasprint)
                WriteJournal(CasInfoLines(m_deposit, false));
            if (RetainedDoc > 0)
                writeRetainedLine();
            WriteJournal(CompletionLine(m_deposit, CompletionCd));
            m_deposit.tr.strendtm = NowIsoText();
            // The accepted cheques are in the pockets: their images go to the
            // image host like those of any other deposit.
            m_deposit.tr.intjoxsent = -1;
            handOverAcceptedImages();
            countDepositForUploads();
            SetNVR(QStringLiteral("strChqLstTrx"), QString::number(m_deposit.tr.intttlchq));
            finishClose(QStringLiteral("Out of service, accepted: "));
            transactionEnd(m_deposit);
            m_engine.cardReader().transactionEnd();
            // Pending pocket counts are flushed before the bin check, so the check comes after
            // this deposit's counts are settled. The branch without accepted cheques does neither.
            flushPendingPocketCount();
            EnforceBinFull();
        }
        // Logged for both branches, after refreshExceptionCode has run, so TransExceptionCode of
        // this close does not stem from this entry.
        LogException(m_deposit, QStringLiteral("OEX"), QStringLiteral("S"), QStringLiteral("2211"),
            QString());
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("SafeOutOfOrder"));
    }
}

// Unlike SafeOutOfOrder it does not branch on the accepted count: the result is Cancelled in every
// case, no completion is sent from here, and the CasInfoLines are journalled even when goprint is
// false.
void DepositSession::TESKOUTOFORDER(bool goprint)
{
    try {
        m_engine.SendTimeout(CustomerState::OutOfOrder);
        m_deposit.tr.blncasprint = goprint;
        setOutOfOrderResult(m_deposit, QStringLiteral("Cancelled"));
        refreshExceptionCode(m_deposit);
        releaseReceipt(goprint, true);
        if (RetainedDoc > 0)
            writeRetainedLine();
        WriteJournal(ReceiptFlagLine(m_deposit.tr.blncasprint));
        WriteJournal(CasInfoLines(m_deposit, true));
        WriteJournal(CompletionLine(m_deposit, CompletionCd));
        m_deposit.tr.strendtm = NowIsoText();
        UpdateTransHead(m_deposit.tr);
        GetATSN(CounterStep::New);
        closeLog().Info(QStringLiteral("Out of order, accepted: ") + SignPlaced(OkProcessedDoc)
            + QLatin1Char('/') + SignPlaced(ProcessedDoc));
        transactionEnd(m_deposit);
        m_engine.cardReader().transactionEnd();
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("TESKOUTOFORDER"));
    }
}

// Ends the wait for returned cheques. With 3 accepted it stores 3, logs 2277 and shows the screen
// that suits the printer; with 0 it logs 2278 and cancels the transaction. It has no try block of
// its own, so an exception goes to the caller, as in mScanner_EndOfProcessing, which logs it.
void DepositSession::EndAfterDrawTimeout()
{
    if (OkProcessedDoc > 0) {
        m_deposit.tr.intttlchq = OkProcessedDoc;
        LogException(m_deposit, QStringLiteral("AEX"), QStringLiteral("T"), QStringLiteral("2277"),
            QString());
        m_engine.SetTimeout(printerWorking() ? CustomerState::ReturnedChequesNotTaken
                                             : CustomerState::ReturnedChequesNotTakenNoPrinter,
            1);
    } else {
        LogException(m_deposit, QStringLiteral("AEX"), QStringLiteral("T"), QStringLiteral("2278"),
            QString());
        m_engine.SetTimeout(CustomerState::TransactionCancelled, 1);
        m_engine.ExitTransaction();
    }
}

// The end both cancellations share. The head row records how the
// transaction ended; cheques already in the pockets still reach the image
// host.
void DepositSession::finishCancelledTransaction()
{
    if (OkProcessedDoc > 0)
        m_deposit.tr.intjoxsent = -1;
    // Comes after intjoxsent is set, so the mark is already in the record when the end is
    // recorded.
    recordTransactionEnd();
    closeLog().Info(QStringLiteral("End of transaction, accepted:") + SignPlaced(OkProcessedDoc)
        + QLatin1Char('/') + SignPlaced(ProcessedDoc));
    m_engine.cardReader().transactionEnd();
    flushPendingPocketCount();
    EnforceBinFull();
    transactionEnd(m_deposit);
}

// Cancels without a receipt. ClearTransaction has to stay last, because the shared end still reads
// the deposit and its counts.
void DepositSession::CancelTransaction()
{
    try {
        m_deposit.tr.blncasprint = false;
        discardReceipt();
        WriteJournal(CancelLine);
        WriteJournal(ReceiptFlagLine(false));
        finishCancelledTransaction();
        m_engine.ClearTransaction();
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("CANCELTRANSACTION"));
    }
}

void DepositSession::CancelTransactionPrint()
{
    try {
        m_deposit.tr.blncasprint = true;
        WriteJournal(CancelLine);
        WriteJournal(ReceiptFlagLine(true));
        WriteJournal(CasInfoLines(m_deposit, true));
        // A retained card adds a journal line of its own; any other reason is not journalled here.
        if (m_deposit.TransResult.strReason1 == CardRetainedReason)
            WriteJournal(CardRetainedReason);
        refreshExceptionCode(m_deposit);
        // Records a cut with 0 cheques, where releaseReceipt passes the accepted count.
        recordReceiptCut(0);
        finishCancelledTransaction();
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("CANCELTRANSACTIONPRINT"));
    }
}

// Lists the deposit's cheques as sorter group and sequence number, three to a line. The result is
// empty without a database connection, without rows and after an exception, so a caller cannot
// tell these apart.
QString DepositSession::PrintSortSeq()
{
    try {
        if (!m_engine.site().settings.DBConn)
            return QString();
        Recordset rows = GetRst(*m_engine.site().settings.DBConn,
            QStringLiteral("SELECT SORTER_GROUP, SEQ_NO FROM TRANS_DET WHERE MACH_ID = ? "
                           "AND HEAD_ID = ? AND DT = ? ORDER BY SEQ_NO"),
            { m_engine.site().params.strMachID, m_deposit.tr.intheadid, m_deposit.tr.strdt });
        QString text;
        int n = 0;
        for (; rows.hasRows() && !rows.atEnd(); rows.MoveNext()) {
            ++n;
            // Zeros fill the group to 3 and the number to 7 characters, so with the dash an entry
            // takes 11 and the columns line up.
            text += PadText(rows.field(0).toString().trimmed(), QStringLiteral("0"), -1, 3)
                + QLatin1Char('-')
                + PadText(rows.field(1).toString().trimmed(), QStringLiteral("0"), -1, 7);
            // Each third entry ends the line, the others are followed by two spaces. With 4 rows
            // the break comes after the third and the text ends in two spaces, so there is a
            // separator after the last entry too.
            text += n % 3 == 0 ? QStringLiteral("\r\n") : QStringLiteral("  ");
        }
        return text;
    } catch (const std::exception &e) {
        logException(e, QStringLiteral("PrintSortSeq"));
        return QString();
    }
}
